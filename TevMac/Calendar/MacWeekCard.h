#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Calendar/MacPlanCardDrop.h"
#include "TevMac/Kit/MacAnimatedValue.h"

#include <QWidget>
#include <functional>
#include <optional>

class QMenu;
class QVBoxLayout;

namespace tev {

// The weekday and the date at the top of a week card; the open day's number stands on a tile.
class MacWeekCardHead final : public QWidget {
    Q_OBJECT
public:
    MacWeekCardHead(Date day, bool isToday, const Calendar& calendar, QWidget* parent = nullptr);

    bool isToday() const { return m_isToday; }
    QString weekdayText() const { return m_weekday; }
    QString numberText() const { return m_number; }
    // The number's frame: 32 high; on the open day at least 32 wide with 8 points either side.
    QRectF numberFrame() const;
    std::function<void()> onDoubleClick;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_isToday;
    QString m_weekday;
    QString m_number;
};

// "Wednesday, March 5" (with the year when the day's year is not the open day's): the name of
// a week card and of its head.
QString weekCardDayText(Date day, Date openDay, const Calendar& calendar);

// One day's card of the Week page: the head, the all-day pills and the rows, on a face that
// washes while a drag over it could land. A click on its paper clears the selection, a double
// click asks for a new to-do on the day, its menu is the plan paper's; dropped plan rows and
// text go to the page's handler.
class MacWeekCard final : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> onPaperClick;
        std::function<void()> onPaperDoubleClick;
        std::function<void()> onOpenDay;
        std::function<void(QMenu*)> fillPaperMenu;
        // Whether a drag over the card washes it (never for a row of the card's own day).
        std::function<bool()> washesForDrag = [] { return true; };
        // Answers whether the drop was taken.
        std::function<bool(const MacPlanCardDrop&)> onDrop;
    };

    MacWeekCard(Date day, bool isToday, const Calendar& calendar, Date openDay, Hooks hooks, QWidget* parent = nullptr);

    Date day() const { return m_day; }
    MacWeekCardHead* head() const { return m_head; }
    // The all-day pills and the rows go in here, in that order.
    QVBoxLayout* content() const { return m_content; }
    void setMinimumCardHeight(int height);
    // While a drag is over the card.
    bool isDropTarget() const { return m_dropTarget; }
    double washTarget() const { return m_dropTarget ? 0.28 : 0; }
    double wash() const { return m_wash.value(); }

    // The drop of a card as the page handles it (also the tests' door to it).
    bool takeDrop(const QMimeData* mime, const QObject* source);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setDropTarget(bool target);

    Date m_day;
    Hooks m_hooks;
    MacWeekCardHead* m_head = nullptr;
    QVBoxLayout* m_content = nullptr;
    bool m_dropTarget = false;
    bool m_doubleClicked = false;
    MacAnimatedValue m_wash;
};

} // namespace tev
