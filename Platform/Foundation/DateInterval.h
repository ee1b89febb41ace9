#pragma once

#include "Platform/Foundation/Date.h"

namespace tev {

// A closed span of time [start, start + duration].
struct DateInterval {
    Date start;
    double duration = 0;

    Date end() const { return start.addingSeconds(duration); }
    // Both ends count, as the platform's date intervals do.
    bool contains(Date date) const { return start <= date && date <= end(); }
    bool operator==(const DateInterval&) const = default;
};

} // namespace tev
