#include "TevMac/Calendar/MacTimelineMonthQueue.h"

#include <algorithm>

namespace tev {

std::optional<MacTimelineMonthQueue::Next> MacTimelineMonthQueue::next(bool includingRing,
                                                                        const std::function<bool(Date)>& settled)
{
    while (!wanted.empty()) {
        const Date month = wanted.back();
        wanted.pop_back();
        if (!settled(month))
            return Next{month, false};
    }
    if (!includingRing)
        return std::nullopt;
    while (!ring.empty()) {
        const Date month = ring.front();
        ring.erase(ring.begin());
        if (!settled(month))
            return Next{month, true};
    }
    return std::nullopt;
}

void MacTimelineMonthQueue::want(Date month)
{
    std::erase(wanted, month);
    wanted.push_back(month);
}

void MacTimelineMonthQueue::trim()
{
    if (wanted.size() > 6)
        wanted.erase(wanted.begin(), wanted.end() - 6);
}

} // namespace tev
