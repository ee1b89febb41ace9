#pragma once

#include "TevMac/App/AnalyticsCapture.h"

#include <optional>

namespace tev {

// Follows one creation surface from its start to its end: how long the person took to make
// the item, and "create_cancelled" when the surface closes with nothing made.
struct CreateVisit {
    CreateKind kind = CreateKind::note;
    bool hasBegun = false;
    bool hasEnded = false;
    int made = 0;
    AnalyticsStopwatch since;

    CreateVisit(CreateKind kind, bool hasBegun, const SleepClock& clock = defaultSleepClock())
        : kind(kind), hasBegun(hasBegun), since(clock), m_clock(&clock)
    {
    }

    // Seconds since the visit began (or since the last item made); none before it began.
    std::optional<double> recordMade();
    // `typed`: the person had typed something.
    void end(bool typed);

private:
    const SleepClock* m_clock;
};

} // namespace tev
