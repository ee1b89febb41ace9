#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tev {

// Sort orders for repeat occurrences laid down into a day's list, and the edge of its own day
// that a row stands at. Pure functions; every answer is found in bounded work.
namespace TodoRepeatPlacement {

struct Arrival {
    std::int32_t sourceOrder = 0;          // the order of the row the occurrence comes from
    QString sourceId;                      // that row's id; breaks ties of sourceOrder
    std::vector<std::int32_t> after;       // orders the arrival must come after
    std::vector<std::int32_t> before;      // orders the arrival must come before
    std::optional<std::int32_t> wanted;    // the order it would like; sourceOrder when absent

    bool operator==(const Arrival&) const = default;
};

enum class Edge { top, bottom, none };

struct Day {
    std::vector<std::int32_t> taken; // orders the day's rows already hold

    bool operator==(const Day&) const = default;
};

// One order per arrival, in input order. Keeps the ideals' spacing with one common shift when
// it can, else places the arrivals one by one, strictly increasing.
std::vector<std::int32_t> place(const std::vector<Arrival>& arrivals, const Day& day);

// Whether the row at `position` stands at the top or bottom edge of its list, passing over
// the rows flagged in `passOver`; `mayHoldEdge` (one flag per row) limits the rows considered
// when every other row is passed over.
Edge edge(std::int64_t position, const std::vector<bool>& passOver,
          const std::optional<std::vector<bool>>& mayHoldEdge = std::nullopt);

} // namespace TodoRepeatPlacement
} // namespace tev
