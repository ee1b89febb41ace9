#include "TevMac/Store/TodoRepeatLayDown.h"

#include <QHash>
#include <algorithm>

namespace tev {
namespace TodoRepeatLayDown {

Row Row::of(const CDTodo& row)
{
    const auto id = row.id();
    return Row{id ? id->uuidString() : QString(), row.repeatSeries(), row.sortOrder()};
}

bool Row::precedes(const Row& other) const
{
    if (sortOrder != other.sortOrder)
        return sortOrder < other.sortOrder;
    return id < other.id;
}

Sides sides(const Arrival& arrival, const std::vector<Row>& dayRows, const std::vector<Row>& seriesRows,
            const QSet<Uuid>& present)
{
    Sides result;
    if (!arrival.carrierDay)
        return result;
    std::vector<Row> carrierRows = *arrival.carrierDay;
    std::stable_sort(carrierRows.begin(), carrierRows.end(), [](const Row& a, const Row& b) { return a.precedes(b); });
    QHash<Uuid, Row> twins;
    for (const Row& row : carrierRows)
        if (row.series && !twins.contains(*row.series))
            twins.insert(*row.series, row);
    std::vector<bool> flags;
    flags.reserve(carrierRows.size());
    for (const Row& row : carrierRows)
        flags.push_back(row.series && present.contains(*row.series));
    const bool anyFalse = std::find(flags.begin(), flags.end(), false) != flags.end();
    if (!carrierRows.empty() && anyFalse) {
        const auto found = std::find(carrierRows.begin(), carrierRows.end(), arrival.carrier);
        if (found != carrierRows.end()) {
            const auto edge = TodoRepeatPlacement::edge(std::int64_t(found - carrierRows.begin()), flags);
            std::vector<Row> unanchored;
            for (const Row& row : dayRows)
                if (!row.series || !twins.contains(*row.series))
                    unanchored.push_back(row);
            if (edge == TodoRepeatPlacement::Edge::top)
                result.before.insert(result.before.end(), unanchored.begin(), unanchored.end());
            else if (edge == TodoRepeatPlacement::Edge::bottom)
                result.after.insert(result.after.end(), unanchored.begin(), unanchored.end());
        }
    }
    for (const Row& row : seriesRows) {
        if (!row.series || *row.series == arrival.series)
            continue;
        const auto twin = twins.find(*row.series);
        if (twin == twins.end())
            continue;
        if (twin->precedes(arrival.carrier))
            result.after.push_back(row);
        else
            result.before.push_back(row);
    }
    return result;
}

TodoRepeatPlacement::Arrival placementArrival(const Arrival& arrival, const Sides& sides)
{
    TodoRepeatPlacement::Arrival placed;
    placed.sourceOrder = arrival.carrier.sortOrder;
    placed.sourceId = arrival.carrier.id;
    for (const Row& row : sides.after)
        placed.after.push_back(row.sortOrder);
    for (const Row& row : sides.before)
        placed.before.push_back(row.sortOrder);
    return placed;
}

std::vector<std::int32_t> ordersForArrivals(const std::vector<Arrival>& arrivals, const std::vector<Row>& dayRows,
                                            const std::vector<std::int32_t>& eventOrders)
{
    if (arrivals.empty())
        return {};
    TodoRepeatPlacement::Day day;
    for (const Row& row : dayRows)
        day.taken.push_back(row.sortOrder);
    day.taken.insert(day.taken.end(), eventOrders.begin(), eventOrders.end());
    std::vector<Row> seriesRows;
    QSet<Uuid> present;
    for (const Row& row : dayRows) {
        if (row.series) {
            seriesRows.push_back(row);
            present.insert(*row.series);
        }
    }
    for (const Arrival& arrival : arrivals)
        present.insert(arrival.series);
    std::vector<TodoRepeatPlacement::Arrival> placed;
    for (const Arrival& arrival : arrivals)
        placed.push_back(placementArrival(arrival, sides(arrival, dayRows, seriesRows, present)));
    return TodoRepeatPlacement::place(placed, day);
}

} // namespace TodoRepeatLayDown

bool rowPrecedes(const CDTodo& a, const CDTodo& b)
{
    return TodoRepeatLayDown::Row::of(a).precedes(TodoRepeatLayDown::Row::of(b));
}

} // namespace tev
