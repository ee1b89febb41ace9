#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Kit/MacRowSelection.h"
#include "TevMac/Models/Habit.h"

#include <QWidget>
#include <functional>

namespace tev {

class MacQuitHabitCardFace;

// A quit habit's card in the Habits list: its name and the days kept with the bar of the coming
// day, on a rounded ink surface of its own, washed when hovered or selected. A plain click
// selects and opens; Ctrl and Shift clicks only change the selection; the second click of a
// double click adds nothing. The count follows the `now` the list passes; nothing is written.
class MacQuitHabitListCard : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        Habit habit;
        Date now;
        bool isSelected = false;
        bool isKeyFocused = false;
    };
    struct Callbacks {
        std::function<void(MacRowClick)> onSelect;
        std::function<void()> onOpen;
    };

    MacQuitHabitListCard(Inputs inputs, Callbacks callbacks, QWidget* parent = nullptr);
    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return m_in; }
    MacQuitHabitCardFace* face() const { return m_face; }
    bool isHovering() const { return m_hovering; }
    // What assistive technology's default action does: select plainly, then open.
    void activate();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();
    void click(QMouseEvent* event);

    Inputs m_in;
    Callbacks m_cb;
    MacQuitHabitCardFace* m_face;
    bool m_hovering = false;
    bool m_described = false;
    bool m_describedSelected = false;
};

} // namespace tev
