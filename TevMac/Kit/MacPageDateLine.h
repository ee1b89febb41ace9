#pragma once

#include "MacPlainButton.h"
#include "MacWordsCrossFade.h"

#include <QDate>
#include <QPointer>

#include <functional>
#include <optional>

namespace tev {

// A head line that names a day: its words open the date popover; a pick goes to onPick.
struct MacPageDateLine {
    QDate selected;
    std::optional<QDate> firstSelectableDay;
    std::optional<QDate> lastSelectableDay;
    std::optional<QString> help;
    std::function<void(QDate)> onPick = [](QDate) {};
};

// Builds the date popover's content for a date line (the calendar area provides it); `pick`
// closes the popover and hands the day on.
using MacDatePopoverFactory = std::function<QWidget*(const MacPageDateLine& line, std::function<void(QDate)> pick)>;

// The quiet day words of a head: ink at 0.66, full under the pointer with a capsule wash. The
// wash reaches 6 points beside and 4 above and below the words, outside their layout room.
class MacPageDateLineButton : public MacPlainButton {
    Q_OBJECT
public:
    MacPageDateLineButton(const QString& line, MacPageDateLine dateLine, MacDatePopoverFactory popover,
        QWidget* parent = nullptr, double size = 14);

    // A head reconfigured for another day keeps its button and gives it the new words.
    // `change`, when given, cross-fades the old words into the new ones.
    void setLine(const QString& line, MacPageDateLine dateLine, MacDatePopoverFactory popover,
                 const std::optional<MacWordsChange>& change = std::nullopt);
    const QString& line() const { return m_line.words(); }

    bool showingDatePopover() const { return m_popup && m_popup->isVisible(); }
    QWidget* popover() const { return m_popup; }
    void openDatePopover();
    // Closes the popover, then hands the day to the page.
    void pickFromDatePopover(QDate day);
    double inkOpacity() const { return m_ink.value(); }

    QSize sizeHint() const override;
    QPainterPath hitShape() const override;

protected:
    void paintFace(QPainter& painter) override;
    void stateChanged() override;

private:
    QRectF wordsRect() const;
    MacWordsCrossFade m_line;
    MacPageDateLine m_dateLine;
    MacDatePopoverFactory m_factory;
    QPointer<QWidget> m_popup;
    MacAnimatedValue m_ink;
    MacAnimatedValue m_wash;
};

} // namespace tev
