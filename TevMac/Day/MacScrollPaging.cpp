#include "TevMac/Day/MacScrollPaging.h"

#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace tev {

namespace {
int pagingStep(double movement)
{
    return movement < 0 ? 1 : -1;
}

MacScrollPagingRule::Verdict passVerdict(bool swallow)
{
    return {MacScrollPagingRule::Verdict::Kind::pass, 0, 0, swallow};
}
} // namespace

MacScrollPagingSample MacScrollPagingSample::of(const QWheelEvent& event)
{
    MacScrollPagingSample sample;
    switch (event.phase()) {
    case Qt::ScrollBegin: sample.phase = Phase::began; break;
    case Qt::ScrollUpdate: sample.phase = Phase::changed; break;
    case Qt::ScrollEnd: sample.phase = Phase::ended; break;
    case Qt::ScrollMomentum: sample.phase = Phase::none; sample.isMomentum = true; break;
    case Qt::NoScrollPhase: sample.phase = Phase::none; break;
    }
    const QPoint pixels = event.pixelDelta();
    sample.isPrecise = !pixels.isNull();
    // Wheel notches come in eighths of a degree; one notch (120) reads as ten points.
    const QPointF delta = sample.isPrecise ? QPointF(pixels) : QPointF(event.angleDelta()) / 12.0;
    sample.deltaX = delta.x();
    sample.deltaY = delta.y();
    sample.isShifted = event.modifiers().testFlag(Qt::ShiftModifier);
    sample.time = double(event.timestamp()) / 1000.0;
    return sample;
}

double MacScrollPagingRule::recentTravel(double at) const
{
    double sum = 0;
    for (const Recent& entry : recent)
        if (at - entry.time <= 0.06)
            sum += entry.along;
    return sum;
}

MacScrollPagingRule::Verdict MacScrollPagingRule::thresholdTest()
{
    if (std::abs(travel) < threshold)
        return passVerdict(true);
    turned = true;
    return {Verdict::Kind::turn, pagingStep(travel), 0, false};
}

MacScrollPagingRule::Verdict MacScrollPagingRule::release(const MacScrollPagingSample& sample, bool overPeekingSidebar,
                                                          const std::function<bool(int)>& canTurn)
{
    turned = true;
    if (travel == 0)
        return {Verdict::Kind::release, 0, 0, false};
    const double speed = recentTravel(sample.time);
    const bool flick = std::abs(travel) >= 14 && std::abs(speed) >= 25;
    bool commits = std::abs(travel) >= commitDistance || (flick && (speed < 0) == (travel < 0));
    if (commits && (overPeekingSidebar || !canTurn(pagingStep(travel))))
        commits = false;
    return {Verdict::Kind::release, commits ? pagingStep(travel) : 0, 0, false};
}

MacScrollPagingRule::Verdict MacScrollPagingRule::take(const MacScrollPagingSample& sample, bool overPeekingSidebar,
                                                       const std::function<bool(int)>& canTurn)
{
    double along = axis == MacScrollPagingAxis::vertical ? sample.deltaY : sample.deltaX;
    double acrossDelta = axis == MacScrollPagingAxis::vertical ? sample.deltaX : sample.deltaY;
    if (axis == MacScrollPagingAxis::horizontal && sample.isShifted && sample.deltaX == 0 && !sample.isPrecise) {
        along = sample.deltaY;
        acrossDelta = 0;
    }

    using Phase = MacScrollPagingSample::Phase;
    if (sample.phase == Phase::began) {
        claim.reset();
        travel = 0;
        across = 0;
        turned = false;
        recent.clear();
    } else if (sample.phase == Phase::none && !sample.isMomentum) {
        const double gap = sample.time - lastNotch;
        lastNotch = sample.time;
        if (gap <= quietInterval)
            return passVerdict(burstClaim == Claim::page);
        if (along != 0 && std::abs(acrossDelta) <= std::abs(along) && !overPeekingSidebar && canTurn(pagingStep(along))) {
            burstClaim = Claim::page;
            return {Verdict::Kind::turn, pagingStep(along), 0, false};
        }
        burstClaim = Claim::scroll;
        return passVerdict(false);
    }

    if (claim == Claim::scroll)
        return passVerdict(false);
    if (!claim) {
        if (sample.isMomentum)
            return passVerdict(false);
        travel += along;
        across += acrossDelta;
        if (std::abs(travel) + std::abs(across) < 6)
            return passVerdict(false);
        if (std::abs(across) >= std::abs(travel) || overPeekingSidebar || !canTurn(pagingStep(travel))) {
            claim = Claim::scroll;
            return passVerdict(false);
        }
        claim = Claim::page;
        if (tracks) {
            recent = {{sample.time, travel}};
            return {Verdict::Kind::drag, 0, travel, false};
        }
        return thresholdTest();
    }

    // Claimed for paging.
    if (sample.phase == Phase::ended && !sample.isMomentum) {
        if (!tracks || turned)
            return passVerdict(false);
        return release(sample, overPeekingSidebar, canTurn);
    }
    if (turned)
        return passVerdict(true);
    if (!tracks) {
        travel += along;
        return thresholdTest();
    }
    if (sample.isMomentum)
        return passVerdict(true);
    travel += along;
    recent.push_back({sample.time, along});
    std::erase_if(recent, [&](const Recent& entry) { return sample.time - entry.time > 0.06; });
    return {Verdict::Kind::drag, 0, travel, false};
}

