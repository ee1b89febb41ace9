#include "TevMac/Kit/MacQuitDayRing.h"

#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>

namespace tev {

namespace MacQuitRingArc {

QPainterPath path(const QRectF& rect, double progress, double band)
{
    const double radius = (std::min(rect.width(), rect.height()) - band) / 2;
    const QPointF centre = rect.center();
    // Qt measures angles counter-clockwise from three o'clock with y up on screen; a negative
    // sweep runs clockwise, starting straight up at 90 degrees.
    const double turn = std::clamp(progress, 0.0, 1.0);
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath arc;
    arc.arcMoveTo(circle, 90);
    arc.arcTo(circle, 90, -turn * 360);
    if (turn <= 0)
        arc.lineTo(arc.currentPosition()); // a point: the round cap draws nothing for an empty arc
    QPainterPathStroker stroker;
    stroker.setWidth(band);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10);
    return stroker.createStroke(arc).simplified();
}

} // namespace MacQuitRingArc

MacQuitDayRing::MacQuitDayRing(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    macSetAccessible(this, MacAccessibleDescription::hidden());
}

void MacQuitDayRing::setProgress(std::optional<double> progress)
{
    if (progress == m_progress)
        return;
    const bool moves = m_progress && progress;
    m_progress = progress;
    if (!moves) {
        m_drawn.jumpTo(progress.value_or(0));
        update();
        return;
    }
    if (macReduceMotion(this)) {
        // Under reduce motion the arc fades in at its new length instead of sweeping.
        m_drawn.jumpTo(*progress);
        m_fade.jumpTo(0.4);
        m_fade.animateTo(1, MacAnimation::ease(MacAnimation::Kind::easeOut, 0.25));
        return;
    }
    m_drawn.animateTo(*progress, MacAnimation::spring(0.45, 0.9));
}

void MacQuitDayRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    p.fillPath(MacQuitRingArc::path(box, 1, 10), macResolve(this, MacInkWashStyle {0.22}));
    if (m_progress) {
        p.setOpacity(m_fade.value());
        p.fillPath(MacQuitRingArc::path(box, std::max(m_drawn.value(), 0.005), 10), macResolve(this, ThemeInkStyle {}));
    }
}

} // namespace tev
