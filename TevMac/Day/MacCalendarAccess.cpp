#include "TevMac/Day/MacCalendarAccess.h"

#include "Platform/Foundation/Clock.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/GoalRepository.h"
#include "TevMac/Store/JournalEntryRepository.h"
#include "TevMac/Store/TodoStamps.h"
#include "TevMac/Store/TodoStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace tev {

namespace {
MacCalendarAccessHooks& accessHooksSlot()
{
    static MacCalendarAccessHooks hooks;
    return hooks;
}

QString accessTr(const char* text, const char* comment)
{
    return QCoreApplication::translate("MacPlanPaperMenu", text, comment);
}
} // namespace

void setMacCalendarAccessHooks(MacCalendarAccessHooks hooks)
{
    accessHooksSlot() = std::move(hooks);
}

void macBeep()
{
    const auto& hooks = accessHooksSlot();
    hooks.beep ? hooks.beep() : QApplication::beep();
}

bool macOpenUrl(const QUrl& url)
{
    const auto& hooks = accessHooksSlot();
    return hooks.openUrl ? hooks.openUrl(url) : QDesktopServices::openUrl(url);
}

void MacPlanPaperMenu::fill(QMenu& menu, EventKitManager& eventKit) const
{
    const auto add = [&menu](const QString& title, std::function<void()> action) {
        QAction* item = menu.addAction(title);
        QObject::connect(item, &QAction::triggered, item, [action = std::move(action)] {
            if (action)
                action();
        });
    };
    add(accessTr("New To-Do", "Menu item (title case): make a new to-do. Replaces 'New To-do' in every menu."),
        onNewTodo);
    add(accessTr("New Event", "Menu item (title case): make a new calendar event in its pop-up"), onNewEvent);
    if (onOpenDay)
        add(accessTr("Open Day", "Week/Month context menu: open this day's page"), onOpenDay);
    if (eventKit.authorizationStatus() != CalendarAccess::fullAccess) {
        menu.addSeparator();
        QPointer<EventKitManager> guarded(&eventKit);
        add(accessTr("Connect Calendar…", "Context menu: ask for calendar access (shown only while Tev has none)"),
            [guarded, then = onAccessChange] {
                if (guarded)
                    requestCalendarAccess(*guarded, then);
            });
    }
}

void requestCalendarAccess(EventKitManager& eventKit, std::function<void()> then)
{
    const CalendarAccess status = eventKit.authorizationStatus();
    if (status == CalendarAccess::restricted || status == CalendarAccess::denied) {
        openCalendarPrivacySettings();
        return;
    }
    // On a later turn, so the menu that asked has closed before the prompt shows.
    QPointer<EventKitManager> guarded(&eventKit);
    QTimer::singleShot(0, &eventKit, [guarded, then = std::move(then)] {
        if (!guarded)
            return;
        guarded->requestAccess();
        if (then)
            then();
    });
}

void openCalendarPrivacySettings()
{
    const auto& hooks = accessHooksSlot();
    if (hooks.openCalendarSettings)
        hooks.openCalendarSettings();
    else
        macBeep();
}

void openEventInCalendar(const CalendarEvent& event, const EventKitManager& eventKit)
{
    if (!event.id.isEmpty())
        if (const auto file = eventKit.fileForEvent(event.id))
            if (macOpenUrl(QUrl::fromLocalFile(*file)))
                return;
    macBeep();
}

bool restoreDeletedTodo(TodoStore& todos, const Uuid& id)
{
    // Unread: nothing restored (false, so the caller beeps), as for a row that is gone.
    auto row = todos.todoRowIncludingDeleted(id).valueOr(nullptr);
    if (!row || !row->markedAsDeleted())
        return false;
    row->setMarkedAsDeleted(false);
    row->setNeedsSync(true);
    stampEdited(*row, Clock::current().now());
    todos.manager().save(SaveOrigin::local);
    return true;
}

namespace {
// Goals and journal answers take the edit time as their modification time.
template <class RowT>
bool restoreStampedRow(RowT row, CoreDataManager& manager)
{
    if (!row || !row->markedAsDeleted())
        return false;
    row->setMarkedAsDeleted(false);
    row->setNeedsSync(true);
    row->setLastModified(Clock::current().now());
    manager.save(SaveOrigin::local);
    return true;
}
} // namespace

bool restoreDeletedGoal(GoalRepository& goals, CoreDataManager& manager, const Uuid& id)
{
    return restoreStampedRow(goals.goalRowIncludingDeleted(id).valueOr(nullptr), manager); // unread: nothing restored
}

bool restoreDeletedJournalEntry(JournalEntryRepository& entries, CoreDataManager& manager, const Uuid& id)
{
    return restoreStampedRow(entries.journalEntryRowIncludingDeleted(id).valueOr(nullptr), manager);
}

} // namespace tev
