#include "TevMac/Kit/MacKitPainting.h"

#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace tev {

QColor macSearchMatchTint(const ThemeEnvironmentValues& env)
{
    ThemeRGBA base = ThemeRGBA::srgb(31 / 255.0, 35 / 255.0, 72 / 255.0);
    if (const auto ink = env.appTheme.surfaceInk())
        base = *ink;
    else if (env.effectiveScheme() == ColorScheme::dark)
        base = ThemeRGBA::srgb(1.0, 240 / 255.0, 240 / 255.0);
    return base.withOpacity(env.increasedContrast ? 0.32 : 0.2).toQColor();
}

QColor macColor(const ThemeRGBA& color)
{
    ThemeRGBA c = color;
    c.a = std::clamp(c.a, 0.0, 1.0);
    return c.toQColor();
}

QPainterPath macRoundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath macCapsule(const QRectF& rect)
{
    return macRoundedRect(rect, std::min(rect.width(), rect.height()) / 2);
}

QPainterPath macUnevenRoundedRect(const QRectF& rect, double topRadius, double bottomRadius)
{
    const double limit = std::min(rect.width(), rect.height()) / 2;
    const double t = std::clamp(topRadius, 0.0, limit);
    const double b = std::clamp(bottomRadius, 0.0, limit);
    QPainterPath p;
    p.moveTo(rect.left() + t, rect.top());
    p.lineTo(rect.right() - t, rect.top());
    p.arcTo(QRectF(rect.right() - 2 * t, rect.top(), 2 * t, 2 * t), 90, -90);
    p.lineTo(rect.right(), rect.bottom() - b);
    p.arcTo(QRectF(rect.right() - 2 * b, rect.bottom() - 2 * b, 2 * b, 2 * b), 0, -90);
    p.lineTo(rect.left() + b, rect.bottom());
    p.arcTo(QRectF(rect.left(), rect.bottom() - 2 * b, 2 * b, 2 * b), 270, -90);
    p.lineTo(rect.left(), rect.top() + t);
    p.arcTo(QRectF(rect.left(), rect.top(), 2 * t, 2 * t), 180, -90);
    p.closeSubpath();
    return p;
}

QPainterPath MacShape::path(const QRectF& rect) const
{
    return radius ? macRoundedRect(rect, *radius) : macCapsule(rect);
}

QPainterPath MacShape::inset(const QRectF& rect, double amount) const
{
    const QRectF r = rect.adjusted(amount, amount, -amount, -amount);
    return radius ? macRoundedRect(r, std::max(0.0, *radius - amount)) : macCapsule(r);
}

bool macHaloShapeIsCapsule(const QRectF& rect, double cornerRadius, double insetAmount)
{
    const QRectF r = rect.adjusted(insetAmount, insetAmount, -insetAmount, -insetAmount);
    const double radius = std::max(0.0, cornerRadius - insetAmount);
    return std::min(r.width(), r.height()) <= 2 * radius;
}

QPainterPath macHaloShape(const QRectF& rect, double cornerRadius, double insetAmount)
{
    const QRectF r = rect.adjusted(insetAmount, insetAmount, -insetAmount, -insetAmount);
    if (macHaloShapeIsCapsule(rect, cornerRadius, insetAmount))
        return macCapsule(r);
    return macRoundedRect(r, std::max(0.0, cornerRadius - insetAmount));
}

bool macContrastEdgeDraws(bool isShown, bool showsButtonShapes, bool increasedContrast)
{
    return isShown && (showsButtonShapes || increasedContrast);
}

void macPaintContrastEdge(QPainter& painter, const QWidget* widget, const QRectF& rect, const MacShape& shape,
                          bool isShown)
{
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(widget);
    if (!macContrastEdgeDraws(isShown, macShowsButtonShapes(widget), env.increasedContrast))
        return;
    painter.save();
    QPen pen(macColor(ThemeInkMetaStyle {}.resolve(env)), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape.inset(rect, 0.5));
    painter.restore();
}

