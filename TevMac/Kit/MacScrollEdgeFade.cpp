#include "TevMac/Kit/MacScrollEdgeFade.h"

#include <algorithm>
#include <cmath>

namespace tev {

MacScrollEdgeFade MacScrollEdgeFade::of(double visibleTop, double below, double largest)
{
    const auto edge = [largest](double value) {
        if (std::isnan(value) || value < 0)
            return 0.0;
        return std::round(std::min(value, largest));
    };
    return {edge(visibleTop), edge(below)};
}

} // namespace tev
