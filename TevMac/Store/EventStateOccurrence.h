#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"

#include <QHashFunctions>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tev {

// The sync state of an event state's sort order, stored in `sortOrderSync`.
enum class EventSortOrderSync : qint16 {
    local = 0,      // not sent and not waiting to be sent
    pending = 1,    // changed here, waits for the commit
    synced = 2,     // equals what the backend holds
    unsendable = 3, // waits to be sent, but the row has no cloud key yet
};
// None for a stored number outside 0...3.
std::optional<EventSortOrderSync> eventSortOrderSync(qint64 raw);

// The key of an occurrence's state row: the event identifier and the start in whole seconds
// since 2001 (rounded down), when the row has a start.
struct EventStateKey {
    QString identifier;
    std::optional<std::int64_t> startSecond;
    bool operator==(const EventStateKey&) const = default;
};
inline size_t qHash(const EventStateKey& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.identifier, key.startSecond.value_or(INT64_MIN), key.startSecond.has_value());
}

namespace EventStateOccurrence {

// A stored row as a candidate for one occurrence.
struct Candidate {
    std::optional<Date> start;
    bool isFirstDay = false;
};

// The position of the candidate that an occurrence starting at `start` owns, or none.
std::optional<size_t> pick(const std::vector<Candidate>& candidates, std::optional<Date> start, bool wantsFirstDay);

struct DuplicateGroup {
    size_t keeper = 0;
    std::vector<size_t> others;
};
// For every key shared by two or more positions (rows without a key never group), in order of
// first appearance: the keeper (completed first, then the lower order, then the earlier
// position) and the other positions in order.
std::vector<DuplicateGroup> duplicateGroups(const std::vector<std::optional<EventStateKey>>& keys,
                                            const std::vector<bool>& completed, const std::vector<qint32>& sortOrders);

// Days from the start's day to the later date's day, counted noon to noon with the later
// date shifted 12 hours into its day; none without a start, when `later` is not after it, or
// when the count is below 1.
std::optional<int> dayOffset(Date later, std::optional<Date> start, const Calendar& calendar);

} // namespace EventStateOccurrence

// Whole seconds since 2001, rounded down.
std::int64_t wholeSecondsSince2001(Date date);

// The Gregorian calendar in UTC that event-state keys use.
const Calendar& utcCalendar();
// The start of the UTC day of `date`.
Date utcStartOfDay(Date date);
// The UTC midnight after `utcMidnight`.
Date nextUTCDay(Date utcMidnight);

// "<identifier>::yyyy-MM-dd" (the UTC date of `day`); with an offset n:
// "tev.day<n>::<plain key>::tev.day<n>".
QString eventStateKey(const QString& identifier, Date day, std::optional<int> dayOffset = std::nullopt);

} // namespace tev
