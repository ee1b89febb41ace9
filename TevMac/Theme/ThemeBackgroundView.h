#pragma once

#include "TevMac/Theme/AppTheme.h"

#include <QRectF>
#include <Qt>

class QPainter;

namespace tev {

// The surface a theme paints behind a window's content for a colour scheme.
struct ThemeBackgroundView {
    AppTheme theme;
    ColorScheme colorScheme = ColorScheme::light;

    void paint(QPainter& painter, const QRectF& rect, Qt::LayoutDirection direction = Qt::LeftToRight) const;
};

} // namespace tev
