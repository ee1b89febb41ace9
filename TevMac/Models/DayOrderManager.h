#pragma once

#include "TevMac/Models/DayItem.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <set>
#include <vector>

namespace tev {

// The pure arithmetic of a day's order: numbering repeated item keys, and new sort orders
// after a move that change as few stored to-do orders as possible.
class DayOrderManager {
public:
    // Pairs items with ordinals position by position (as long as the shorter list); an event
    // whose ordinal is above 0 takes it, everything else stays as it was.
    static std::vector<DayItem> applyingOrdinals(const std::vector<DayItem>& items,
                                                 const std::vector<std::int64_t>& ordinals);
    // The same items with repeated event keys numbered "#1", "#2", … in list order.
    static std::vector<DayItem> disambiguated(const std::vector<DayItem>& items);

    // New orders for `keys` in their new order: the stored values redistributed when that is
    // possible and changes no more to-dos than anchoring would, else the anchored renumbering.
    static QHash<QString, std::int32_t> renumberedSortOrders(const QStringList& keys,
                                                             const QHash<QString, std::int32_t>& current,
                                                             const QSet<QString>& eventKeys);
    // Keeps the heaviest chain of stored values (to-dos already in order first, then other
    // to-dos, then events) and numbers the rest around it.
    static QHash<QString, std::int32_t> anchoredSortOrders(const QStringList& keys,
                                                           const QHash<QString, std::int32_t>& current,
                                                           const QSet<QString>& eventKeys);
    // How many to-do keys `result` gives a value other than their stored one.
    static std::int64_t changedOrderCount(const QHash<QString, std::int32_t>& result, const QStringList& keys,
                                          const QSet<QString>& eventKeys,
                                          const QHash<QString, std::int32_t>& current);
    // The elements of a longest common subsequence of `a` and `b`.
    static std::set<std::int64_t> keptPositions(const std::vector<std::int64_t>& a,
                                                const std::vector<std::int64_t>& b);
};

} // namespace tev
