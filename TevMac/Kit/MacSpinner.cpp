#include "TevMac/Kit/MacSpinner.h"

#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "Platform/Foundation/Clock.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QLocale>
#include <QPainter>
#include <cmath>

namespace tev {

MacSpinner::MacSpinner(double size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    macSetAccessible(this, MacAccessibleDescription::hidden());
    m_tick.setInterval(100);
    connect(&m_tick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

int MacSpinner::phase(double seconds)
{
    return int(static_cast<long long>(std::floor(seconds / 0.1)) & 7);
}

double MacSpinner::spokeOpacity(int phase, int index)
{
    return 1 - 0.7 * double(((phase - index) % 8 + 8) % 8) / 7;
}

QSize MacSpinner::sizeHint() const
{
    return QSize(int(std::ceil(m_size)), int(std::ceil(m_size)));
}

void MacSpinner::showEvent(QShowEvent*)
{
    m_tick.start();
}

void MacSpinner::hideEvent(QHideEvent*)
{
    m_tick.stop();
}

void MacSpinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int ph = phase(Clock::current().now().secondsSince2001());
    const ThemeRGBA ink = ThemeInkStyle {}.resolve(ThemeEnvironmentValues::of(this));
    const double w = m_size * 3 / 28;
    const double h = m_size * 2 / 7;
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.rotate(i * 45.0);
        p.fillPath(macCapsule(QRectF(-w / 2, -m_size / 2, w, h)), macColor(ink.withOpacity(spokeOpacity(ph, i))));
        p.restore();
    }
}

MacProgressFill::MacProgressFill(QWidget* parent) : QWidget(parent), m_drawn(this, 0)
{
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(tr("Progress", "the spoken name of a download's progress bar"));
    macSetAccessible(this, MacAccessibleDescription::of(QAccessible::ProgressBar));
}

double MacProgressFill::shown(std::optional<double> fraction)
{
    if (!fraction || !std::isfinite(*fraction))
        return 0;
    return std::clamp(*fraction, 0.0, 1.0);
}

void MacProgressFill::setFraction(std::optional<double> fraction)
{
    m_fraction = fraction;
    m_drawn.animateTo(shown(fraction), MacMotion::progress(), !macReduceMotion(this));
    macSetAccessibleValue(this, fraction ? QLocale().toString(std::lround(shown(fraction) * 100)) + QLocale().percent()
                                         : QString());
}

void MacProgressFill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    const QRectF r(rect());
    p.fillPath(macCapsule(r), macColor(MacWashStyle { 0.28 }.resolve(env)));
    const double f = m_drawn.value();
    if (f > 0)
        p.fillPath(macCapsule(QRectF(r.left(), r.top(), f * r.width(), r.height())), macColor(ThemeInkStyle {}.resolve(env)));
}

} // namespace tev
