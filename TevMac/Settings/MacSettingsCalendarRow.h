#pragma once

#include "TevMac/Store/MacCalendarList.h"

#include <QWidget>
#include <functional>

namespace tev {

class MacCalendarList;
class MacSwitch;
class MacTextView;

// One calendar of the calendar settings: a colour dot, the calendar's title as it stands and
// a switch that shows or hides the calendar. It follows the row register of its environment
// (MacEnv::RowRegister): on a page 15-point titles and at least 44 points of height, else
// 13.5-point titles and no minimum.
class MacSettingsCalendarRow final : public QWidget {
    Q_OBJECT
public:
    // `isShown` reads whether the calendar is shown; `setShown` is called when the person
    // flips the switch.
    MacSettingsCalendarRow(MacCalendarChoice calendar, std::function<bool()> isShown,
                           std::function<void(bool)> setShown, QWidget* parent = nullptr);
    // A row bound to the list: shown while its id is not hidden, the switch calls `setVisible`.
    static MacSettingsCalendarRow* bound(MacCalendarList& list, const MacCalendarChoice& calendar,
                                         QWidget* parent = nullptr);

    const MacCalendarChoice& calendar() const { return m_calendar; }
    MacSwitch* toggle() const { return m_switch; }
    MacTextView* title() const { return m_title; }
    // The dot's colour: the calendar's, else the theme's meta ink.
    QColor dotColor() const;

    // Reads `isShown` again (after the list changed).
    void refresh();

protected:
    bool event(QEvent* event) override;

private:
    void applyRegister();

    MacCalendarChoice m_calendar;
    std::function<bool()> m_isShown;
    std::function<void(bool)> m_setShown;
    QWidget* m_dot = nullptr;
    MacTextView* m_title = nullptr;
    MacSwitch* m_switch = nullptr;
    bool m_writing = false;
};

} // namespace tev
