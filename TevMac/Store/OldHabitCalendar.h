#pragma once

#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/Habit.h"

#include <functional>
#include <optional>

namespace tev {

class CoreDataManager;

// Putting an old (schedule-based) habit on the calendar as a repeating to-do series. The
// series id comes from a chain derived from the habit id alone, so two Macs adding the same
// habit from the same state make the same series.
namespace OldHabitCalendar {

struct Standing {
    enum class Case { onCalendar, addable, unheard };
    Case kind = Case::unheard;
    std::optional<Uuid> series; // onCalendar, addable
    static Standing onCalendar(const Uuid& s) { return {Case::onCalendar, s}; }
    static Standing addable(const Uuid& s) { return {Case::addable, s}; }
    static Standing unheard() { return {Case::unheard, std::nullopt}; }
    bool operator==(const Standing&) const = default;
};

// What the pull tells about series this Mac may not have received yet.
struct PullFacts {
    bool hasMEK = false;                 // the account's key is on this Mac
    bool pullSettled = false;            // a clean pull concluded and the last walk was whole
    bool quarantineHoldsTodos = false;   // the pull quarantine holds a "todo" entry or one without kind
};
// Installed by the sync layer; without it nothing counts as unheard.
void setPullFactsProvider(std::function<PullFacts()> provider);

// SHA-256 of "tev.habit.calendar|<habit>[|<previous>]" (ids lowercased) as a version-5 UUID.
Uuid seriesId(const Uuid& habit, const std::optional<Uuid>& previous = std::nullopt);
// The index of `series` in the habit's chain (0...63), or none.
std::optional<int> generation(const Uuid& series, const Uuid& habit);

Standing standing(CoreDataManager& manager, const Habit& habit);

// What happens around an add that belongs to other parts of the program (analytics of the
// to-do, the coordinator's reload, the widgets). Unset hooks do nothing.
struct AddHooks {
    std::function<void(const QString& every, const QString& startDay)> todoRepeatSet; // source "old_habit"
    std::function<void()> todoCreated;                                                // source "old_habit"
    std::function<void()> reloadContent;
    std::function<void()> refreshWidgets;
};
void setAddHooks(AddHooks hooks);

// Puts an addable old habit on the calendar from the planner day; none when nothing was added.
std::optional<Habit> addToCalendar(CoreDataManager& manager, const Habit& habit);
// The series from `startDay` (the start of a planner day): the first to-do on the first
// scheduled day, made the first row of a weekly series whose id is the addable link.
std::optional<Habit> createCalendarSeries(CoreDataManager& manager, const Habit& habit, Date startDay);

} // namespace OldHabitCalendar

} // namespace tev
