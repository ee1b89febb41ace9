#include "TevMac/Day/MacOpenDayClock.h"

#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "TevMac/Store/LateCheckoutHour.h"

#include <QPointer>
#include <cmath>

namespace tev {

namespace {
QPointer<MacOpenDayClock>& openDayClockSlot()
{
    static QPointer<MacOpenDayClock> slot;
    return slot;
}
} // namespace

MacOpenDayClock::MacOpenDayClock(QObject* parent) : QObject(parent), m_boundaryHour(cachedLateCheckoutHour()) {}

MacOpenDayClock* MacOpenDayClock::shared()
{
    MacOpenDayClock* clock = openDayClockSlot().data();
    Q_ASSERT_X(clock, "MacOpenDayClock::shared", "the composition root sets the open-day clock");
    return clock;
}

void MacOpenDayClock::setShared(MacOpenDayClock* clock)
{
    openDayClockSlot() = clock;
}

void MacOpenDayClock::setBoundaryHour(int hour)
{
    setLateCheckoutHour(hour);
    const int effective = cachedLateCheckoutHour();
    if (effective == m_boundaryHour)
        return;
    m_boundaryHour = effective;
    emit boundaryHourChanged(effective);
    if (m_hooks.restartDayBoundaryTask)
        m_hooks.restartDayBoundaryTask();
    if (m_hooks.afterBoundaryChange)
        m_hooks.afterBoundaryChange();
}

MacOpenDayObserver::MacOpenDayObserver(std::function<void()> onDayChange, QObject* parent, MacOpenDayClock* clock,
                                       SleepClock* sleepClock)
    : QObject(parent), m_onDayChange(std::move(onDayChange)), m_clock(clock ? clock : MacOpenDayClock::shared()),
      m_sleepClock(sleepClock)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    const auto call = [this](const Notification&) { m_onDayChange(); };
    m_tokens.push_back(center.addObserver(dayChangedNotification, this, call));
    m_tokens.push_back(center.addObserver(didWakeNotification, this, call));
    m_tokens.push_back(center.addObserver(timeZoneChangedNotification, this, [this](const Notification&) {
        m_onDayChange();
        advanceEpoch();
    }));
    connect(m_clock, &MacOpenDayClock::boundaryHourChanged, this, [this] {
        m_onDayChange();
        restartSleeper();
    });
    restartSleeper();
}

MacOpenDayObserver::~MacOpenDayObserver()
{
    if (m_sleeper)
        m_sleeper->cancel();
    for (const quint64 token : m_tokens)
        NotificationCenter::defaultCenter().removeObserver(token);
}

std::optional<double> MacOpenDayObserver::secondsUntilNextBoundary(int boundaryHour)
{
    const Date now = Clock::current().now();
    DateComponents boundary;
    boundary.hour = boundaryHour;
    boundary.minute = 0;
    boundary.second = 0;
    const auto next = Calendar::current().nextDate(now, boundary, Calendar::MatchingPolicy::nextTime,
                                                   Calendar::RepeatedTimePolicy::first);
    if (!next)
        return std::nullopt;
    return std::max(next->secondsSince(now) + 1, 1.0);
}

void MacOpenDayObserver::advanceEpoch()
{
    ++m_epoch;
    restartSleeper();
}

void MacOpenDayObserver::restartSleeper()
{
    if (m_sleeper)
        m_sleeper->cancel();
    m_sleeper = CancellationToken();
    sleepUntilBoundary(*m_sleeper);
}

QCoro::Task<> MacOpenDayObserver::sleepUntilBoundary(CancellationToken token)
{
    const auto seconds = secondsUntilNextBoundary(cachedLateCheckoutHour());
    if (!seconds)
        co_return;
    QPointer<MacOpenDayObserver> self(this);
    SleepClock& clock = m_sleepClock ? *m_sleepClock : defaultSleepClock();
    co_await tev::sleep(std::chrono::milliseconds(std::llround(*seconds * 1000)), clock, token);
    if (token.isCancelled() || !self)
        co_return;
    m_onDayChange();
    advanceEpoch();
}

} // namespace tev
