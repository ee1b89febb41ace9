#pragma once

#include "TevMac/Kit/MacPlainButton.h"

#include <functional>

namespace tev {

// The small round button that opens a habit's month: a calendar symbol on a washed circle
// (firmer under the pointer), with the keyboard halo while its page says it has the keyboard.
// Tooltip and spoken label: "Calendar".
class MacHabitCalendarButton final : public MacPlainButton {
    Q_OBJECT
public:
    MacHabitCalendarButton(bool hasKeyboard, std::function<void()> action, QWidget* parent = nullptr);

    bool hasKeyboard() const { return m_hasKeyboard; }
    void setHasKeyboard(bool hasKeyboard);
    double washOpacity() const { return m_wash.value(); }

    QSize sizeHint() const override;
    QPainterPath hitShape() const override;

protected:
    void paintFace(QPainter& painter) override;
    void stateChanged() override;

private:
    bool m_hasKeyboard;
    MacAnimatedValue m_wash;
};

} // namespace tev
