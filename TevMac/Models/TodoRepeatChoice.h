#pragma once

#include "TevCore/TodoRepeat.h"
#include "TevCore/TodoRepeatDay.h"
#include "TevMac/Models/MacHabitDaysPreset.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <set>

namespace tev {

// One pick in the repeat tray of the to-do pop-up.
struct TodoRepeatTrayPick {
    enum class Kind { weekday, preset, monthly, never };
    Kind kind = Kind::never;
    std::int64_t weekday = 0;                        // for weekday: toggles it
    MacHabitDaysPreset preset = MacHabitDaysPreset::everyDay;

    static TodoRepeatTrayPick toggle(std::int64_t weekday) { return {Kind::weekday, weekday, {}}; }
    static TodoRepeatTrayPick ofPreset(MacHabitDaysPreset p) { return {Kind::preset, 0, p}; }
    static TodoRepeatTrayPick monthlyRow() { return {Kind::monthly, 0, {}}; }
    static TodoRepeatTrayPick neverRow() { return {Kind::never, 0, {}}; }
};

// The repeat setting of a to-do as the pop-up shows and edits it.
struct TodoRepeatChoice {
    enum class Kind { weekly, monthly, never, other };
    Kind kind = Kind::never;
    std::set<std::int64_t> weekdays; // weekly: 1 = Sunday … 7 = Saturday
    std::int64_t dayOfMonth = 0;     // monthly: 1 … 31

    static TodoRepeatChoice weekly(std::set<std::int64_t> days) { return {Kind::weekly, std::move(days), 0}; }
    static TodoRepeatChoice monthly(std::int64_t day) { return {Kind::monthly, {}, day}; }
    static TodoRepeatChoice never() { return {Kind::never, {}, 0}; }
    static TodoRepeatChoice other() { return {Kind::other, {}, 0}; }

    // The choice a series rule shows as; `other` for a rule the tray cannot show.
    static TodoRepeatChoice fromRule(const std::optional<TodoRepeat>& rule);

    TodoRepeatChoice applying(const TodoRepeatTrayPick& pick, const TodoRepeatDay& startDay) const;
    // Carried along when the to-do's day changes: a choice tied to the old day follows it.
    TodoRepeatChoice moved(const TodoRepeatDay& from, const TodoRepeatDay& to) const;
    std::optional<MacHabitDaysPreset> preset() const;

    // The control's text; `firstWeekday` is 2 when weeks start on Monday, else 1.
    QString controlLabel(int firstWeekday) const;
    // The control's text when the to-do's day is known.
    QString controlLabel(const TodoRepeatDay& startDay, int firstWeekday) const;
    static QString monthlyControlLabel(std::int64_t day);
    // The "choice" value of the "todo_repeat_set" event; none for `other`.
    std::optional<QString> analyticsName(const TodoRepeatDay& startDay) const;

    // The rule the pop-up writes for this choice; none for never and other.
    std::optional<TodoRepeat> rule(const TodoRepeatDay& startDay) const;

    bool operator==(const TodoRepeatChoice& other) const
    {
        if (kind != other.kind)
            return false;
        if (kind == Kind::weekly)
            return weekdays == other.weekdays;
        if (kind == Kind::monthly)
            return dayOfMonth == other.dayOfMonth;
        return true;
    }
};

// "1st", "2nd", "3rd", "11th" … for English; "1er" for the 1st in French; the plain number for
// every other language. `language` is the application's first preferred localisation.
QString dayOfMonthOrdinal(std::int64_t day, const QString& language = QStringLiteral("en"));

} // namespace tev
