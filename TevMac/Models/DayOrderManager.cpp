#include "TevMac/Models/DayOrderManager.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace tev {

std::vector<DayItem> DayOrderManager::applyingOrdinals(const std::vector<DayItem>& items,
                                                       const std::vector<std::int64_t>& ordinals)
{
    const std::size_t count = std::min(items.size(), ordinals.size());
    std::vector<DayItem> result;
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const DayItem::Event* event = items[i].asEvent();
        if (event && ordinals[i] > 0)
            result.push_back(DayItem::event(event->event, ordinals[i]));
        else
            result.push_back(items[i]);
    }
    return result;
}

std::vector<DayItem> DayOrderManager::disambiguated(const std::vector<DayItem>& items)
{
    QStringList keys;
    keys.reserve(qsizetype(items.size()));
    for (const DayItem& item : items)
        keys.append(item.id());
    const std::vector<std::int64_t> ordinals = occurrenceOrdinals(keys);
    if (std::none_of(ordinals.begin(), ordinals.end(), [](std::int64_t o) { return o > 0; }))
        return items;
    return applyingOrdinals(items, ordinals);
}

QHash<QString, std::int32_t> DayOrderManager::renumberedSortOrders(const QStringList& keys,
                                                                   const QHash<QString, std::int32_t>& current,
                                                                   const QSet<QString>& eventKeys)
{
    std::vector<std::int32_t> values;
    bool missing = false;
    for (const QString& key : keys) {
        const auto it = current.constFind(key);
        if (it == current.constEnd())
            missing = true;
        else
            values.push_back(*it);
    }
    std::sort(values.begin(), values.end());
    if (missing || std::adjacent_find(values.begin(), values.end()) != values.end())
        return anchoredSortOrders(keys, current, eventKeys);

    QHash<QString, std::int32_t> reuse;
    for (qsizetype i = 0; i < keys.size(); ++i)
        reuse.insert(keys[i], values[std::size_t(i)]);
    if (eventKeys.isEmpty())
        return reuse;
    const QHash<QString, std::int32_t> anchored = anchoredSortOrders(keys, current, eventKeys);
    if (changedOrderCount(anchored, keys, eventKeys, current) < changedOrderCount(reuse, keys, eventKeys, current))
        return anchored;
    return reuse;
}

