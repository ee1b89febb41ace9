#include "TevMac/App/CreateVisit.h"

namespace tev {

std::optional<double> CreateVisit::recordMade()
{
    if (!hasBegun)
        return std::nullopt;
    ++made;
    const double seconds = since.seconds();
    since = AnalyticsStopwatch(*m_clock);
    return seconds;
}

void CreateVisit::end(bool typed)
{
    if (!hasBegun || hasEnded)
        return;
    hasEnded = true;
    if (made != 0)
        return;
    trackCreateCancelled(kind, since.seconds(), typed);
}

} // namespace tev
