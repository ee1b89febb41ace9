#pragma once

#include "Platform/Foundation/Result.h"
#include "TevMac/Day/MacEditorSheet.h"
#include "TevMac/Habits/MacHabitMonthPopover.h"
#include "TevMac/Models/Habit.h"
#include "TevMac/Models/HabitStats.h"
#include "TevMac/Store/OldHabitCalendar.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <set>
#include <vector>

class QAbstractButton;

namespace tev {

class MacActionButton;
class MacEditorFoot;
class MacFigure;
class MacHabitCalendarButton;
class MacTextView;

// What the old habit page reads: the habit's check-in days (an error when they cannot be
// read) and whether it stands on the Calendar.
struct MacOldHabitReaders {
    std::function<Result<std::set<Date>>(const Uuid&)> checkIns;
    std::function<OldHabitCalendar::Standing(const Habit&)> standing;
    std::function<Date()> now;        // unset: the current clock
    std::function<int()> boundaryHour; // unset: the cached late-checkout hour
    std::function<void(const QString& screen)> trackScreen;
};

// The page of an old habit (one that is not quit): its name, schedule with the button that
// opens its month, "Best streak" and "All time" on an ink card, "Add to Calendar" or "On your
// Calendar", and its notes, read-only. It writes nothing: adding leaves through the callback.
// A failed read of the check-ins keeps the figures it showed and reads again next time.
class MacOldHabitDetails : public QWidget {
    Q_OBJECT
public:
    MacOldHabitDetails(const Habit& habit, MacOldHabitReaders readers, std::function<void()> onAddToCalendar,
                       QWidget* parent = nullptr);

    void setHabit(const Habit& habit);
    // Reads the check-ins and the standing again.
    void refresh();

    const HabitStats& stats() const { return m_stats; }
    const OldHabitCalendar::Standing& standing() const { return m_standing; }
    MacFigure* bestStreak() const { return m_best; }
    MacFigure* allTime() const { return m_total; }
    MacActionButton* addButton() const { return m_add; }
    MacTextView* onCalendarText() const { return m_onCalendar; }
    MacHabitCalendarButton* calendarButton() const { return m_calendar; }
    MacHabitMonthPopover* monthPopover() const { return m_month; }
    void openMonth();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void showFigures();

    Habit m_habit;
    MacOldHabitReaders m_readers;
    std::function<void()> m_onAdd;
    HabitStats m_stats;
    OldHabitCalendar::Standing m_standing;
    QWidget* m_body = nullptr;
    MacTextView* m_name = nullptr;
    MacTextView* m_schedule = nullptr;
    MacFigure* m_best = nullptr;
    MacFigure* m_total = nullptr;
    MacActionButton* m_add = nullptr;
    MacTextView* m_onCalendar = nullptr;
    MacHabitCalendarButton* m_calendar = nullptr;
    QWidget* m_slot = nullptr;
    QWidget* m_notes = nullptr;
    QPointer<MacHabitMonthPopover> m_month;
};

// The old habit's pop-up: its page with "Close" in the foot. It follows the list's copy of the
// habit and closes when the habit leaves the list.
class MacOldHabitSheet : public MacEditorSheet {
    Q_OBJECT
public:
    MacOldHabitSheet(const Habit& habit, const std::vector<Habit>& habits, MacOldHabitReaders readers,
                     std::function<void()> onAddToCalendar, std::function<void()> onClose, QWidget* parent = nullptr);
    void setHabits(const std::vector<Habit>& habits);
    MacOldHabitDetails* details() const { return m_details; }

private:
    Uuid m_id;
    bool m_present = false;
    std::function<void()> m_onClose;
    MacOldHabitDetails* m_details;
};

// The one-time card on the Habits page that says where the old habits went, with "See your
// old habits" and a dismiss button ("Dismiss tip"). Each action is reported before its callback.
class MacOldHabitsCard : public QWidget {
    Q_OBJECT
public:
    MacOldHabitsCard(std::function<void()> onOpen, std::function<void()> onDismiss,
                     std::function<void(const QString& action)> track, QWidget* parent = nullptr);
    void open();
    void dismiss();
    QAbstractButton* openButton() const { return m_open; }
    QAbstractButton* dismissButton() const { return m_dismiss; }

private:
    std::function<void()> m_onOpen;
    std::function<void()> m_onDismiss;
    std::function<void(const QString&)> m_track;
    QAbstractButton* m_open;
    QAbstractButton* m_dismiss;
};

} // namespace tev
