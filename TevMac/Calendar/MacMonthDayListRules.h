#pragma once

#include "TevMac/Day/MacPlanOccurrence.h"
#include "TevMac/Kit/MacScrollEdgeFade.h"

#include <QFont>
#include <optional>
#include <vector>

namespace tev {

// The month day list's selection walk and its viewport, free of widgets. Sizes in points.
namespace MacMonthDayListRules {

inline constexpr double heightLimit = 460;
inline constexpr double rowSpacing = 2;
inline constexpr double largestFade = 14;

// The selection after Up (-1) or Down (+1): the first row when nothing listed is selected, else
// the next row that way, staying put at an end. None for no rows (the key is not taken).
std::optional<MacPlanOccurrence> moveSelection(const std::optional<MacPlanOccurrence>& selection,
                                               const std::vector<MacPlanOccurrence>& rows, int step);
// Home and End; none for no rows.
std::optional<MacPlanOccurrence> selectEdge(const std::vector<MacPlanOccurrence>& rows, bool last);
// The selection once the rows changed from `before` to `after`: kept while listed, else its old
// neighbour when still listed, else the first row.
std::optional<MacPlanOccurrence> reconcileSelection(const std::optional<MacPlanOccurrence>& selection,
                                                    const std::vector<MacPlanOccurrence>& before,
                                                    const std::vector<MacPlanOccurrence>& after);

// A font's line height: ascender − descender + leading, rounded up.
double lineHeight(const QFont& font);
// Row heights before the rows are laid out, from the title font and the second line's font.
std::vector<double> estimatedRowHeights(const std::vector<bool>& isEvent, const QFont& titleFont, const QFont& metaFont);
std::vector<double> estimatedRowHeights(const std::vector<bool>& isEvent, double titleLine, double metaLine);
// The height of the rows' area: the limit while the rows fit under it, else the middle of the
// last row whose middle is within it.
double viewportCap(const std::vector<double>& heights, double limit = heightLimit);
// The rows and the spaces between them.
double contentHeight(const std::vector<double>& heights);
// The fades of a scroll area showing `visibleTop`…`visibleBottom` of `contentHeight`.
MacScrollEdgeFade edgeFade(double visibleTop, double visibleBottom, double contentHeight);

} // namespace MacMonthDayListRules

} // namespace tev
