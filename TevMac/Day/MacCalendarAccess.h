#pragma once

#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/CalendarEvent.h"

#include <QString>
#include <functional>

class QMenu;

namespace tev {

class CoreDataManager;
class EventKitManager;
class GoalRepository;
class JournalEntryRepository;
class TodoStore;

// Where the day panes reach outside the planner; the app sets these once. Unset: a beep.
struct MacCalendarAccessHooks {
    std::function<void()> beep;                       // unset: the system beep
    std::function<void()> openCalendarSettings;       // Settings' calendar page
    std::function<bool(const QUrl&)> openUrl;         // unset: the desktop's handler
};
void setMacCalendarAccessHooks(MacCalendarAccessHooks hooks);
void macBeep();
bool macOpenUrl(const QUrl& url);

// The menu on the empty paper of a plan: new to-do, new event, open the day (when given) and,
// without full calendar access, "Connect Calendar…".
struct MacPlanPaperMenu {
    std::function<void()> onNewTodo;
    std::function<void()> onNewEvent;
    std::function<void()> onOpenDay; // optional
    std::function<void()> onAccessChange;

    void fill(QMenu& menu, EventKitManager& eventKit) const;
};

// Asks for access while the answer is open (then calls `then`); a refusal already given sends
// the person to Settings' calendar page instead, and `then` is not called.
void requestCalendarAccess(EventKitManager& eventKit, std::function<void()> then);
void openCalendarPrivacySettings();

// Opens the event's calendar file as the store locates it (never a path made from the
// identifier); beeps when there is none or it cannot be opened.
void openEventInCalendar(const CalendarEvent& event, const EventKitManager& eventKit);

// The undo of a deletion: false (changing nothing) when the row is gone or not deleted.
bool restoreDeletedTodo(TodoStore& todos, const Uuid& id);
bool restoreDeletedGoal(GoalRepository& goals, CoreDataManager& manager, const Uuid& id);
bool restoreDeletedJournalEntry(JournalEntryRepository& entries, CoreDataManager& manager, const Uuid& id);

} // namespace tev
