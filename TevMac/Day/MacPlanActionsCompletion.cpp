#include "TevMac/Day/MacPlanActions.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/EventStateRepository.h"
#include "TevMac/Store/TodoStamps.h"
#include "TevMac/Store/TodoStore.h"

namespace tev {

QString planItemTitle(const DayItem& item)
{
    if (const auto* todo = item.asTodo())
        return todo->title;
    return item.asEvent()->event.title;
}

Result<std::optional<Date>> MacPlanActions::completionTime(const DayItem& item, Date day)
{
    if (const auto* todo = item.asTodo()) {
        const auto found = m_deps.todos->todoRow(todo->id);
        if (!found)
            return found.error();
        const auto& row = found.value();
        return row ? TodoStore::todoValue(*row).completedAt : std::nullopt;
    }
    const auto& event = item.asEvent()->event;
    const auto found = EventStateRepository(m_deps.todos->manager())
                           .eventState(event.id, day, event.startDate, Calendar::current());
    if (!found)
        return found.error();
    const auto& row = found.value();
    return row ? row->completedAt() : std::nullopt;
}

bool MacPlanActions::isEventCompleted(const CalendarEvent& event, Date day)
{
    // The editor's check box: an unread state shows as open, and completing it then writes
    // nothing (the write reads the state again and refuses a failure).
    return completionTime(DayItem::event(event), day).valueOr(std::nullopt).has_value();
}

bool MacPlanActions::applyCompletion(const DayItem& item, Date day, std::optional<Date> completedAt)
{
    auto& manager = m_deps.todos->manager();
    bool changed = false;
    if (const auto* todo = item.asTodo()) {
        // Gone or unread: nothing changes (and the person's toggle beeps).
        auto row = m_deps.todos->todoRow(todo->id).valueOr(nullptr);
        changed = row && !row->isCompleted();
        if (changed && completedAt) {
            row->setIsCompleted(true);
            row->setCompletedAt(*completedAt);
            stampEdited(*row, Clock::current().now());
            row->setNeedsSync(true);
            manager.save(SaveOrigin::local);
        } else if (changed) {
            m_deps.todos->completeTodo(todo->id);
        }
    } else {
        const auto& event = item.asEvent()->event;
        // An unread state changes nothing: a new row could be the occurrence's second.
        const auto found = EventStateRepository(manager).eventState(event.id, day, event.startDate, Calendar::current());
        const auto row = found.valueOr(nullptr);
        changed = found && (!row || !row->completedAt());
        if (row && changed && completedAt) {
            row->setCompletedAt(*completedAt);
            row->setLastModified(Clock::current().now());
            row->setNeedsSync(true);
            manager.save(SaveOrigin::local);
            manager.bumpEventStateGeneration();
        } else if (changed) {
            changed = m_deps.dayOrder->completeEventOccurrence(event, day);
        }
    }
    noteMutation(false);
    return changed;
}

bool MacPlanActions::applyReopen(const DayItem& item, Date day)
{
    auto& manager = m_deps.todos->manager();
    bool changed = false;
    if (const auto* todo = item.asTodo()) {
        // Gone or unread: nothing changes (and the person's toggle beeps).
        auto row = m_deps.todos->todoRow(todo->id).valueOr(nullptr);
        changed = row && (row->isCompleted() || row->completedAt());
        if (changed) {
            row->setIsCompleted(false);
            row->setCompletedAt(std::nullopt);
            stampEdited(*row, Clock::current().now());
            row->setNeedsSync(true);
            row->setUnsentActAt(row->lastModified());
            manager.save(SaveOrigin::local);
        }
    } else {
        const auto& event = item.asEvent()->event;
        const auto row =
            EventStateRepository(manager).eventState(event.id, day, event.startDate, Calendar::current()).valueOr(nullptr);
        changed = row && row->completedAt();
        if (changed) {
            m_deps.dayOrder->reopenEvent(item, day);
            manager.bumpEventStateGeneration();
        }
    }
    noteMutation(false);
    return changed;
}

bool MacPlanActions::complete(const DayItem& item, Date day)
{
    if (item.isEvent())
        m_deps.bindEventDay(day);
    if (personWillComplete)
        personWillComplete(item, day);
    const bool changed = applyCompletion(item, day, std::nullopt);
    // A completion that changed nothing (the item is gone or already done) leaves no undo
    // behind: its undo would reopen an item someone else completed.
    if (!changed)
        return false;
    if (m_completionEpoch != m_mutationEpoch) {
        m_completionEpoch = m_mutationEpoch;
        emit completionEpochChanged();
    }
    track(item.isTodo() ? QStringLiteral("todo_completed") : QStringLiteral("event_completed"),
          {{QStringLiteral("source"), QStringLiteral("app")}});
    if (m_deps.burst)
        m_deps.burst(item.id(), Calendar::current().startOfDay(day));
    registerReversible(ModelText::localized(QStringLiteral("Complete")), [this, item, day] { applyReopen(item, day); },
                       [this, item, day] { applyCompletion(item, day, std::nullopt); });
    return true;
}

bool MacPlanActions::uncomplete(const DayItem& item, Date day)
{
    if (item.isEvent())
        m_deps.bindEventDay(day);
    // The undo puts the completion time back; unread, there is none to put back and nothing is
    // reopened.
    const auto before = completionTime(item, day);
    if (!before || !applyReopen(item, day))
        return false;
    registerReversible(ModelText::localized(QStringLiteral("Uncomplete")),
                       [this, item, day, before = before.value()] { applyCompletion(item, day, before); },
                       [this, item, day] { applyReopen(item, day); });
    return true;
}

void MacPlanActions::toggleCompletion(const DayItem& item, bool wasCompleted, Date day)
{
    const bool changed = wasCompleted ? uncomplete(item, day) : complete(item, day);
    // Only an item that changed is announced; a gone one beeps.
    if (changed)
        announce(planCompletionAnnouncement(planItemTitle(item), !wasCompleted));
    else
        beep();
}

void MacPlanActions::setRowsCompleted(const std::vector<MacPlanSetRow>& rows, bool completed)
{
    std::vector<MacPlanSetRow> targets;
    for (const auto& row : rows)
        if (row.completed != completed)
            targets.push_back(row);
    if (targets.empty())
        return;
    grouped(ModelText::localized(completed ? QStringLiteral("Complete") : QStringLiteral("Uncomplete")), [&] {
        for (const auto& row : targets) {
            if (completed)
                complete(row.item, row.day);
            else
                uncomplete(row.item, row.day);
        }
    });
    if (targets.size() == 1)
        announce(planCompletionAnnouncement(planItemTitle(targets.front().item), completed));
    else
        announce(planCompletionCountAnnouncement(qint64(targets.size()), completed));
}

} // namespace tev
