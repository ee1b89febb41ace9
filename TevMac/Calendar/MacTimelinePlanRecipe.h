#pragma once

#include "Platform/Foundation/Calendar.h"
#include "TevMac/Calendar/MacTimelineStateIndex.h"
#include "TevMac/Store/CalendarEventValues.h"

#include <QHash>
#include <QSet>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tev {

// Places one day's calendar events in the day's order with their completion, from copies of
// the stored event states, as the day list's preparation would, without writing anything.
namespace MacTimelinePlanRecipe {

// The working copy of one event state during a placement.
struct Slot {
    std::optional<std::int64_t> ordinal;
    std::optional<QString> identifier;
    std::optional<QString> external;
    Date eventDate;
    std::optional<Date> start;
    std::int64_t order = 0;
    std::optional<Date> completedAt;
    bool needsSync = false;
    EventSortOrderSync sync = EventSortOrderSync::local;
    bool removed = false;

    static Slot of(const MacTimelineStateRow& row);
};

struct Placed {
    std::int64_t order = 0;
    std::optional<Date> completedAt;
    bool operator==(const Placed&) const = default;
};

using Seeds = std::map<MacTimelineSeedDay, std::vector<MacTimelineStateRow>>;

// One Placed per event, in the order of `events`.
std::vector<Placed> place(const std::vector<CalendarEventSnapshot>& events, const std::vector<MacTimelineStateRow>& rows,
                          const Seeds& seeds, const std::vector<std::int64_t>& todoOrders, Date day,
                          const Calendar& calendar);

// The next free position of the day; the counter starts absent and lives for one placement.
std::int64_t nextOrder(Date day, const std::vector<Slot>& slotList, const std::vector<std::int64_t>& todoOrders,
                       const Calendar& calendar, std::optional<std::int64_t>& counter);
// The slot of a seed row claimed for the event, or none.
std::optional<size_t> claimSeed(const CalendarEventSnapshot& event, const QString& externalId, const Seeds& seeds,
                                QSet<std::int64_t>& used, QHash<std::int64_t, size_t>& slotByOrdinal,
                                std::vector<Slot>& slotList, Date day, const Calendar& calendar);
std::optional<MacTimelineStateRow> pickSeedRow(const std::vector<MacTimelineStateRow>& candidates,
                                               const QString& externalId, Date day, Date start,
                                               const Calendar& calendar);
// A stored state whose event was given a new identifier: among the first `count` slotList.
std::optional<size_t> orphanSlot(const QString& external, Date start, const std::vector<Slot>& slotList, size_t count,
                                 const QSet<QString>& eventIdentifiers);
Placed placed(const CalendarEventSnapshot& event, const QHash<EventStateKey, size_t>& slotByKey,
              const std::vector<Slot>& slotList);
// Start, then identifier.
bool eventPrecedes(size_t a, size_t b, const std::vector<CalendarEventSnapshot>& events);

} // namespace MacTimelinePlanRecipe

} // namespace tev
