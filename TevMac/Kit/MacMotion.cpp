#include "TevMac/Kit/MacMotion.h"

#include "TevMac/Kit/MacAccessibilitySettings.h"

#include <QCoreApplication>
#include <QVariantAnimation>
#include <cmath>
#include <numbers>

namespace tev {

MacAnimation MacAnimation::ease(Kind kind, double seconds, double delay)
{
    MacAnimation a;
    a.kind = kind;
    a.duration = seconds;
    a.delay = delay;
    return a;
}

MacAnimation MacAnimation::timing(QPointF c1, QPointF c2, double seconds)
{
    MacAnimation a = ease(Kind::timingCurve, seconds);
    a.control1 = c1;
    a.control2 = c2;
    return a;
}

double MacAnimation::springValue(double response, double damping, double t)
{
    const double w0 = 2 * std::numbers::pi / std::max(response, 1e-6);
    if (damping >= 1) {
        return 1 - std::exp(-w0 * t) * (1 + w0 * t);
    }
    const double wd = w0 * std::sqrt(1 - damping * damping);
    const double decay = std::exp(-damping * w0 * t);
    return 1 - decay * (std::cos(wd * t) + damping * w0 / wd * std::sin(wd * t));
}

MacAnimation MacAnimation::spring(double response, double damping)
{
    MacAnimation a;
    a.kind = Kind::spring;
    a.response = response;
    a.damping = damping;
    // Settled once the motion stays within 0.1 % of its target.
    double settled = 0;
    for (double t = 0; t < 10 * response + 1; t += 0.001)
        if (std::abs(springValue(response, damping, t) - 1) > 0.001)
            settled = t;
    a.duration = settled + 0.001;
    return a;
}

namespace {

// The y of a cubic bezier from (0,0) to (1,1) at the x of `t`, by bisection on x.
double motionBezierAt(QPointF c1, QPointF c2, double t)
{
    auto coord = [](double a, double b, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        if (coord(c1.x(), c2.x(), s) < t)
            lo = s;
        else
            hi = s;
    }
    return coord(c1.y(), c2.y(), s);
}

} // namespace

double MacAnimation::progressAt(double t) const
{
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    switch (kind) {
    case Kind::easeOut: return motionBezierAt({ 0, 0 }, { 0.58, 1 }, t);
    case Kind::easeIn: return motionBezierAt({ 0.42, 0 }, { 1, 1 }, t);
    case Kind::easeInOut: return motionBezierAt({ 0.42, 0 }, { 0.58, 1 }, t);
    case Kind::linear: return t;
    case Kind::timingCurve: return motionBezierAt(control1, control2, t);
    case Kind::spring: return springValue(response, damping, t * duration);
    }
    return t;
}

int MacAnimation::durationMs() const
{
    return int(std::lround(duration * 1000));
}

int MacAnimation::delayMs() const
{
    return int(std::lround(delay * 1000));
}

void MacAnimation::apply(QVariantAnimation& animation) const
{
    // Runs 0 → 1 on a straight line; callers map the run through progressAt().
    animation.setEasingCurve(QEasingCurve(QEasingCurve::Linear));
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    animation.setDuration(std::max(1, durationMs()));
}

namespace MacMotion {

namespace {
using K = MacAnimation::Kind;
MacAnimation out(double s) { return MacAnimation::ease(K::easeOut, s); }
MacAnimation spr(double r, double f) { return MacAnimation::spring(r, f); }
} // namespace

#define TEV_MAC_MOTION(name, expr)            \
    const MacAnimation& name()                \
    {                                         \
        static const MacAnimation value = expr; \
        return value;                         \
    }

TEV_MAC_MOTION(hover, out(0.15))
TEV_MAC_MOTION(reduced, out(0.15))
TEV_MAC_MOTION(fade, out(0.18))
TEV_MAC_MOTION(swap, out(0.22))
TEV_MAC_MOTION(press, out(0.12))
TEV_MAC_MOTION(listFade, out(0.2))
TEV_MAC_MOTION(rowFade, out(0.18))
TEV_MAC_MOTION(rootSwap, out(0.25))
TEV_MAC_MOTION(doneSweep, MacAnimation::ease(K::easeOut, 0.65, 0.08))
TEV_MAC_MOTION(progress, MacAnimation::ease(K::linear, 0.2))
TEV_MAC_MOTION(glide, spr(0.32, 0.88))
TEV_MAC_MOTION(lift, spr(0.35, 0.9))
TEV_MAC_MOTION(settle, spr(0.45, 0.9))
TEV_MAC_MOTION(reorder, spr(0.55, 0.85))
TEV_MAC_MOTION(cardMove, spr(0.55, 0.85))
TEV_MAC_MOTION(goalCard, spr(0.28, 0.8))
TEV_MAC_MOTION(runMark, spr(0.35, 0.85))
TEV_MAC_MOTION(accountStep, spr(0.26, 1))
TEV_MAC_MOTION(welcomeStep, spr(0.34, 1))
TEV_MAC_MOTION(column, spr(0.25, 1))
TEV_MAC_MOTION(carousel, spr(0.38, 1))
TEV_MAC_MOTION(companion, spr(0.38, 1))
TEV_MAC_MOTION(wheelSnap, spr(0.3, 0.88))
TEV_MAC_MOTION(wheelFade, out(0.12))
TEV_MAC_MOTION(wheelSettle, spr(0.55, 0.94))
TEV_MAC_MOTION(tourRise, spr(0.5, 0.72))
TEV_MAC_MOTION(tourPop, spr(0.42, 0.82))
TEV_MAC_MOTION(tourBounce, spr(0.3, 0.55))
TEV_MAC_MOTION(tourLeave, MacAnimation::ease(K::easeIn, 0.22))
TEV_MAC_MOTION(tourDrift, MacAnimation::ease(K::easeInOut, 0.3))
TEV_MAC_MOTION(tourLetter, tourDrift())
TEV_MAC_MOTION(tourTurn, out(0.35))
TEV_MAC_MOTION(tourPage, spr(0.6, 0.9))
TEV_MAC_MOTION(tourButton, spr(0.45, 1))
TEV_MAC_MOTION(tourMapPin, spr(0.45, 0.75))
TEV_MAC_MOTION(tourCalendarFade, out(0.16))
TEV_MAC_MOTION(tourCalendarDrop, spr(0.36, 0.6))
TEV_MAC_MOTION(tourCalendarSlide, spr(0.3, 0.86))
TEV_MAC_MOTION(tourCalendarBounce, spr(0.3, 0.66))
TEV_MAC_MOTION(tourCalendarBlink, out(0.1))
TEV_MAC_MOTION(tourCalendarSwing, spr(0.5, 0.6))
TEV_MAC_MOTION(tourCalendarTick, out(0.12))
TEV_MAC_MOTION(tourCoverFade, out(0.2))
TEV_MAC_MOTION(tourPrivacy, spr(0.62, 0.86))
TEV_MAC_MOTION(tourJournal, out(0.3))
TEV_MAC_MOTION(welcomePaper, MacAnimation::timing(QPointF(0.25, 0.1), QPointF(0.25, 1), 0.8))

#undef TEV_MAC_MOTION

const MacAnimation& orReduced(const QWidget* widget, const MacAnimation& own)
{
    return macReduceMotion(widget) ? reduced() : own;
}

} // namespace MacMotion

MacSteppedAnimationClock::MacSteppedAnimationClock()
{
    install();
    start();
}

MacSteppedAnimationClock::~MacSteppedAnimationClock()
{
    uninstall();
}

void MacSteppedAnimationClock::advanceBy(int milliseconds)
{
    // Qt starts newly registered animations from the event loop; let them start first.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    m_elapsed += milliseconds;
    advance();
}

} // namespace tev
