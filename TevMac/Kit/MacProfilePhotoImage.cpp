#include "TevMac/Kit/MacProfilePhotoImage.h"

#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QPainter>
#include <QPainterPath>
#include <climits>
#include <cmath>

namespace tev {

MacProfilePhotoImage::MacProfilePhotoImage(QByteArray data, double pointSize, MacProfilePhotoImages* images, QWidget* parent)
    : QWidget(parent), m_data(std::move(data)), m_pointSize(pointSize), m_images(images)
{
    setAttribute(Qt::WA_TranslucentBackground);
    if (images)
        connect(images, &MacProfilePhotoImages::imagesChanged, this, qOverload<>(&QWidget::update));
}

std::optional<int> MacProfilePhotoImage::pixelSize(double pointSize, double displayScale)
{
    if (!std::isfinite(pointSize) || pointSize < 0)
        return std::nullopt;
    const double scale = std::isfinite(displayScale) && displayScale >= 1 ? displayScale : 1;
    const double pixels = std::ceil(pointSize * scale);
    if (pixels > INT_MAX)
        return std::nullopt;
    return std::max(1, int(pixels));
}

void MacProfilePhotoImage::setClipsToCircle(bool clips)
{
    m_circle = clips;
    update();
}

bool MacProfilePhotoImage::hasImage() const
{
    return m_images && m_requested && m_images->image(m_data, *m_requested).has_value();
}

void MacProfilePhotoImage::request()
{
    const std::optional<int> pixels = pixelSize(m_pointSize, devicePixelRatioF());
    if (pixels == m_requested)
        return;
    m_requested = pixels;
    if (m_images && pixels)
        m_images->load(m_data, *pixels);
}

void MacProfilePhotoImage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    request();
}

bool MacProfilePhotoImage::event(QEvent* event)
{
    // Another display scale is another key: the photo is decoded again at the new size.
    if (event->type() == QEvent::ScreenChangeInternal)
        request();
    return QWidget::event(event);
}

void MacProfilePhotoImage::paintEvent(QPaintEvent*)
{
    if (!m_images || !m_requested)
        return;
    const std::optional<QImage> image = m_images->image(m_data, *m_requested);
    if (!image || image->isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds(rect());
    if (m_circle) {
        QPainterPath circle;
        circle.addEllipse(bounds);
        p.setClipPath(circle);
    }
    // Fill the bounds, keeping the aspect ratio; the frame decides what shows.
    const QSizeF fill = QSizeF(image->size()).scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
    p.drawImage(QRectF(bounds.center() - QPointF(fill.width() / 2, fill.height() / 2), fill), *image);
}

MacMoreDisc::MacMoreDisc(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setFixedSize(26, 26);
    macSetAccessible(this, MacAccessibleDescription::hidden());
}

bool MacMoreDisc::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        m_hovering = event->type() == QEvent::HoverEnter;
        update();
    }
    return QWidget::event(event);
}

void MacMoreDisc::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    const ThemeRGBA ink = m_hovering ? ThemeInkStyle {}.resolve(env) : ThemeInkMetaStyle {}.resolve(env);
    const double side = macSymbolSide(13);
    macPaintSymbol(p, QStringLiteral("ellipsis"), QRectF(13 - side / 2, 13 - side / 2, side, side), macColor(ink));
}

MacGhostTile::MacGhostTile(Options options, QWidget* parent)
    : QWidget(parent), m_options(options), m_drawnGround(options.ground), m_groundMotion(new MacAnimatedValue(this, options.ground))
{
    m_groundMotion->onChange = [this](double v) { m_drawnGround = v; };
    setFixedSize(sizeHint());
}

double MacGhostTile::washOpacity(bool emphasized, double ground, bool onInk)
{
    const double g = onInk ? ground * 0.45 : ground;
    const double divisor = g <= 0 ? 1.0 : std::max(0.1, 1 - std::min(g, 0.9));
    return (emphasized ? 0.28 : 0.14) / divisor;
}

double MacGhostTile::washOpacity() const
{
    return washOpacity(m_options.emphasized, m_drawnGround, TevOnInkKey::read(this));
}

void MacGhostTile::setGround(double ground)
{
    m_options.ground = ground;
    m_groundMotion->animateTo(ground, MacMotion::hover());
}

void MacGhostTile::setEmphasized(bool emphasized)
{
    m_options.emphasized = emphasized;
    update();
}

QSize MacGhostTile::sizeHint() const
{
    return QSizeF(m_options.size, m_options.height.value_or(m_options.size)).toSize();
}

void MacGhostTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    p.fillPath(macRoundedRect(QRectF(rect()), m_options.cornerRadius), macColor(MacWashStyle { washOpacity() }.resolve(env)));
}

MacGhostAddTile::MacGhostAddTile(Options options, double plusSize, QWidget* parent)
    : MacGhostTile(options, parent), m_plusSize(plusSize), m_plus(new MacAnimatedValue(this, options.emphasized ? 0.7 : 0.45))
{
    macSetAccessible(this, MacAccessibleDescription::hidden());
}

void MacGhostAddTile::setEmphasized(bool emphasized)
{
    MacGhostTile::setEmphasized(emphasized);
    m_plus->animateTo(emphasized ? 0.7 : 0.45, MacMotion::hover());
}

double MacGhostAddTile::plusOpacity() const
{
    return m_plus->value();
}

void MacGhostAddTile::paintEvent(QPaintEvent* event)
{
    MacGhostTile::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeRGBA ink = ThemeInkStyle {}.resolve(ThemeEnvironmentValues::of(this)).withOpacity(m_plus->value());
    const double side = macSymbolSide(m_plusSize);
    macPaintSymbol(p, QStringLiteral("plus"), QRectF(QRectF(rect()).center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                   macColor(ink));
}

} // namespace tev