MacScrollPagingTarget::MacScrollPagingTarget(QWidget* view, MacScrollPagingAxis axis) : view(view)
{
    rule.axis = axis;
}

MacScrollPagingMonitor::MacScrollPagingMonitor(QObject* parent) : QObject(parent) {}

void MacScrollPagingMonitor::registerTarget(MacScrollPagingTarget* target)
{
    if (std::find(m_targets.begin(), m_targets.end(), target) == m_targets.end())
        m_targets.push_back(target);
}

void MacScrollPagingMonitor::unregisterTarget(MacScrollPagingTarget* target)
{
    std::erase(m_targets, target);
}

bool MacScrollPagingMonitor::handle(const QWheelEvent& event, QWidget* receiver)
{
    if (!receiver)
        return false;
    QWidget* window = receiver->window();
    const QPoint inWindow = receiver->mapTo(window, event.position().toPoint());
    return handle(MacScrollPagingSample::of(event), window, inWindow);
}

bool MacScrollPagingMonitor::handle(const MacScrollPagingSample& sample, QWidget* window, QPoint inWindow)
{
    if (!window || (windowHoldsSheet && windowHoldsSheet(window)))
        return false;
    const bool overSidebar = isOverPeekingSidebar && isOverPeekingSidebar(window, inWindow);
    for (MacScrollPagingTarget* target : m_targets) {
        QWidget* view = target->view;
        if (!view || view->window() != window || !view->isVisible())
            continue;
        const QRect frame(view->mapTo(window, QPoint(0, 0)), view->size());
        if (!frame.contains(inWindow))
            continue;
        const auto verdict = target->rule.take(sample, overSidebar, target->canTurn);
        using Kind = MacScrollPagingRule::Verdict::Kind;
        switch (verdict.kind) {
        case Kind::turn: target->onTurn(verdict.step); return true;
        case Kind::drag: target->onDrag(verdict.travel); return true;
        case Kind::release: target->onRelease(verdict.step); return false;
        case Kind::pass: return verdict.swallow;
        }
    }
    return false;
}

bool MacScrollPagingMonitor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && watched->isWidgetType()) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (event == m_lastEvent && wheel->timestamp() == m_lastTimestamp)
            return m_lastVerdict;
        m_lastEvent = event;
        m_lastTimestamp = wheel->timestamp();
        m_lastVerdict = handle(*wheel, static_cast<QWidget*>(watched));
        return m_lastVerdict;
    }
    return QObject::eventFilter(watched, event);
}

namespace {
// Lives as a child of the paged view, so the registration ends with the view.
class MacScrollPagingRegistration final : public QObject {
public:
    MacScrollPagingRegistration(QWidget* view, MacScrollPagingAxis axis, MacScrollPagingMonitor& monitor)
        : QObject(view), target(view, axis), m_monitor(&monitor)
    {
        setObjectName(QStringLiteral("macScrollPagingRegistration"));
        monitor.registerTarget(&target);
    }
    ~MacScrollPagingRegistration() override
    {
        if (m_monitor)
            m_monitor->unregisterTarget(&target);
    }
    MacScrollPagingTarget target;

private:
    QPointer<MacScrollPagingMonitor> m_monitor;
};
} // namespace

std::function<void(QWidget*, MacPageCarouselScrollHooks)> macScrollPagingInstaller(MacScrollPagingMonitor& monitor,
                                                                                   MacScrollPagingAxis axis)
{
    QPointer<MacScrollPagingMonitor> guarded(&monitor);
    return [guarded, axis](QWidget* view, MacPageCarouselScrollHooks hooks) {
        if (!guarded || !view)
            return;
        // A second install on the same view replaces the first.
        delete view->findChild<QObject*>(QStringLiteral("macScrollPagingRegistration"), Qt::FindDirectChildrenOnly);
        auto* registration = new MacScrollPagingRegistration(view, axis, *guarded);
        MacScrollPagingTarget& target = registration->target;
        target.rule.tracks = hooks.tracks;
        if (hooks.canTurn)
            target.canTurn = std::move(hooks.canTurn);
        if (hooks.onTurn)
            target.onTurn = std::move(hooks.onTurn);
        if (hooks.onDrag)
            target.onDrag = std::move(hooks.onDrag);
        if (hooks.onRelease)
            target.onRelease = std::move(hooks.onRelease);
    };
}

} // namespace tev
