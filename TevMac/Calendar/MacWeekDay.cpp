#include "TevMac/Calendar/MacWeekDay.h"

#include "TevMac/Day/MacEventStateLookups.h"
#include "TevMac/Day/MacPlanSettle.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Store/EventStateRepository.h"

namespace tev {

MacWeekDay MacWeekDay::make(Date day, std::vector<CalendarEvent> allDay, const std::vector<DayItem>& items,
                            QSet<QString> completed, bool separatesEvents)
{
    MacWeekDay result;
    result.day = day;
    result.allDay = std::move(allDay);
    result.completed = std::move(completed);

    std::vector<const DayItem*> kept;
    kept.reserve(items.size());
    for (const DayItem& item : items)
        if (!(item.isEvent() && item.asEvent()->event.isAllDay))
            kept.push_back(&item);

    std::vector<MacPlanSlot> planSlots;
    planSlots.reserve(kept.size());
    QHash<QString, const DayItem*> byKey;
    for (const DayItem* item : kept) {
        const QString key = item->id();
        planSlots.push_back(MacPlanSlot::of(*item, result.completed.contains(key), separatesEvents));
        if (!byKey.contains(key))
            byKey.insert(key, item);
    }
    for (const MacPlanSlot& slot : planSlots) {
        const DayItem* item = byKey.value(slot.id);
        if (!item)
            continue;
        (slot.isPinned ? result.pinned : result.plan).push_back(*item);
    }
    result.numbers = MacPlanSettle::rowNumbers(planSlots, std::nullopt, true);
    result.items = result.pinned;
    result.items.insert(result.items.end(), result.plan.begin(), result.plan.end());
    result.items.insert(result.items.end(), result.record.begin(), result.record.end());
    return result;
}

std::optional<MacResolvedPlanItem> resolvePlanOccurrence(const MacPlanOccurrence& occurrence, const std::vector<Todo>& todos,
                                                         const EventKitManager* eventKit, EventStateRepository* eventStates)
{
    for (const Todo& todo : todos) {
        DayItem item = DayItem::todo(todo);
        if (occurrence.matches(item))
            return MacResolvedPlanItem{std::move(item), todo.isCompleted};
    }
    if (!occurrence.event || !eventKit || eventKit->authorizationStatus() != CalendarAccess::fullAccess)
        return std::nullopt;
    const auto events = eventKit->eventsOn(occurrence.day);
    if (!events.ok())
        return std::nullopt;
    for (const CalendarEvent& event : *events) {
        DayItem item = DayItem::event(event, 0);
        if (!occurrence.matches(item))
            continue;
        bool done = false;
        if (eventStates)
            if (auto rows = eventStates->eventStates(occurrence.day, Calendar::current()))
                done = eventCompletionDate(event, DayOrderStore::storedEventOrders(rows.value()).completionDates).has_value();
        return MacResolvedPlanItem{std::move(item), done};
    }
    return std::nullopt;
}

std::vector<std::vector<Date>> weekRows(const std::vector<Date>& days, int perRow)
{
    if (perRow <= 0)
        return {days};
    std::vector<std::vector<Date>> rows;
    for (size_t start = 0; start < days.size(); start += size_t(perRow))
        rows.emplace_back(days.begin() + qsizetype(start), days.begin() + qsizetype(std::min(days.size(), start + size_t(perRow))));
    return rows;
}

} // namespace tev
