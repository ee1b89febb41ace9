#include "TevMac/Calendar/MacMonthDayListRules.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tev::MacMonthDayListRules {

namespace {
std::optional<size_t> indexOf(const std::optional<MacPlanOccurrence>& selection, const std::vector<MacPlanOccurrence>& rows)
{
    if (!selection)
        return std::nullopt;
    const auto it = std::find(rows.begin(), rows.end(), *selection);
    if (it == rows.end())
        return std::nullopt;
    return size_t(it - rows.begin());
}
} // namespace

std::optional<MacPlanOccurrence> moveSelection(const std::optional<MacPlanOccurrence>& selection,
                                               const std::vector<MacPlanOccurrence>& rows, int step)
{
    if (rows.empty())
        return std::nullopt;
    const std::optional<size_t> i = indexOf(selection, rows);
    if (!i)
        return rows.front();
    const long j = long(*i) + step;
    if (j < 0 || j >= long(rows.size()))
        return rows[*i];
    return rows[size_t(j)];
}

std::optional<MacPlanOccurrence> selectEdge(const std::vector<MacPlanOccurrence>& rows, bool last)
{
    if (rows.empty())
        return std::nullopt;
    return last ? rows.back() : rows.front();
}

std::optional<MacPlanOccurrence> reconcileSelection(const std::optional<MacPlanOccurrence>& selection,
                                                    const std::vector<MacPlanOccurrence>& before,
                                                    const std::vector<MacPlanOccurrence>& after)
{
    if (!selection)
        return std::nullopt;
    if (std::find(after.begin(), after.end(), *selection) != after.end())
        return selection;
    const std::optional<MacPlanOccurrence> neighbour = MacPlanOccurrence::neighbour(*selection, before);
    if (neighbour && std::find(after.begin(), after.end(), *neighbour) != after.end())
        return neighbour;
    if (after.empty())
        return std::nullopt;
    return after.front();
}

double lineHeight(const QFont& font)
{
    const QFontMetricsF metrics(font);
    return std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
}

std::vector<double> estimatedRowHeights(const std::vector<bool>& isEvent, double titleLine, double metaLine)
{
    const double todo = std::max(titleLine, 18.0) + 10;
    const double event = std::max(titleLine + 1 + metaLine, 18.0) + 8;
    std::vector<double> out;
    out.reserve(isEvent.size());
    for (bool flag : isEvent)
        out.push_back(flag ? event : todo);
    return out;
}

std::vector<double> estimatedRowHeights(const std::vector<bool>& isEvent, const QFont& titleFont, const QFont& metaFont)
{
    return estimatedRowHeights(isEvent, lineHeight(titleFont), lineHeight(metaFont));
}

double contentHeight(const std::vector<double>& heights)
{
    if (heights.empty())
        return 0;
    return std::accumulate(heights.begin(), heights.end(), 0.0) + rowSpacing * double(heights.size() - 1);
}

double viewportCap(const std::vector<double>& heights, double limit)
{
    if (heights.empty() || contentHeight(heights) <= limit)
        return limit;
    double top = 0;
    std::optional<double> lastMiddle;
    for (double height : heights) {
        const double middle = top + height / 2;
        if (middle > limit)
            break;
        lastMiddle = middle;
        top += height + rowSpacing;
    }
    if (!lastMiddle)
        return limit;
    return std::round(*lastMiddle);
}

MacScrollEdgeFade edgeFade(double visibleTop, double visibleBottom, double contentHeight)
{
    return MacScrollEdgeFade::of(visibleTop, contentHeight - visibleBottom, largestFade);
}

} // namespace tev::MacMonthDayListRules
