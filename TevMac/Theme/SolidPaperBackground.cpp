#include "TevMac/Theme/SolidPaperBackground.h"

#include <QLinearGradient>
#include <QPainter>

namespace tev {

QGradientStops SolidPaperBackground::sheenStops(SurfaceMode mode)
{
    const QColor clear(0, 0, 0, 0);
    if (mode == SurfaceMode::dark)
        return { { 0.0, QColor::fromRgbF(1, 1, 1, 0.05f) }, { 0.45, clear } };
    return { { 0.0, QColor::fromRgbF(1, 1, 1, 0.04f) }, { 0.40, clear }, { 1.0, QColor::fromRgbF(0, 0, 0, 0.035f) } };
}

void SolidPaperBackground::paint(QPainter& painter, const QRectF& rect) const
{
    painter.save();
    painter.fillRect(rect, color.toQColor());
    QLinearGradient sheen(rect.topLeft(), rect.bottomLeft());
    sheen.setStops(sheenStops(mode));
    painter.fillRect(rect, sheen);
    painter.restore();
}

} // namespace tev
