#include "TevMac/Kit/MacRewindScrollRouting.h"

#include <QApplication>
#include <QInputDevice>
#include <QWheelEvent>
#include <cmath>

namespace tev {

std::optional<MacRewindScrollInput> macRewindScrollInput(const QWheelEvent& event, double& notches)
{
    using Input = MacRewindScrollInput;
    Input input;
    switch (event.phase()) {
    case Qt::ScrollBegin: input.phase = Input::Phase::began; break;
    case Qt::ScrollUpdate: input.phase = Input::Phase::changed; break;
    case Qt::ScrollEnd: input.phase = Input::Phase::ended; break;
    case Qt::ScrollMomentum: input.momentum = Input::Momentum::changed; break;
    case Qt::NoScrollPhase: break;
    }
    input.option = event.modifiers().testFlag(Qt::AltModifier);
    const QPoint pixels = event.pixelDelta();
    const QInputDevice* device = event.device();
    const bool touchPad = device && device->type() == QInputDevice::DeviceType::TouchPad;
    // Only touchpads send phases; their last event may carry no pixels.
    input.precise = !pixels.isNull() || touchPad || event.phase() != Qt::NoScrollPhase;
    // xcb moves the delta of a wheel turned with Alt into x.
    const auto along = [&input](QPointF delta) { return input.option && delta.y() == 0 ? delta.x() : delta.y(); };
    if (input.precise) {
        input.deltaY = !pixels.isNull() ? along(QPointF(pixels)) : along(QPointF(event.angleDelta()) / 8.0);
        return input;
    }
    // A clicking wheel: whole notches of 120 eighths of a degree.
    notches += along(QPointF(event.angleDelta())) / 120.0;
    const double whole = std::trunc(notches);
    if (whole == 0)
        return std::nullopt;
    notches -= whole;
    input.deltaY = whole;
    return input;
}

QWidget* MacRewindScrollTarget::window() const
{
    return view ? view->window() : nullptr;
}

QRect MacRewindScrollTarget::frameInWindow() const
{
    if (!view)
        return {};
    return QRect(view->mapTo(view->window(), QPoint(0, 0)), view->size());
}

const void* MacRewindScrollCapture::route(const MacRewindScrollInput& input, const void* hit)
{
    using Phase = MacRewindScrollInput::Phase;
    using Momentum = MacRewindScrollInput::Momentum;
    if (!input.precise)
        return hit;
    switch (input.phase) {
    case Phase::mayBegin:
        owner = hit;
        open = true;
        fingersDown = true;
        return hit;
    case Phase::began:
        if (fingersDown) {
            open = true;
            return owner;
        }
        owner = hit;
        open = true;
        fingersDown = true;
        return hit;
    case Phase::changed:
        return open ? owner : hit;
    case Phase::ended:
    case Phase::cancelled:
        fingersDown = false;
        return open ? owner : hit;
    case Phase::none:
        break;
    }
    switch (input.momentum) {
    case Momentum::began:
    case Momentum::changed:
        return open ? owner : hit;
    case Momentum::ended: {
        const bool wasOpen = open;
        open = false;
        return wasOpen ? owner : hit;
    }
    case Momentum::none:
        break;
    }
    return hit;
}

MacRewindScrollMonitor& MacRewindScrollMonitor::shared()
{
    static MacRewindScrollMonitor* monitor = new MacRewindScrollMonitor;
    return *monitor;
}

void MacRewindScrollMonitor::registerTarget(MacRewindScrollTarget* target)
{
    if (!target)
        return;
    m_targets[target] = target;
    if (!m_installed && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_installed = true;
    }
}

void MacRewindScrollMonitor::unregisterTarget(MacRewindScrollTarget* target)
{
    m_targets.erase(target);
    if (m_targets.empty() && m_installed) {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
        m_installed = false;
        m_capture = {};
    }
}

MacRewindScrollTarget* MacRewindScrollMonitor::targetAt(QWidget* window, QPoint inWindow) const
{
    if (windowHoldsSheet && windowHoldsSheet(window))
        return nullptr;
    for (const auto& [key, target] : m_targets) {
        if (!target->view || !target->view->isVisible() || target->window() != window)
            continue;
        if (target->frameInWindow().contains(inWindow))
            return target;
    }
    return nullptr;
}

bool MacRewindScrollMonitor::handle(const MacRewindScrollInput& input, QWidget* window, QPoint inWindow)
{
    if (!window)
        return false;
    MacRewindScrollTarget* hit = targetAt(window, inWindow);
    const void* receiver = m_capture.route(input, hit);
    const auto found = m_targets.find(receiver);
    if (!receiver || found == m_targets.end())
        return false;
    MacRewindScrollTarget* target = found->second;
    if (target->window() != window)
        return false;
    if (target->onScroll)
        target->onScroll(input);
    return true;
}

bool MacRewindScrollMonitor::handle(const QWheelEvent& event, QWidget* receiver)
{
    if (!receiver)
        return false;
    QWidget* window = receiver->window();
    const QPoint inWindow = receiver->mapTo(window, event.position().toPoint());
    // Clicking-wheel eighths are kept by the target under the pointer, which they would turn.
    MacRewindScrollTarget* under = targetAt(window, inWindow);
    double spare = 0;
    std::optional<MacRewindScrollInput> input = macRewindScrollInput(event, under ? under->notches : spare);
    if (!input)
        return under != nullptr; // part of a notch over a wheel: kept, not scrolled elsewhere
    return handle(*input, window, inWindow);
}

bool MacRewindScrollMonitor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && watched->isWidgetType()) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // An event ignored by a child reaches its parents too; it is routed once.
        if (event == m_lastEvent && wheel->timestamp() == m_lastTimestamp)
            return m_lastVerdict;
        m_lastEvent = event;
        m_lastTimestamp = wheel->timestamp();
        m_lastVerdict = handle(*wheel, static_cast<QWidget*>(watched));
        return m_lastVerdict;
    }
    return QObject::eventFilter(watched, event);
}

