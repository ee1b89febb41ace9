#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Store/CoreDataModels.h"
#include "TevMac/Store/EventStateOccurrence.h"

#include <QSet>
#include <QString>
#include <cstdint>
#include <vector>

namespace tev {

// Timed, with an identifier, and an order nobody has set (local, or a value naming no state).
bool isLocalOrderTimedEvent(const CDEventState& state);

// Moving the events nobody ordered below a day's routine (its untouched copies and the
// occurrences being laid down), slotted among the open timed events below it by start.
namespace EventRowsBelowTheRoutine {

struct Event {
    Date start;
    QString id;
    std::int32_t place = 0;
    bool moves = false;
    bool isOpenTimed = false;

    static Event of(const CDEventState& state, const QSet<Uuid>& held);
    bool operator==(const Event&) const = default;
};

// Later start first, then greater id.
bool candidatePrecedes(const Event& a, const Event& b);
std::vector<std::int32_t> places(const std::vector<Event>& events, const std::vector<std::int32_t>& routine,
                                 const std::vector<std::int32_t>& taken);

} // namespace EventRowsBelowTheRoutine

// The events that stood above a series' row on its latest earlier day stay above the routine.
namespace EventHeldBeforeTheRoutine {

struct Row {
    Uuid rowId;
    QString identifier;
    std::int32_t place = 0;
    Date start;
    double timeOfDay = 0;
    bool isTimed = false;
    bool placedByNobody = false;

    static std::optional<Row> of(const CDEventState& state, Date dayStart);
    bool operator==(const Row&) const = default;
};

struct Carrier {
    std::int32_t place = 0;
    QString todoId;
    std::vector<Row> events;
    bool operator==(const Carrier&) const = default;
};

QSet<Uuid> heldIds(const std::vector<Row>& rows, const std::vector<Carrier>& carriers);

} // namespace EventHeldBeforeTheRoutine

} // namespace tev
