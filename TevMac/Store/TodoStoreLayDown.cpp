#include "TevMac/Store/TodoStore.h"
#include "TevMac/Store/TodoRepeatEngine.h"

#include "Platform/Foundation/Clock.h"
#include "TevMac/Store/EventRowsBelowTheRoutine.h"
#include "TevMac/Store/TodoRepeatLayDown.h"
#include "TevMac/Store/TodoStamps.h"

#include <algorithm>
#include <map>

namespace tev {

QSet<Uuid> TodoStore::eventsHeldBeforeRoutine(const std::vector<Row<CDEventState>>& states, Date onDay,
                                              const QSet<Uuid>& series, LayDownReads& reads)
{
    using namespace EventHeldBeforeTheRoutine;
    const Calendar calendar = Calendar::current();
    const Date dayStart = calendar.startOfDay(onDay);
    std::vector<Uuid> ordered(series.begin(), series.end());
    std::sort(ordered.begin(), ordered.end(),
              [](const Uuid& a, const Uuid& b) { return a.uuidString() < b.uuidString(); });
    std::vector<Carrier> carriers;
    for (const Uuid& s : ordered) {
        const auto row = reads.firstRowOfLatestDay(s, dayStart);
        if (!row || !row->id() || !row->dueDate())
            continue;
        const Date carrierDay = calendar.startOfDay(*row->dueDate());
        Carrier carrier{row->sortOrder(), row->id()->uuidString(), {}};
        for (const auto& state : reads.eventStates(carrierDay))
            if (auto r = EventHeldBeforeTheRoutine::Row::of(*state, carrierDay))
                carrier.events.push_back(*r);
        carriers.push_back(std::move(carrier));
    }
    std::vector<EventHeldBeforeTheRoutine::Row> rows;
    for (const auto& state : states)
        if (auto r = EventHeldBeforeTheRoutine::Row::of(*state, dayStart))
            rows.push_back(*r);
    return heldIds(rows, carriers);
}

bool TodoStore::moveEventsBelowRoutine(const std::vector<Row<CDEventState>>& states,
                                       const std::vector<std::int32_t>& routineOrders,
                                       const std::vector<std::int32_t>& dayOrders, const QSet<Uuid>& held)
{
    std::vector<EventRowsBelowTheRoutine::Event> events;
    for (const auto& state : states)
        events.push_back(EventRowsBelowTheRoutine::Event::of(*state, held));
    const auto places = EventRowsBelowTheRoutine::places(events, routineOrders, dayOrders);
    bool changed = false;
    for (size_t i = 0; i < states.size() && i < places.size(); ++i) {
        if (states[i]->sortOrder() != places[i]) {
            states[i]->setSortOrder(places[i]);
            changed = true;
        }
    }
    return changed;
}

std::vector<TodoStore::RuleRow> TodoStore::layDownArrivals(const std::vector<RepeatArrival>& arrivals, Date onDay,
                                                           LayDownReads* givenReads)
{
    const Calendar calendar = Calendar::current();
    std::unique_ptr<LayDownReads> ownReads;
    LayDownReads* reads = givenReads;
    if (!reads) {
        ownReads = std::make_unique<LayDownReads>(*this, calendar.date(CalendarComponent::day, -62, onDay).value_or(onDay));
        reads = ownReads.get();
    }
    const auto dayRows = todoRows(onDay);
    const auto states = reads->eventStates(calendar.startOfDay(onDay));

    std::vector<std::pair<std::optional<Uuid>, std::int32_t>> untouchedSlots;
    for (const auto& row : dayRows)
        if (isUntouchedCopy(*row))
            untouchedSlots.emplace_back(row->repeatSeries(), row->sortOrder());

    QSet<Uuid> held;
    if (std::any_of(states.begin(), states.end(), [](const auto& s) { return isLocalOrderTimedEvent(*s); })) {
        QSet<Uuid> series;
        for (const auto& arrival : arrivals)
            series.insert(arrival.series);
        for (const auto& slot : untouchedSlots)
            if (slot.first)
                series.insert(*slot.first);
        held = eventsHeldBeforeRoutine(states, onDay, series, *reads);
    }

    std::map<Date, std::vector<TodoRepeatLayDown::Row>> carrierDays;
    std::vector<TodoRepeatLayDown::Arrival> layDown;
    for (const auto& arrival : arrivals) {
        TodoRepeatLayDown::Arrival a{arrival.series, TodoRepeatLayDown::Row::of(*arrival.carrier), std::nullopt};
        if (const auto due = arrival.carrier->dueDate()) {
            const Date start = calendar.startOfDay(*due);
            auto found = carrierDays.find(start);
            if (found == carrierDays.end()) {
                std::vector<TodoRepeatLayDown::Row> rows;
                for (const auto& row : todoRows(start))
                    rows.push_back(TodoRepeatLayDown::Row::of(*row));
                found = carrierDays.emplace(start, std::move(rows)).first;
            }
            a.carrierDay = found->second;
        }
        layDown.push_back(std::move(a));
    }
    std::vector<TodoRepeatLayDown::Row> dayRowValues;
    for (const auto& row : dayRows)
        dayRowValues.push_back(TodoRepeatLayDown::Row::of(*row));
    std::vector<std::int32_t> keptEventOrders;
    for (const auto& state : states) {
        if (isLocalOrderTimedEvent(*state) && (!state->id() || !held.contains(*state->id())))
            continue;
        keptEventOrders.push_back(state->sortOrder());
    }
    const auto newOrders = TodoRepeatLayDown::ordersForArrivals(layDown, dayRowValues, keptEventOrders);

    std::vector<std::int32_t> routineOrders;
    for (const auto& slot : untouchedSlots)
        routineOrders.push_back(slot.second);
    routineOrders.insert(routineOrders.end(), newOrders.begin(), newOrders.end());
    std::vector<std::int32_t> dayOrders;
    for (const auto& row : dayRows)
        dayOrders.push_back(row->sortOrder());
    dayOrders.insert(dayOrders.end(), newOrders.begin(), newOrders.end());
    moveEventsBelowRoutine(states, routineOrders, dayOrders, held);

    const Date now = Clock::current().now();
    std::vector<RuleRow> result;
    for (size_t i = 0; i < arrivals.size() && i < newOrders.size(); ++i)
        result.push_back(insertRecurrenceCopy(arrivals[i], newOrders[i], now, *reads));
    return result;
}

TodoStore::RuleRow TodoStore::insertRecurrenceCopy(const RepeatArrival& arrival, std::int32_t sortOrder, Date createdAt,
                                                   LayDownReads& reads)
{
    auto row = context().insert<CDTodo>();
    row->setId(arrival.id);
    row->setTitle(arrival.carrier->title());
    row->setNotes(arrival.carrier->notes());
    row->setDueDate(arrival.dueDate);
    row->setCreatedAt(createdAt);
    // At least a second older than its creation, so the copy reads as untouched from birth,
    // and never later than the row it was copied from.
    Date modified = createdAt.addingSeconds(-1);
    if (const auto carrierModified = arrival.carrier->lastModified())
        modified = std::min(modified, *carrierModified);
    row->setLastModified(modified);
    row->setIsCompleted(false);
    row->setCompletedAt(std::nullopt);
    row->setSortOrder(sortOrder);
    row->setIsRecurrenceCopy(true);
    row->setRepeatSeries(arrival.series);
    row->setRepeatJSON(ruleText(arrival.copy));
    row->setNeedsSync(true);
    row->setMarkedAsDeleted(false);
    reads.noteInserted(row);
    return RuleRow{row, arrival.copy};
}

} // namespace tev
