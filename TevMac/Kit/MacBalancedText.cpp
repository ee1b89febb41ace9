#include "TevMac/Kit/MacBalancedText.h"

#include <cmath>

namespace tev {

namespace MacBalancedText {

double balancedWidth(std::optional<double> proposed, double maxWidth, double natural,
                     const std::function<double(double)>& heightAt)
{
    const double available = proposed.value_or(maxWidth);
    const double limit = maxWidth < available ? maxWidth : available;
    if (natural <= limit)
        return natural;
    if (!(limit > 0) || !std::isfinite(limit))
        return limit;
    const double h0 = heightAt(limit);
    double lo = 0.6 * limit;
    double hi = limit;
    for (int i = 0; i < 8; ++i) {
        const double mid = (lo + hi) / 2;
        const double h = heightAt(mid);
        if (!std::isnan(h) && std::abs(h - h0) <= 0.5)
            hi = mid;
        else
            lo = mid;
    }
    return std::min(limit, std::ceil(hi));
}

} // namespace MacBalancedText

} // namespace tev
