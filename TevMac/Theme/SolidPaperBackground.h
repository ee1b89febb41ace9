#pragma once

#include "TevMac/Theme/SurfaceMode.h"
#include "TevMac/Theme/ThemeRGBA.h"

#include <QGradientStops>
#include <QRectF>

class QPainter;

namespace tev {

// A paper colour with a soft vertical sheen over it.
struct SolidPaperBackground {
    ThemeRGBA color;
    SurfaceMode mode = SurfaceMode::light;

    // The sheen for the mode, from top (0) to bottom (1).
    static QGradientStops sheenStops(SurfaceMode mode);

    void paint(QPainter& painter, const QRectF& rect) const;
};

} // namespace tev
