#include "TevMac/Calendar/MacTimelinePlanRecipe.h"

#include "TevMac/Models/DayPlanOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tev::MacTimelinePlanRecipe {

namespace {

bool present(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

EventStateKey eventKey(const CalendarEventSnapshot& event)
{
    return EventStateKey{event.identifier, wholeSecondsSince2001(event.startDate)};
}

std::optional<EventStateKey> slotKey(const Slot& slot)
{
    if (slot.removed || !present(slot.identifier))
        return std::nullopt;
    return EventStateKey{*slot.identifier, slot.start ? std::optional(wholeSecondsSince2001(*slot.start)) : std::nullopt};
}

std::optional<QString> externalOf(const CalendarEventSnapshot& event)
{
    return present(event.externalIdentifier) ? event.externalIdentifier : std::nullopt;
}

qint32 clamp32(std::int64_t value)
{
    return qint32(std::clamp<std::int64_t>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

Date utcDayEnd(Date utcDay)
{
    return utcCalendar().date(CalendarComponent::day, 1, utcDay).value_or(utcDay.addingSeconds(86400));
}

} // namespace

Slot Slot::of(const MacTimelineStateRow& row)
{
    return Slot{row.ordinal,    row.identifier, row.externalIdentifier, row.eventDate,     row.eventStartTime,
                row.sortOrder,  row.completedAt, row.needsSync,         row.sortOrderSync, false};
}

std::int64_t nextOrder(Date day, const std::vector<Slot>& slotList, const std::vector<std::int64_t>& todoOrders,
                       const Calendar& calendar, std::optional<std::int64_t>& counter)
{
    if (counter)
        return (*counter)++;
    std::int64_t highest = -1;
    for (const Slot& slot : slotList)
        if (!slot.removed && timelineStateDay(slot.start, slot.eventDate, calendar) == day)
            highest = std::max(highest, slot.order);
    for (const std::int64_t order : todoOrders)
        highest = std::max(highest, order);
    const std::int64_t result = highest + 1;
    counter = result + 1;
    return result;
}

std::optional<MacTimelineStateRow> pickSeedRow(const std::vector<MacTimelineStateRow>& candidates,
                                               const QString& externalId, Date day, Date start,
                                               const Calendar& calendar)
{
    const Date from = utcStartOfDay(start);
    const Date to = utcDayEnd(from);
    std::vector<const MacTimelineStateRow*> exact;
    for (const auto& row : candidates)
        if (!present(row.identifier) && row.externalIdentifier == externalId && row.eventStartTime
            && *row.eventStartTime >= from && *row.eventStartTime < to)
            exact.push_back(&row);
    if (day <= start) {
        for (const auto* row : exact)
            if (row->eventDate <= *row->eventStartTime)
                return *row;
        return std::nullopt;
    }
    const auto offset = EventStateOccurrence::dayOffset(calendar.startOfDay(day), start, calendar);
    if (!offset)
        return std::nullopt;
    for (const auto* row : exact) {
        if (!(row->eventDate > *row->eventStartTime))
            continue;
        const double days = std::round(row->eventDate.secondsSince(*row->eventStartTime) / 86400.0);
        if (days > 0 && days == double(*offset))
            return *row;
    }
    return std::nullopt;
}

std::optional<size_t> claimSeed(const CalendarEventSnapshot& event, const QString& externalId, const Seeds& seeds,
                                QSet<std::int64_t>& used, QHash<std::int64_t, size_t>& slotByOrdinal,
                                std::vector<Slot>& slotList, Date day, const Calendar& calendar)
{
    const auto found = seeds.find(MacTimelineSeedDay{externalId, utcStartOfDay(event.startDate)});
    if (found == seeds.end())
        return std::nullopt;
    std::vector<MacTimelineStateRow> kept;
    for (const auto& row : found->second) {
        if (used.contains(row.ordinal))
            continue;
        if (const auto slot = slotByOrdinal.constFind(row.ordinal); slot != slotByOrdinal.cend()) {
            const Slot& existing = slotList[*slot];
            if (existing.removed || present(existing.identifier))
                continue;
        }
        kept.push_back(row);
    }
    const auto picked = pickSeedRow(kept, externalId, day, event.startDate, calendar);
    if (!picked)
        return std::nullopt;
    used.insert(picked->ordinal);
    if (const auto slot = slotByOrdinal.constFind(picked->ordinal); slot != slotByOrdinal.cend())
        return *slot;
    slotList.push_back(Slot::of(*picked));
    slotByOrdinal.insert(picked->ordinal, slotList.size() - 1);
    return slotList.size() - 1;
}

std::optional<size_t> orphanSlot(const QString& external, Date start, const std::vector<Slot>& slotList, size_t count,
                                 const QSet<QString>& eventIdentifiers)
{
    const Date from = utcStartOfDay(start);
    const Date to = utcDayEnd(from);
    std::optional<size_t> chosen;
    for (size_t i = 0; i < std::min(count, slotList.size()); ++i) {
        const Slot& slot = slotList[i];
        if (slot.removed || slot.external != external || !slot.start || *slot.start < from || *slot.start >= to)
            continue;
        if (!present(slot.identifier) || eventIdentifiers.contains(*slot.identifier))
            continue;
        if (!chosen || slot.order < slotList[*chosen].order)
            chosen = i;
    }
    return chosen;
}

Placed placed(const CalendarEventSnapshot& event, const QHash<EventStateKey, size_t>& slotByKey,
              const std::vector<Slot>& slotList)
{
    auto found = slotByKey.constFind(eventKey(event));
    if (found == slotByKey.cend())
        found = slotByKey.constFind(EventStateKey{event.identifier, std::nullopt});
    if (found == slotByKey.cend())
        return {};
    return Placed{slotList[*found].order, slotList[*found].completedAt};
}

bool eventPrecedes(size_t a, size_t b, const std::vector<CalendarEventSnapshot>& events)
{
    if (events[a].startDate != events[b].startDate)
        return events[a].startDate < events[b].startDate;
    return events[a].identifier < events[b].identifier;
}

std::vector<Placed> place(const std::vector<CalendarEventSnapshot>& events, const std::vector<MacTimelineStateRow>& rows,
                          const Seeds& seeds, const std::vector<std::int64_t>& todoOrders, Date day,
                          const Calendar& calendar)
{
    if (events.empty())
        return {};
    const Date dayStart = calendar.startOfDay(day);
    std::vector<Slot> slotList;
    slotList.reserve(rows.size() + events.size());
    QHash<std::int64_t, size_t> slotByOrdinal;
    for (const auto& row : rows) {
        slotByOrdinal.insert(row.ordinal, slotList.size());
        slotList.push_back(Slot::of(row));
    }

    // Duplicate states of one occurrence fold into their keeper.
    {
        std::vector<std::optional<EventStateKey>> keys;
        std::vector<bool> done;
        std::vector<qint32> orders;
        for (const Slot& slot : slotList) {
            keys.push_back(slotKey(slot));
            done.push_back(slot.completedAt.has_value());
            orders.push_back(clamp32(slot.order));
        }
        for (const auto& group : EventStateOccurrence::duplicateGroups(keys, done, orders)) {
            for (const size_t other : group.others) {
                Slot& keeper = slotList[group.keeper];
                if (!present(keeper.external) && present(slotList[other].external))
                    keeper.external = slotList[other].external;
                slotList[other].removed = true;
            }
        }
    }

    QHash<EventStateKey, size_t> keyMap;
    QHash<QString, std::vector<size_t>> byIdentifier;
    for (size_t i = 0; i < slotList.size(); ++i) {
        const auto key = slotKey(slotList[i]);
        if (!key)
            continue;
        if (!keyMap.contains(*key))
            keyMap.insert(*key, i);
        byIdentifier[key->identifier].push_back(i);
    }

    std::vector<std::optional<size_t>> match(events.size());
    QSet<size_t> claimed;
    for (size_t i = 0; i < events.size(); ++i) {
        if (const auto found = keyMap.constFind(eventKey(events[i])); found != keyMap.cend()) {
            match[i] = *found;
            claimed.insert(*found);
        }
    }
    for (size_t i = 0; i < events.size(); ++i) {
        if (match[i])
            continue;
        std::vector<size_t> free;
        std::vector<std::optional<Date>> starts;
        for (const size_t candidate : byIdentifier.value(events[i].identifier)) {
            if (claimed.contains(candidate))
                continue;
            free.push_back(candidate);
            starts.push_back(slotList[candidate].start);
        }
        if (const auto nearest = indexOfNearestDate(starts, events[i].startDate)) {
            match[i] = free[*nearest];
            claimed.insert(free[*nearest]);
        }
    }

    QSet<QString> eventIds;
    for (const auto& event : events)
        eventIds.insert(event.identifier);
    const size_t rowSlots = slotList.size();
    std::optional<std::int64_t> counter;
    QSet<std::int64_t> usedOrdinals;
    std::vector<size_t> unmatched;
    std::vector<std::optional<size_t>> result(events.size());
    const auto takeOver = [&](size_t slot, const CalendarEventSnapshot& event, size_t position) {
        slotList[slot].identifier = event.identifier;
        slotList[slot].start = event.startDate;
        slotList[slot].eventDate = dayStart;
        keyMap.insert(eventKey(event), slot);
        result[position] = slot;
    };

    for (size_t i = 0; i < events.size(); ++i) {
        const CalendarEventSnapshot& event = events[i];
        std::optional<size_t> slot = match[i];
        if (!slot)
            if (const auto found = keyMap.constFind(eventKey(event)); found != keyMap.cend())
                slot = *found;
        const auto external = externalOf(event);
        if (!slot) {
            if (!external) {
                unmatched.push_back(i);
                continue;
            }
            if (const auto orphan = orphanSlot(*external, event.startDate, slotList, rowSlots, eventIds)) {
                takeOver(*orphan, event, i);
                continue;
            }
            const auto seeded = claimSeed(event, *external, seeds, usedOrdinals, slotByOrdinal, slotList, dayStart, calendar);
            if (!seeded) {
                unmatched.push_back(i);
                continue;
            }
            if (!(slotList[*seeded].sync == EventSortOrderSync::synced || slotList[*seeded].order != 0))
                slotList[*seeded].order = nextOrder(dayStart, slotList, todoOrders, calendar, counter);
            takeOver(*seeded, event, i);
            continue;
        }
        const bool newlyFilled = external && !present(slotList[*slot].external);
        if (newlyFilled)
            slotList[*slot].external = external;
        slotList[*slot].start = event.startDate;
        slotList[*slot].eventDate = dayStart;
        if (newlyFilled) {
            if (const auto seeded = claimSeed(event, *external, seeds, usedOrdinals, slotByOrdinal, slotList, dayStart,
                                              calendar);
                seeded && *seeded != *slot) {
                Slot& own = slotList[*slot];
                const Slot& twin = slotList[*seeded];
                if (!own.needsSync && !own.completedAt)
                    own.completedAt = twin.completedAt;
                if (twin.sync == EventSortOrderSync::synced && own.sync != EventSortOrderSync::pending) {
                    own.order = twin.order;
                    own.sync = EventSortOrderSync::synced;
                }
                slotList[*seeded].removed = true;
            }
        }
        result[i] = *slot;
    }

    std::vector<DayPlanOrder::Anchor> openTimed;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].isAllDay)
            continue;
        std::optional<size_t> slot = result[i];
        if (!slot)
            if (const auto found = keyMap.constFind(eventKey(events[i])); found != keyMap.cend())
                slot = *found;
        if (!slot || slotList[*slot].removed || slotList[*slot].completedAt)
            continue;
        openTimed.push_back(DayPlanOrder::Anchor{events[i].startDate, clamp32(slotList[*slot].order)});
    }

