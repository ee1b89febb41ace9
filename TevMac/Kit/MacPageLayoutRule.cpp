#include "TevMac/Kit/MacPageLayoutRule.h"

#include <algorithm>
#include <cmath>

namespace tev {

namespace MacPageLayoutRule {

std::optional<Columns> columns(bool showsCompanion, Proportion proportion, double w)
{
    if (!showsCompanion || !std::isfinite(w) || w < 926)
        return std::nullopt;
    switch (proportion) {
    case Proportion::fixedInspector: {
        double c = w - 946;
        if (c < 0)
            return std::nullopt;
        const double b = std::min(c, 158.0);
        double list = 602 + b;
        c -= b;
        list += std::min(c, 860 - list);
        return Columns { list, 300 };
    }
    case Proportion::halves: {
        const double half = std::max(0.0, (std::min(w, maxRowWidth) - 108 - 8) / 2);
        return Columns { half + 72, half };
    }
    case Proportion::inspector: {
        double c = w - 926;
        const double a = std::min(c, 20.0);
        double companion = 280 + a;
        c -= a;
        const double b = std::min(c, 158.0);
        double list = 602 + b;
        c -= b;
        const double g = std::min(c, 340 - companion);
        companion += g;
        c -= g;
        const double h = std::min(c, 860 - list);
        list += h;
        c -= h;
        companion += std::min(c, 464 - companion);
        return Columns { list, companion };
    }
    }
    return std::nullopt;
}

Frames frames(bool showsCompanion, Proportion proportion, const QRectF& bounds)
{
    Frames f;
    const double w = bounds.width();
    f.columns = columns(showsCompanion, proportion, w);
    f.companionFits = columns(true, proportion, w).has_value();
    const QRectF slot = MacPageSlotPlacement::place(bounds);
    const QRectF row(slot.left(), slot.top(), std::min(slot.width(), maxRowWidth), slot.height());
    if (!f.columns) {
        f.list = row;
        return f;
    }
    f.gap = std::max(8.0, std::min(w, maxRowWidth) - f.columns->list - f.columns->companion - companionTrailingRoom);
    f.list = QRectF(row.left(), row.top(), f.columns->list, row.height());
    f.companion = QRectF(f.list.right() + f.gap, row.top(), f.columns->companion, row.height());
    return f;
}

} // namespace MacPageLayoutRule

namespace MacPageSlotPlacement {

double inset(double width)
{
    if (!std::isfinite(width))
        return 0;
    return std::max(0.0, (width - MacPageLayoutRule::maxRowWidth) / 2);
}

QSizeF sizeThatFits(std::optional<double> proposedWidth, std::optional<double> proposedHeight,
                    const std::function<QSizeF(std::optional<double>, std::optional<double>)>& content)
{
    if (!proposedWidth || !std::isfinite(*proposedWidth))
        return content(proposedWidth, proposedHeight);
    const double w = *proposedWidth;
    const QSizeF inner = content(w - inset(w), proposedHeight);
    return QSizeF(w, inner.height());
}

QRectF place(const QRectF& bounds)
{
    const double offset = inset(bounds.width());
    return QRectF(bounds.left() + offset, bounds.top(), bounds.width() - offset, bounds.height());
}

} // namespace MacPageSlotPlacement

} // namespace tev