QHash<QString, std::int32_t> DayOrderManager::anchoredSortOrders(const QStringList& keys,
                                                                 const QHash<QString, std::int32_t>& current,
                                                                 const QSet<QString>& eventKeys)
{
    const std::int64_t n = keys.size();
    QHash<QString, std::int32_t> result;
    if (n == 0)
        return result;

    std::vector<std::optional<std::int64_t>> value(static_cast<std::size_t>(n));
    std::vector<bool> isEvent(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        const auto it = current.constFind(keys[i]);
        if (it != current.constEnd())
            value[std::size_t(i)] = *it;
        isEvent[std::size_t(i)] = eventKeys.contains(keys[i]);
    }

    // The positions in the order of their stored values.
    std::vector<std::int64_t> byValue(static_cast<std::size_t>(n));
    std::iota(byValue.begin(), byValue.end(), 0);
    std::sort(byValue.begin(), byValue.end(), [&](std::int64_t a, std::int64_t b) {
        const std::int64_t va = value[std::size_t(a)].value_or(std::numeric_limits<std::int64_t>::max());
        const std::int64_t vb = value[std::size_t(b)].value_or(std::numeric_limits<std::int64_t>::max());
        if (va != vb)
            return va < vb;
        if (isEvent[std::size_t(a)] != isEvent[std::size_t(b)])
            return !isEvent[std::size_t(a)];
        return a < b;
    });
    std::vector<std::int64_t> positions(static_cast<std::size_t>(n));
    std::iota(positions.begin(), positions.end(), 0);
    const std::set<std::int64_t> kept = keptPositions(byValue, positions);

    // Heaviest chain of candidates whose stored values leave room for the entries between.
    std::vector<std::int64_t> candidates;
    for (std::int64_t i = 0; i < n; ++i)
        if (value[std::size_t(i)])
            candidates.push_back(i);
    const std::int64_t heavy = (n + 1) * (n + 1);
    const std::size_t m = candidates.size();
    std::vector<std::int64_t> best(m, 0);
    std::vector<std::int64_t> predecessor(m, -1);
    std::int64_t end = -1;
    for (std::size_t c = 0; c < m; ++c) {
        const std::int64_t k = candidates[c];
        const std::int64_t weight = isEvent[std::size_t(k)] ? 1 : (kept.contains(k) ? heavy : n + 1);
        const std::int64_t slackK = *value[std::size_t(k)] - k;
        std::int64_t bestBefore = 0;
        for (std::size_t d = 0; d < c; ++d) {
            const std::int64_t j = candidates[d];
            if (slackK >= *value[std::size_t(j)] - j && best[d] > bestBefore) {
                bestBefore = best[d];
                predecessor[c] = std::int64_t(d);
            }
        }
        best[c] = weight + bestBefore;
        if (end < 0 || best[c] > best[std::size_t(end)])
            end = std::int64_t(c);
    }

    std::vector<std::int64_t> anchors; // positions, ascending
    for (std::int64_t c = end; c >= 0; c = predecessor[std::size_t(c)])
        anchors.push_back(candidates[std::size_t(c)]);
    std::reverse(anchors.begin(), anchors.end());

    auto clamp = [](std::int64_t v) {
        return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
    };
    if (anchors.empty()) {
        for (std::int64_t i = 0; i < n; ++i)
            result.insert(keys[i], clamp(i));
        return result;
    }
    const std::int64_t firstPosition = anchors.front();
    const std::int64_t firstValue = *value[std::size_t(firstPosition)];
    std::int64_t lastPosition = firstPosition;
    std::int64_t lastValue = firstValue;
    std::size_t nextAnchor = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        std::int64_t v;
        if (nextAnchor < anchors.size() && anchors[nextAnchor] == i) {
            v = *value[std::size_t(i)];
            lastPosition = i;
            lastValue = v;
            ++nextAnchor;
        } else if (i < firstPosition) {
            v = firstValue - (firstPosition - i);
        } else {
            v = lastValue + (i - lastPosition);
        }
        result.insert(keys[i], clamp(v));
    }
    return result;
}

std::int64_t DayOrderManager::changedOrderCount(const QHash<QString, std::int32_t>& result, const QStringList& keys,
                                                const QSet<QString>& eventKeys,
                                                const QHash<QString, std::int32_t>& current)
{
    std::int64_t changed = 0;
    for (const QString& key : keys) {
        if (eventKeys.contains(key))
            continue;
        const auto now = result.constFind(key);
        const auto before = current.constFind(key);
        const bool hasNow = now != result.constEnd();
        const bool hasBefore = before != current.constEnd();
        if (hasNow != hasBefore || (hasNow && *now != *before))
            ++changed;
    }
    return changed;
}

std::set<std::int64_t> DayOrderManager::keptPositions(const std::vector<std::int64_t>& a,
                                                      const std::vector<std::int64_t>& b)
{
    const std::size_t rows = a.size() + 1;
    const std::size_t columns = b.size() + 1;
    std::vector<std::int32_t> table(rows * columns, 0);
    auto at = [&](std::size_t i, std::size_t j) -> std::int32_t& { return table[i * columns + j]; };
    for (std::size_t i = a.size(); i-- > 0;)
        for (std::size_t j = b.size(); j-- > 0;)
            at(i, j) = a[i] == b[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));

    std::set<std::int64_t> result;
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] == b[j]) {
            result.insert(a[i]);
            ++i;
            ++j;
        } else if (at(i + 1, j) < at(i, j + 1)) {
            ++j;
        } else {
            ++i;
        }
    }
    return result;
}

} // namespace tev
