#pragma once

#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "TevMac/Theme/ThemeRGBA.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>
#include <optional>

class QPainter;

namespace tev {

// Drawing helpers shared by the kit's widgets. Corners the design calls continuous are
// drawn circular; colours are converted to sRGB and clamped as they are drawn.

QColor macColor(const ThemeRGBA& color);

// A rounded rectangle; a radius above half the shorter side gives a capsule.
QPainterPath macRoundedRect(const QRectF& rect, double radius);
QPainterPath macCapsule(const QRectF& rect);
// Top corners of one radius, bottom corners of another.
QPainterPath macUnevenRoundedRect(const QRectF& rect, double topRadius, double bottomRadius);

// A shape the kit outlines and fills: a rounded rectangle of `radius`, or a capsule.
struct MacShape {
    std::optional<double> radius; // none: capsule
    QPainterPath path(const QRectF& rect) const;
    // The same shape inset by `amount` on every side.
    QPainterPath inset(const QRectF& rect, double amount) const;
};

// The keyboard halo's shape: `rect` inset by `insetAmount`, radius `cornerRadius` −
// `insetAmount` (not below 0); a capsule when the shorter side is at most twice the radius.
QPainterPath macHaloShape(const QRectF& rect, double cornerRadius, double insetAmount);
bool macHaloShapeIsCapsule(const QRectF& rect, double cornerRadius, double insetAmount);

// Whether a contrast edge draws: shown, and button shapes or increased contrast on.
bool macContrastEdgeDraws(bool isShown, bool showsButtonShapes, bool increasedContrast);
// Strokes the one-point edge inside `shape` in meta ink when it draws for `widget`.
void macPaintContrastEdge(QPainter& painter, const QWidget* widget, const QRectF& rect, const MacShape& shape,
                          bool isShown = true);

// A soft drop shadow of `path`'s silhouette, blurred by `radius` and moved down by `y`.
// Blurred silhouettes are cached by size, shape and colour.
void macPaintShadow(QPainter& painter, const QPainterPath& path, const QColor& color, double radius, double y);
// The kit's ink shadow (MacInkShadow) under `path`.
void macPaintInkShadow(QPainter& painter, const ThemeEnvironmentValues& env, const QPainterPath& path,
                       double opacity, double radius, double y);

// The raised paper plate of a chosen thing; none radius draws a capsule.
void macPaintChosenPaper(QPainter& painter, const QWidget* widget, const QRectF& rect, std::optional<double> radius);
// A rounded ink surface with its optional floor shadow (drawn below `rect`).
void macPaintInkSurface(QPainter& painter, const QWidget* widget, const QRectF& rect, double radius, bool showsShadow);

// The mark behind a search match in a result or in shown words: the theme's surface ink, else
// sRGB 31, 35, 72 (light) or 255, 240, 240 (dark), at 0.2, or 0.32 with increased contrast.
QColor macSearchMatchTint(const ThemeEnvironmentValues& environment);

// The colour of `style` as `widget` sees its environment.
template <class Style>
QColor macResolve(const QWidget* widget, const Style& style)
{
    return macColor(style.resolve(ThemeEnvironmentValues::of(widget)));
}

} // namespace tev
