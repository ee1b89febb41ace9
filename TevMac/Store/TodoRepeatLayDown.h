#pragma once

#include "Platform/Foundation/Uuid.h"
#include "TevCore/TodoRepeatPlacement.h"
#include "TevMac/Store/CoreDataModels.h"

#include <QSet>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tev {

// Where laid-down occurrences go in their new day: each keeps the place its carrier holds
// among the series and plain to-dos of the carrier's own day.
namespace TodoRepeatLayDown {

struct Row {
    QString id; // uuidString, empty without an id
    std::optional<Uuid> series;
    std::int32_t sortOrder = 0;

    static Row of(const CDTodo& row);
    bool operator==(const Row&) const = default;
    // Lower order first, then lower id text.
    bool precedes(const Row& other) const;
};

struct Arrival {
    Uuid series;
    Row carrier;
    std::optional<std::vector<Row>> carrierDay;
};

struct Sides {
    std::vector<Row> after;
    std::vector<Row> before;
};

Sides sides(const Arrival& arrival, const std::vector<Row>& dayRows, const std::vector<Row>& seriesRows,
            const QSet<Uuid>& present);
TodoRepeatPlacement::Arrival placementArrival(const Arrival& arrival, const Sides& sides);
// One order per arrival, in their order.
std::vector<std::int32_t> ordersForArrivals(const std::vector<Arrival>& arrivals, const std::vector<Row>& dayRows,
                                            const std::vector<std::int32_t>& eventOrders);

} // namespace TodoRepeatLayDown

// The Row order of two to-do rows.
bool rowPrecedes(const CDTodo& a, const CDTodo& b);

} // namespace tev
