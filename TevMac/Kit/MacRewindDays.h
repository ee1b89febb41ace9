#pragma once

#include "Platform/Foundation/Date.h"

#include <vector>

namespace tev {

// Whether a wheel of days is turning.
enum class MacRewindWheelPhase { resting, turning };

// A wheel's ordered list of consecutive day starts, earliest first. Two lists are the same
// when they hold as many days from the same first day.
struct MacRewindDays {
    std::vector<Date> dates;

    static const MacRewindDays& empty()
    {
        static const MacRewindDays none;
        return none;
    }
    bool operator==(const MacRewindDays& other) const
    {
        if (dates.size() != other.dates.size())
            return false;
        return dates.empty() || dates.front() == other.dates.front();
    }
};

} // namespace tev