namespace {

// Three box passes approximate a gaussian; alpha only, the colour is laid on after.
void kitBoxBlurAlpha(QImage& image, int radius)
{
    if (radius < 1)
        return;
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line(std::max(w, h));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < w; ++x)
                line[x] = row[x];
            int sum = 0;
            for (int x = -radius; x <= radius; ++x)
                sum += (x >= 0 && x < w) ? line[x] : 0;
            for (int x = 0; x < w; ++x) {
                row[x] = uchar(sum / (2 * radius + 1));
                const int out = x - radius;
                const int in = x + radius + 1;
                sum += (in < w ? line[in] : 0) - (out >= 0 ? line[out] : 0);
            }
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y)
                line[y] = image.scanLine(y)[x];
            int sum = 0;
            for (int y = -radius; y <= radius; ++y)
                sum += (y >= 0 && y < h) ? line[y] : 0;
            for (int y = 0; y < h; ++y) {
                image.scanLine(y)[x] = uchar(sum / (2 * radius + 1));
                const int out = y - radius;
                const int in = y + radius + 1;
                sum += (in < h ? line[in] : 0) - (out >= 0 ? line[out] : 0);
            }
        }
    }
}

} // namespace

void macPaintShadow(QPainter& painter, const QPainterPath& path, const QColor& color, double radius, double y)
{
    if (color.alpha() == 0 || path.isEmpty())
        return;
    const QRectF bounds = path.boundingRect();
    const int margin = int(std::ceil(radius * 2)) + 2;
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(bounds.width())
                            .arg(bounds.height())
                            .arg(path.elementCount())
                            .arg(radius)
                            .arg(color.rgba());
    static QCache<QString, QImage> cache(64);
    QImage* image = cache.object(key);
    if (!image) {
        QImage mask(int(std::ceil(bounds.width())) + 2 * margin, int(std::ceil(bounds.height())) + 2 * margin,
            QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(margin - bounds.left(), margin - bounds.top());
            p.fillPath(path, Qt::black);
        }
        // A blur radius is about twice the deviation; three box passes of r ≈ deviation.
        kitBoxBlurAlpha(mask, std::max(1, int(std::lround(radius / 2))));
        auto* tinted = new QImage(mask.size(), QImage::Format_ARGB32_Premultiplied);
        tinted->fill(Qt::transparent);
        QPainter p(tinted);
        p.drawImage(0, 0, mask);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted->rect(), color);
        p.end();
        cache.insert(key, tinted);
        image = tinted;
    }
    painter.drawImage(QPointF(bounds.left() - margin, bounds.top() - margin + y), *image);
}

void macPaintInkShadow(QPainter& painter, const ThemeEnvironmentValues& env, const QPainterPath& path, double opacity,
                       double radius, double y)
{
    if (opacity <= 0 && radius <= 0 && y == 0)
        return;
    macPaintShadow(painter, path, macColor(macInkShadowColor(env, opacity)), radius, y);
}

void macPaintChosenPaper(QPainter& painter, const QWidget* widget, const QRectF& rect, std::optional<double> radius)
{
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(widget);
    const MacShape shape { radius };
    const QPainterPath path = shape.path(rect);
    macPaintInkShadow(painter, env, path, 0.06, 3, 1);
    painter.fillPath(path, macColor(MacPaperStyle {}.resolve(env)));
    macPaintContrastEdge(painter, widget, rect, shape);
}

namespace {

// The ink's floor shadow: an elliptical wash under a card, drawn once per size, colour and
// pixel ratio and then laid down as an image (a gradient fill per repaint costs more than the
// rest of the card).
QImage kitInkFloorShadow(QSizeF size, const QColor& shade, qreal pixelRatio)
{
    const QSize pixels(int(std::ceil(size.width() * pixelRatio)), int(std::ceil(size.height() * pixelRatio)));
    if (pixels.isEmpty())
        return {};
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(shade.rgba())
                            .arg(pixelRatio)
                            .arg(pixels.width());
    static QCache<QString, QImage> cache(32);
    if (const QImage* image = cache.object(key))
        return *image;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    {
        QRadialGradient gradient(QPointF(0.5, 0.5), 0.5);
        gradient.setCoordinateMode(QGradient::ObjectMode);
        gradient.setFocalPoint(0.5, 0.5);
        QColor clear = shade;
        clear.setAlpha(0);
        gradient.setColorAt(0.2, shade);
        gradient.setColorAt(1.0, clear);
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(QRectF(QPointF(0, 0), size));
    }
    cache.insert(key, new QImage(image));
    return image;
}

} // namespace

void macPaintInkSurface(QPainter& painter, const QWidget* widget, const QRectF& rect, double radius, bool showsShadow)
{
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(widget);
    if (showsShadow) {
        const QRectF floor(rect.left() - 4, rect.bottom() - 34 + 12, rect.width() + 8, 34);
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
        painter.drawImage(floor.topLeft(), kitInkFloorShadow(floor.size(), macColor(macInkFloorShadowColor(env)), ratio));
    }
    painter.fillPath(macRoundedRect(rect, radius), macColor(ThemeInkSurfaceStyle {}.resolve(env)));
}

} // namespace tev
