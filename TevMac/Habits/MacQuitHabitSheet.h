#pragma once

#include "TevMac/Day/MacEditorSheet.h"
#include "TevMac/Habits/MacQuitHabitDetails.h"

#include <functional>
#include <vector>

class QTimer;

namespace tev {

class MacEditorFoot;
class SleepClock;

// The pop-up of a quit habit's page: the page in the pop-up chrome, "Close" in its foot and,
// by the habit, "Edit Habit" or "Unarchive". It shows the newest copy of the habit the list
// holds, redraws the page's clock every 30 seconds, and closes itself when the habit leaves
// the list (only a change counts: a habit missing from the start keeps it open).
class MacQuitHabitSheet : public MacEditorSheet {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onUnarchive;
        std::function<void()> onClose;
        std::function<Date()> now;      // unset: the current clock
        SleepClock* sleepClock = nullptr; // the 30-second redraw waits on it (unset: a timer)
    };

    MacQuitHabitSheet(const Habit& habit, const std::vector<Habit>& habits, MacQuitHabitDetails::Actions actions,
                      std::optional<MacDatedNotes::Dependencies> notes, Callbacks callbacks, QWidget* parent = nullptr);
    ~MacQuitHabitSheet() override;

    // The list's habits changed.
    void setHabits(const std::vector<Habit>& habits);
    void setActions(MacQuitHabitDetails::Actions actions);
    // The 30-second redraw: hands the page a new `now`.
    void tick();

    const Habit& current() const { return m_current; }
    bool isPresent() const { return m_present; }
    MacQuitHabitDetails* details() const { return m_details; }
    MacEditorFoot* foot() const { return m_foot; }

private:
    void refreshFoot();
    void scheduleTick();

    Habit m_current;
    bool m_present = false;
    MacQuitHabitDetails::Actions m_actions;
    Callbacks m_cb;
    MacQuitHabitDetails* m_details;
    MacEditorFoot* m_foot;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tev
