#include "TevMac/Theme/ThemeBackgroundView.h"

#include "TevMac/Theme/GradientBackground.h"
#include "TevMac/Theme/SolidPaperBackground.h"

namespace tev {

void ThemeBackgroundView::paint(QPainter& painter, const QRectF& rect, Qt::LayoutDirection direction) const
{
    AppTheme::Fill fill = theme.fill(colorScheme);
    if (fill.kind == AppTheme::Fill::Kind::solid)
        SolidPaperBackground { fill.color, fill.mode }.paint(painter, rect);
    else
        GradientBackground { std::move(fill.gradientSpec) }.paint(painter, rect, direction);
}

} // namespace tev