MacRewindQuietTimer::MacRewindQuietTimer(SleepClock* clock, QObject* parent)
    : QObject(parent), m_clock(clock ? clock : &defaultSleepClock())
{
}

MacRewindQuietTimer::~MacRewindQuietTimer()
{
    if (m_stop)
        *m_stop = true;
}

double MacRewindQuietTimer::now() const
{
    return double(m_clock->now().count()) / 1000.0;
}

void MacRewindQuietTimer::schedule(Action action, double seconds)
{
    const double deadline = now() + seconds;
    if (m_stop && !*m_stop && m_action && deadline >= m_deadline) {
        m_action = action;
        m_deadline = deadline;
        return;
    }
    if (m_stop)
        *m_stop = true;
    m_action = action;
    m_deadline = deadline;
    m_stop = std::make_shared<bool>(false);
    auto waiting = wait(m_stop);
    Q_UNUSED(waiting);
}

void MacRewindQuietTimer::cancel()
{
    m_action.reset();
    if (m_stop)
        *m_stop = true;
    m_stop.reset();
}

QCoro::Task<void> MacRewindQuietTimer::wait(std::shared_ptr<bool> stop)
{
    SleepClock* clock = m_clock;
    while (true) {
        if (*stop)
            co_return;
        const double left = m_deadline - double(clock->now().count()) / 1000.0;
        if (left > 1e-6) {
            const auto ms = std::chrono::milliseconds(static_cast<long long>(std::ceil(left * 1000.0 - 1e-6)));
            (void)co_await clock->sleep(ms);
            continue;
        }
        m_stop.reset();
        if (const std::optional<Action> action = m_action) {
            m_action.reset();
            onFire(*action);
        }
        co_return;
    }
}

} // namespace tev
