#include "TevCore/TodoRepeatPlacement.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <unordered_set>

namespace tev::TodoRepeatPlacement {

namespace {

constexpr std::int64_t MIN = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t MAX = std::numeric_limits<std::int32_t>::max();

// Canonically equivalent ids compare equal; otherwise code-point order of the NFC forms.
int compareIds(const QString& a, const QString& b)
{
    if (a == b)
        return 0;
    return a.normalized(QString::NormalizationForm_C).compare(b.normalized(QString::NormalizationForm_C));
}

// Nearest-first search in [lo, hi] from `start` (inside the interval), the greater value
// first on a tie. Ends as soon as both directions have left the interval.
std::optional<std::int64_t> nearestFree(std::int64_t start, std::int64_t lo, std::int64_t hi,
                                        const std::unordered_set<std::int64_t>& taken)
{
    for (std::int64_t j = 0;; ++j) {
        const std::int64_t up = start + j;
        const std::int64_t down = start - j;
        if (up > hi && down < lo)
            return std::nullopt;
        if (up <= hi && up >= lo && !taken.contains(up))
            return up;
        if (j > 0 && down >= lo && down <= hi && !taken.contains(down))
            return down;
    }
}

} // namespace

std::vector<std::int32_t> place(const std::vector<Arrival>& arrivals, const Day& day)
{
    const std::size_t n = arrivals.size();
    if (n == 0)
        return {};

    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (arrivals[a].sourceOrder != arrivals[b].sourceOrder)
            return arrivals[a].sourceOrder < arrivals[b].sourceOrder;
        return compareIds(arrivals[a].sourceId, arrivals[b].sourceId) < 0;
    });

    std::vector<std::int64_t> ideal(n), floor(n), ceiling(n);
    for (std::size_t k = 0; k < n; ++k) {
        const Arrival& a = arrivals[order[k]];
        std::int64_t value = a.wanted.value_or(a.sourceOrder);
        if (k > 0)
            value = std::max(value, ideal[k - 1] + 1);
        ideal[k] = value;
        floor[k] = a.after.empty() ? MIN - 1 : *std::max_element(a.after.begin(), a.after.end());
        ceiling[k] = a.before.empty() ? MAX + 1 : *std::min_element(a.before.begin(), a.before.end());
    }

    const std::unordered_set<std::int64_t> taken(day.taken.begin(), day.taken.end());
    std::vector<std::int64_t> chosen(n);
    bool placed = false;

    // One common shift of all ideals.
    std::int64_t lo = MIN - ideal.front();
    std::int64_t hi = MAX - ideal.back();
    for (std::size_t k = 0; k < n; ++k) {
        lo = std::max(lo, floor[k] - ideal[k] + 1);
        hi = std::min(hi, ceiling[k] - ideal[k] - 1);
    }
    if (lo <= hi) {
        const std::int64_t start = std::min(std::max(lo, std::int64_t(0)), hi);
        const std::int64_t bound = std::int64_t(n) * std::int64_t(taken.size()) + 1;
        auto fits = [&](std::int64_t d) {
            if (d < lo || d > hi)
                return false;
            for (std::size_t k = 0; k < n; ++k)
                if (taken.contains(ideal[k] + d))
                    return false;
            return true;
        };
        for (std::int64_t j = 0; j <= bound && !placed; ++j) {
            for (std::int64_t d : {start + j, start - j}) {
                if ((j == 0 && d != start) || !fits(d))
                    continue;
                for (std::size_t k = 0; k < n; ++k)
                    chosen[k] = ideal[k] + d;
                placed = true;
                break;
            }
        }
    }

    // Arrival by arrival, strictly increasing.
    if (!placed) {
        std::vector<std::int64_t> upper(n);
        std::int64_t cap = MAX + 1;
        for (std::size_t k = n; k-- > 0;) {
            const std::int64_t b = std::min(cap, ceiling[k]);
            std::int64_t u = std::min(b - 1, MAX);
            while (u > MIN && taken.contains(u))
                --u;
            upper[k] = u;
            if (floor[k] < u)
                cap = u;
        }
        std::int64_t prev = MIN - 1;
        for (std::size_t k = 0; k < n; ++k) {
            const std::int64_t kLo = std::max(std::max(prev, floor[k]) + 1, MIN);
            const std::int64_t kHi = std::min(upper[k], MAX);
            std::optional<std::int64_t> value;
            if (kLo <= kHi)
                value = nearestFree(std::clamp(ideal[k], kLo, kHi), kLo, kHi, taken);
            if (!value) {
                // The sides no longer count: stay above the previous arrival.
                const std::int64_t lo2 = std::max(prev + 1, MIN);
                if (prev + 1 > MAX)
                    value = MAX;
                else
                    value = nearestFree(std::clamp(ideal[k], lo2, MAX), lo2, MAX, taken)
                                .value_or(std::min(prev + 1, MAX));
            }
            chosen[k] = *value;
            prev = *value;
        }
    }

    std::vector<std::int32_t> result(n);
    for (std::size_t k = 0; k < n; ++k)
        result[order[k]] = static_cast<std::int32_t>(std::clamp(chosen[k], MIN, MAX));
    return result;
}

Edge edge(std::int64_t position, const std::vector<bool>& passOver, const std::optional<std::vector<bool>>& mayHoldEdge)
{
    const std::int64_t count = std::int64_t(passOver.size());
    if (position < 0 || position >= count)
        return Edge::none;
    const auto i = std::size_t(position);
    const bool allBefore = std::all_of(passOver.begin(), passOver.begin() + i, [](bool b) { return b; });
    const bool someAfterKept = std::any_of(passOver.begin() + i + 1, passOver.end(), [](bool b) { return !b; });
    if (someAfterKept)
        return allBefore ? Edge::top : Edge::none;
    if (!allBefore)
        return Edge::bottom;

    std::vector<std::size_t> listed;
    for (std::size_t p = 0; p < passOver.size(); ++p)
        if (!mayHoldEdge || (p < mayHoldEdge->size() && (*mayHoldEdge)[p]))
            listed.push_back(p);
    if (listed.empty())
        return Edge::none;
    if (listed.front() == i)
        return Edge::top;
    if (listed.back() == i)
        return Edge::bottom;
    return Edge::none;
}

} // namespace tev::TodoRepeatPlacement
