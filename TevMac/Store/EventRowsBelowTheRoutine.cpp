#include "TevMac/Store/EventRowsBelowTheRoutine.h"

#include "Platform/Foundation/Calendar.h"
#include "TevMac/Store/EventStateRepository.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_set>

namespace tev {

bool isLocalOrderTimedEvent(const CDEventState& state)
{
    const qint16 sync = state.sortOrderSync();
    const bool unordered = sync == qint16(EventSortOrderSync::local) || sync < 0 || sync > 3;
    const auto identifier = state.eventIdentifier();
    return unordered && isTimedOccurrence(state) && identifier && !identifier->isEmpty();
}

namespace EventRowsBelowTheRoutine {

Event Event::of(const CDEventState& state, const QSet<Uuid>& held)
{
    Event e;
    e.start = state.eventStartTime().value_or(state.eventDate().value_or(Date::distantPast()));
    e.id = state.eventIdentifier().value_or(QString());
    e.place = state.sortOrder();
    const auto rowId = state.id();
    e.moves = isLocalOrderTimedEvent(state) && (!rowId || !held.contains(*rowId));
    e.isOpenTimed = !state.completedAt() && isTimedOccurrence(state);
    return e;
}

bool candidatePrecedes(const Event& a, const Event& b)
{
    if (a.start != b.start)
        return a.start > b.start;
    return a.id > b.id;
}

std::vector<std::int32_t> places(const std::vector<Event>& events, const std::vector<std::int32_t>& routine,
                                 const std::vector<std::int32_t>& taken)
{
    std::vector<std::int64_t> working;
    for (const Event& e : events)
        working.push_back(e.place);
    if (routine.empty()) {
        std::vector<std::int32_t> same;
        for (const Event& e : events)
            same.push_back(e.place);
        return same;
    }
    const std::int64_t top = *std::min_element(routine.begin(), routine.end());
    const std::int64_t bottom = *std::max_element(routine.begin(), routine.end());
    const std::unordered_set<std::int64_t> routineSet(routine.begin(), routine.end());
    std::vector<size_t> candidates;
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].moves && (events[i].place < top || routineSet.count(events[i].place)))
            candidates.push_back(i);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](size_t a, size_t b) { return candidatePrecedes(events[a], events[b]); });
    constexpr std::int64_t maxOrder = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t minOrder = std::numeric_limits<std::int32_t>::min();
    for (size_t c : candidates) {
        std::unordered_set<std::int64_t> occupied(taken.begin(), taken.end());
        for (size_t i = 0; i < events.size(); ++i)
            if (i != c)
                occupied.insert(working[i]);
        std::int64_t floor = bottom;
        std::optional<std::int64_t> ceiling;
        for (size_t i = 0; i < events.size(); ++i) {
            if (i == c || !events[i].isOpenTimed || working[i] <= bottom)
                continue;
            if (events[i].start < events[c].start)
                floor = std::max(floor, working[i]);
            else if (events[i].start > events[c].start)
                ceiling = ceiling ? std::min(*ceiling, working[i]) : working[i];
        }
        std::int64_t place;
        if (ceiling) {
            place = *ceiling;
            if (floor < *ceiling - 1) {
                for (std::int64_t v = *ceiling - 1; v > floor; --v) {
                    if (!occupied.count(v)) {
                        place = v;
                        break;
                    }
                }
            }
        } else {
            place = floor + 1;
            for (std::int64_t v = floor + 1; v <= maxOrder; ++v) {
                if (!occupied.count(v)) {
                    place = v;
                    break;
                }
            }
        }
        working[c] = std::clamp(place, minOrder, maxOrder);
    }
    std::vector<std::int32_t> result;
    for (std::int64_t w : working)
        result.push_back(std::int32_t(w));
    return result;
}

} // namespace EventRowsBelowTheRoutine

namespace EventHeldBeforeTheRoutine {

std::optional<Row> Row::of(const CDEventState& state, Date dayStart)
{
    const auto id = state.id();
    const auto identifier = state.eventIdentifier();
    if (!id || !identifier || identifier->isEmpty())
        return std::nullopt;
    Row row;
    row.rowId = *id;
    row.identifier = *identifier;
    row.place = state.sortOrder();
    row.start = state.eventStartTime().value_or(dayStart);
    row.timeOfDay = row.start.secondsSince(Calendar::current().startOfDay(row.start));
    row.isTimed = isTimedOccurrence(state);
    row.placedByNobody = isLocalOrderTimedEvent(state);
    return row;
}

QSet<Uuid> heldIds(const std::vector<Row>& rows, const std::vector<Carrier>& carriers)
{
    QSet<Uuid> held;
    if (carriers.empty())
        return held;
    for (const Row& row : rows) {
        if (!row.placedByNobody)
            continue;
        for (const Carrier& carrier : carriers) {
            const Row* nearest = nullptr;
            for (const Row& twin : carrier.events) {
                if (!twin.isTimed || twin.identifier != row.identifier)
                    continue;
                if (!nearest) {
                    nearest = &twin;
                    continue;
                }
                const double d = std::abs(twin.timeOfDay - row.timeOfDay);
                const double best = std::abs(nearest->timeOfDay - row.timeOfDay);
                if (d < best || (d == best && twin.start < nearest->start))
                    nearest = &twin;
            }
            if (!nearest)
                continue;
            if (nearest->place < carrier.place) {
                held.insert(row.rowId);
                break;
            }
        }
    }
    return held;
}

} // namespace EventHeldBeforeTheRoutine
} // namespace tev
