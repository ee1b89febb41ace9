#pragma once

#include <QAnimationDriver>
#include <QEasingCurve>
#include <QPointF>

class QVariantAnimation;
class QWidget;

namespace tev {

// A named animation: an ease of some seconds, a timing curve, or a spring given by its
// response and damping fraction (blend duration 0).
struct MacAnimation {
    enum class Kind { easeOut, easeIn, easeInOut, linear, timingCurve, spring };

    Kind kind = Kind::easeOut;
    double duration = 0.15; // seconds; for a spring, the time it takes to settle
    double response = 0;
    double damping = 1;
    double delay = 0;
    QPointF control1;
    QPointF control2;

    static MacAnimation ease(Kind kind, double seconds, double delay = 0);
    static MacAnimation timing(QPointF c1, QPointF c2, double seconds);
    static MacAnimation spring(double response, double damping);

    // How far the motion has come (0 → 1, a spring may overshoot) at `t` of its duration:
    // eases as cubic beziers, a spring as a damped oscillator. Evaluated here rather than by
    // QEasingCurve, whose multi-segment splines Qt 6.4 copies unsafely.
    double progressAt(double t) const;
    int durationMs() const;
    int delayMs() const;
    // Makes `animation` run 0 → 1 linearly over the duration (the delay is the caller's).
    void apply(QVariantAnimation& animation) const;

    // The value of a spring at `seconds` after it started toward 1 from 0.
    static double springValue(double response, double damping, double seconds);

    bool operator==(const MacAnimation&) const = default;
};

// The application's named animations, made once.
namespace MacMotion {
const MacAnimation& hover();
const MacAnimation& reduced();
const MacAnimation& fade();
const MacAnimation& swap();
const MacAnimation& press();
const MacAnimation& listFade();
const MacAnimation& rowFade();
const MacAnimation& rootSwap();
const MacAnimation& doneSweep();
const MacAnimation& progress();
const MacAnimation& glide();
const MacAnimation& lift();
const MacAnimation& settle();
const MacAnimation& reorder();
const MacAnimation& cardMove();
const MacAnimation& goalCard();
const MacAnimation& runMark();
const MacAnimation& accountStep();
const MacAnimation& welcomeStep();
const MacAnimation& column();
const MacAnimation& carousel();
const MacAnimation& companion();
const MacAnimation& wheelSnap();
const MacAnimation& wheelFade();
const MacAnimation& wheelSettle();
const MacAnimation& tourRise();
const MacAnimation& tourPop();
const MacAnimation& tourBounce();
const MacAnimation& tourLeave();
const MacAnimation& tourDrift();
const MacAnimation& tourLetter();
const MacAnimation& tourTurn();
const MacAnimation& tourPage();
const MacAnimation& tourButton();
const MacAnimation& tourMapPin();
const MacAnimation& tourCalendarFade();
const MacAnimation& tourCalendarDrop();
const MacAnimation& tourCalendarSlide();
const MacAnimation& tourCalendarBounce();
const MacAnimation& tourCalendarBlink();
const MacAnimation& tourCalendarSwing();
const MacAnimation& tourCalendarTick();
const MacAnimation& tourCoverFade();
const MacAnimation& tourPrivacy();
const MacAnimation& tourJournal();
const MacAnimation& welcomePaper();

// `own`, or MacMotion::reduced() when `widget` sees reduce motion on.
const MacAnimation& orReduced(const QWidget* widget, const MacAnimation& own);
} // namespace MacMotion

// The clock that drives every Qt animation of the process. Installed, it replaces the
// screen-paced driver: animations advance only when `advance(ms)` is called, so tests step
// them deterministically. Uninstalls itself when destroyed.
class MacSteppedAnimationClock : public QAnimationDriver {
public:
    MacSteppedAnimationClock();
    ~MacSteppedAnimationClock() override;

    void advanceBy(int milliseconds);
    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
};

} // namespace tev
