#include "TevMac/Theme/GradientBackground.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace tev {

namespace {

QPointF place(UnitPoint point, const QRectF& rect, Qt::LayoutDirection direction)
{
    const double x = direction == Qt::RightToLeft ? 1 - point.x : point.x;
    return { rect.left() + x * rect.width(), rect.top() + point.y * rect.height() };
}

QGradientStops stopsOf(const GradientSpec& gradientSpec)
{
    QGradientStops stops;
    const QList<ThemeRGBA> colors = gradientSpec.colors();
    const QList<double> locations = gradientSpec.stopLocations();
    for (qsizetype i = 0; i < colors.size(); ++i)
        stops.append({ locations[i], colors[i].toQColor() });
    return stops;
}

} // namespace

QBrush GradientBackground::brush(const QRectF& rect, Qt::LayoutDirection direction) const
{
    if (gradientSpec.kind.type == GradientKind::Type::radial) {
        QRadialGradient gradient(place(gradientSpec.kind.center, rect, direction), radialEndRadius);
        gradient.setStops(stopsOf(gradientSpec));
        return QBrush(gradient);
    }
    QLinearGradient gradient(place(gradientSpec.kind.start, rect, direction), place(gradientSpec.kind.end, rect, direction));
    gradient.setStops(stopsOf(gradientSpec));
    return QBrush(gradient);
}

void GradientBackground::paint(QPainter& painter, const QRectF& rect, Qt::LayoutDirection direction) const
{
    if (gradientSpec.stops.isEmpty())
        return;
    painter.fillRect(rect, brush(rect, direction));
}

} // namespace tev
