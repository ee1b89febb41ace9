#pragma once

#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>

namespace tev {

// The width rule of a page with a companion column beside its list.
namespace MacPageLayoutRule {

enum class Proportion { inspector, halves, fixedInspector };

struct Columns {
    double list = 0;
    double companion = 0;
    bool operator==(const Columns&) const = default;
};

// None when the companion column does not show: not asked for, a width that is not finite,
// or too narrow (926 points; 946 for fixedInspector).
std::optional<Columns> columns(bool showsCompanion, Proportion proportion, double width);

// Where a page's columns go in a width W: the block of columns (at most 1400 wide) begins
// half of the excess beyond 1400 from the leading edge.
struct Frames {
    std::optional<Columns> columns; // none: collapsed, the list takes the row
    bool companionFits = false;
    double gap = 0;
    QRectF list;
    QRectF companion; // empty when collapsed
};
Frames frames(bool showsCompanion, Proportion proportion, const QRectF& bounds);

constexpr double maxRowWidth = 1400;
constexpr double companionTrailingRoom = 36;

} // namespace MacPageLayoutRule

// The page slot: content centred in a slot at most 1400 wide, a list sharing the head's
// leading edge. Pure geometry, used by the slot layouts.
namespace MacPageSlotPlacement {

// How much the slot moves its content in from the leading edge at width W.
double inset(double width);
// The size for a proposal: the proposal passes through when the width is absent or not
// finite; else the proposed width and the content's height at W − inset.
QSizeF sizeThatFits(std::optional<double> proposedWidth, std::optional<double> proposedHeight,
                    const std::function<QSizeF(std::optional<double> width, std::optional<double> height)>& content);
// Where the content goes in `bounds`.
QRectF place(const QRectF& bounds);

} // namespace MacPageSlotPlacement

} // namespace tev
