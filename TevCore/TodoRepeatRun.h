#pragma once

#include "TevCore/TodoRepeatDay.h"

namespace tev {

// The run of a repeating to-do: completed scheduled days in a row, counted back from a day.
// The count itself is TodoRepeat::countOccurrences.
namespace TodoRepeatRun {

struct Occurrence {
    TodoRepeatDay day;
    bool isCompleted = false;

    bool operator==(const Occurrence&) const = default;

    // Later day first; on one day a completed occurrence before an open one.
    static bool newestFirst(const Occurrence& a, const Occurrence& b)
    {
        if (a.day != b.day)
            return a.day > b.day;
        return a.isCompleted && !b.isCompleted;
    }
};

} // namespace TodoRepeatRun
} // namespace tev
