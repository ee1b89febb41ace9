#pragma once

#include "TevMac/Theme/GradientSpec.h"

#include <QBrush>
#include <QRectF>
#include <Qt>

class QPainter;

namespace tev {

// A library gradient painted over an area: linear between the gradient's unit points, or
// radial around its centre out to a fixed radius.
struct GradientBackground {
    // The radius, in points, at which a radial gradient reaches its last colour.
    static constexpr double radialEndRadius = 820;

    GradientSpec gradientSpec;

    // The brush for `rect`; leading and trailing follow the layout direction.
    QBrush brush(const QRectF& rect, Qt::LayoutDirection direction = Qt::LeftToRight) const;
    void paint(QPainter& painter, const QRectF& rect, Qt::LayoutDirection direction = Qt::LeftToRight) const;
};

} // namespace tev
