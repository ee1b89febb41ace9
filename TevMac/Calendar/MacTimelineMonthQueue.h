#pragma once

#include "Platform/Foundation/Date.h"

#include <functional>
#include <optional>
#include <vector>

namespace tev {

// The months the timeline store reads next: `wanted` from its end (the newest wish first, at
// most six kept), then, while the wheel rests, the prefetch `ring` from its front.
struct MacTimelineMonthQueue {
    std::vector<Date> wanted;
    std::vector<Date> ring;

    struct Next {
        Date month;
        bool fromRing = false;
    };
    // Removes and returns the next month that `settled` does not skip; removes the skipped ones.
    std::optional<Next> next(bool includingRing, const std::function<bool(Date)>& settled);
    // Moves the month to the end of `wanted`.
    void want(Date month);
    // Keeps the six newest wishes.
    void trim();

    bool operator==(const MacTimelineMonthQueue&) const = default;
};

} // namespace tev
