#pragma once

#include "TevMac/Store/CalendarEventValues.h"
#include "TevMac/Models/CalendarEvent.h"

#include <QAbstractButton>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace tev {

// A day's all-day events as a wrapping row of small tile-coloured chips. A click opens the
// event; the context menu offers "Show Details" and "Open in Calendar". The view remembers
// only which chip is under the pointer.
class MacAllDayChips : public QWidget {
    Q_OBJECT
public:
    MacAllDayChips(std::vector<CalendarEvent> events, std::function<void(const CalendarEvent&)> onOpen,
                   QWidget* parent = nullptr);

    std::function<void(const CalendarEvent&)> openInCalendar;

    const std::optional<EventOccurrenceRef>& hovered() const { return m_hovered; }
    QList<QAbstractButton*> chips() const;
    // The chip's hover: entering takes it; leaving clears it only if it still names this chip.
    void chipEntered(const EventOccurrenceRef& occurrence);
    void chipLeft(const EventOccurrenceRef& occurrence);
    // "Title\nCalendar" for an all-day event, "Title\n<time range> · Calendar" otherwise.
    static QString helpText(const CalendarEvent& event);

    // A chip's look without its input: the title on the tile-coloured rounded ground. Drawn by
    // every chip, and alone where a day is only pictured (a still of the day), where it takes
    // no clicks, hover or focus and is hidden from assistive technology.
    class Face : public QWidget {
    public:
        explicit Face(const QString& title, QWidget* parent = nullptr);
        const QString& title() const { return m_title; }
        QSize sizeHint() const override { return sizeFor(m_title); }

        static QSize sizeFor(const QString& title);
        static void paint(QPainter& painter, const QWidget* widget, const QString& title, double opacity);

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        QString m_title;
    };

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int place(int width, bool apply) const;

    std::vector<CalendarEvent> m_events;
    std::function<void(const CalendarEvent&)> m_onOpen;
    std::optional<EventOccurrenceRef> m_hovered;
};

} // namespace tev
