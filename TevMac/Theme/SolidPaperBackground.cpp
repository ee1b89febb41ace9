#include "TevMac/Theme/SolidPaperBackground.h"

#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QImage>

namespace tev {

QGradientStops SolidPaperBackground::sheenStops(SurfaceMode mode)
{
    const QColor clear(0, 0, 0, 0);
    if (mode == SurfaceMode::dark)
        return { { 0.0, QColor::fromRgbF(1, 1, 1, 0.05f) }, { 0.45, clear } };
    return { { 0.0, QColor::fromRgbF(1, 1, 1, 0.04f) }, { 0.40, clear }, { 1.0, QColor::fromRgbF(0, 0, 0, 0.035f) } };
}

namespace {

void paintPaper(QPainter& painter, const QRectF& rect, const QColor& color, SurfaceMode mode)
{
    painter.fillRect(rect, color);
    QLinearGradient sheen(rect.topLeft(), rect.bottomLeft());
    sheen.setStops(SolidPaperBackground::sheenStops(mode));
    painter.fillRect(rect, sheen);
}

// The sheen changes only from top to bottom: a strip of the painted paper, made once per
// height, colour and mode, is laid across the width (a window-wide gradient blend on every
// full repaint costs more than the rest of the first paint's backdrop).
struct PaperStrip {
    static constexpr int width = 64;
    QImage image;
    int height = -1;
    QRgb color = 0;
    SurfaceMode mode = SurfaceMode::light;

    const QImage& of(int h, const QColor& c, SurfaceMode m)
    {
        if (h != height || c.rgba() != color || m != mode) {
            QImage made(width, h, QImage::Format_ARGB32_Premultiplied);
            made.fill(Qt::transparent);
            QPainter strip(&made);
            paintPaper(strip, QRectF(0, 0, width, h), c, m);
            strip.end();
            image = std::move(made);
            height = h;
            color = c.rgba();
            mode = m;
        }
        return image;
    }
};

} // namespace

void SolidPaperBackground::paint(QPainter& painter, const QRectF& rect) const
{
    painter.save();
    const QColor paper = color.toQColor();
    const QRect whole = rect.toRect();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The strip stands in where it paints the same pixels: an opaque paper on whole device
    // pixels, without scaling or rotation.
    if (paper.alpha() == 255 && ratio == 1.0 && QRectF(whole) == rect && whole.height() > 0 && whole.height() <= 16384
        && painter.transform().type() <= QTransform::TxTranslate) {
        thread_local PaperStrip strip;
        QBrush tiles(strip.of(whole.height(), paper, mode));
        tiles.setTransform(QTransform::fromTranslate(whole.left(), whole.top()));
        painter.fillRect(whole, tiles);
    } else {
        paintPaper(painter, rect, paper, mode);
    }
    painter.restore();
}

} // namespace tev
