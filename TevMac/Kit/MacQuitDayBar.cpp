#include "TevMac/Kit/MacQuitDayBar.h"

#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QPainter>
#include <algorithm>

namespace tev {

MacQuitDayBar::MacQuitDayBar(double progress, QWidget* parent) : QWidget(parent)
{
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    macSetAccessible(this, MacAccessibleDescription::hidden());
    setProgress(progress);
}

void MacQuitDayBar::setProgress(double progress)
{
    progress = std::clamp(progress, 0.0, 1.0);
    if (progress == m_progress)
        return;
    m_progress = progress;
    update();
}

double MacQuitDayBar::filledWidth(double progress, double width)
{
    return std::max(std::clamp(progress, 0.0, 1.0) * width, std::min(6.0, width));
}

void MacQuitDayBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    QColor faint = macResolve(this, ThemeInkStyle {});
    faint.setAlphaF(faint.alphaF() * 0.14);
    p.fillPath(macCapsule(track), faint);
    const QRectF filled(track.left(), track.top(), filledWidth(m_progress, track.width()), track.height());
    p.fillPath(macCapsule(filled), macResolve(this, ThemeInkStyle {}));
}

} // namespace tev