    std::stable_sort(unmatched.begin(), unmatched.end(),
                     [&](size_t a, size_t b) { return eventPrecedes(a, b, events); });
    for (const size_t i : unmatched) {
        const CalendarEventSnapshot& event = events[i];
        const EventStateKey key = eventKey(event);
        if (keyMap.contains(key))
            continue;
        std::int64_t order = 0;
        if (event.isAllDay) {
            order = nextOrder(dayStart, slotList, todoOrders, calendar, counter);
        } else if (const auto later = DayPlanOrder::nextOrder(event.startDate, openTimed)) {
            order = *later;
        } else {
            order = nextOrder(dayStart, slotList, todoOrders, calendar, counter);
        }
        slotList.push_back(Slot{std::nullopt, event.identifier, event.externalIdentifier, dayStart, event.startDate, order,
                             std::nullopt, false, EventSortOrderSync::local, false});
        keyMap.insert(key, slotList.size() - 1);
        if (!event.isAllDay)
            openTimed.push_back(DayPlanOrder::Anchor{event.startDate, clamp32(order)});
    }

    QHash<EventStateKey, size_t> finalKeys;
    for (size_t i = 0; i < slotList.size(); ++i) {
        const auto key = slotKey(slotList[i]);
        if (!key || timelineStateDay(slotList[i].start, slotList[i].eventDate, calendar) != dayStart)
            continue;
        if (!finalKeys.contains(*key))
            finalKeys.insert(*key, i);
    }
    std::vector<Placed> placements;
    placements.reserve(events.size());
    for (const auto& event : events)
        placements.push_back(placed(event, finalKeys, slotList));
    return placements;
}

} // namespace tev::MacTimelinePlanRecipe
