#include "TevMac/Calendar/MacTimelineJumper.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <cmath>

namespace tev {

namespace {

QCoro::Task<void> macTimelineHoldWatch(SleepClock* clock, double seconds, std::shared_ptr<bool> stop,
                                       std::function<void()> expired)
{
    (void)co_await clock->sleep(std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000))));
    if (!*stop)
        expired();
}

} // namespace

MacTimelineJumper::MacTimelineJumper(SleepClock* clock, QObject* parent)
    : QObject(parent), m_clock(clock ? clock : &defaultSleepClock())
{
}

MacTimelineJumper::~MacTimelineJumper()
{
    *m_alive = false;
    if (m_watchStop)
        *m_watchStop = true;
}

void MacTimelineJumper::jump(bool forward, bool isRepeat)
{
    const int generation = ++m_generation;
    const Date start = currentDay();
    m_inFlightIsRepeat = isRepeat;
    m_inFlight = true;
    std::weak_ptr<bool> alive = m_alive;
    find(start, forward, [this, alive, generation](std::optional<Date> day) {
        const auto living = alive.lock();
        if (!living || !*living || generation != m_generation)
            return;
        landed(day);
    });
}

void MacTimelineJumper::cancelInFlight()
{
    m_inFlight = false;
    m_inFlightIsRepeat = false;
    ++m_generation;
}

void MacTimelineJumper::landed(std::optional<Date> day)
{
    m_inFlight = false;
    m_inFlightIsRepeat = false;
    if (!day) {
        if (!(m_isHolding && m_saidNothingThisHold)) {
            if (m_isHolding)
                m_saidNothingThisHold = true;
            nothing();
        }
    } else {
        if (m_isHolding)
            m_landedThisHold = true;
        land(*day, !m_isHolding);
    }
    if (m_releaseAwaitsLanding) {
        m_releaseAwaitsLanding = false;
        endHold(true);
    }
}

void MacTimelineJumper::watchHold()
{
    if (m_watchStop)
        *m_watchStop = true;
    m_watchStop = std::make_shared<bool>(false);
    std::weak_ptr<bool> alive = m_alive;
    auto watching = macTimelineHoldWatch(m_clock, holdLimit, m_watchStop, [this, alive] {
        if (const auto living = alive.lock(); living && *living)
            release();
    });
    Q_UNUSED(watching);
}

void MacTimelineJumper::holdStep(bool forward)
{
    if (!m_isHolding) {
        m_isHolding = true;
        m_saidNothingThisHold = false;
        m_releaseAwaitsLanding = false;
        m_landedThisHold = false;
        holding(true);
    }
    watchHold();
    if (!m_inFlight)
        jump(forward, true);
}

void MacTimelineJumper::release()
{
    if (m_watchStop)
        *m_watchStop = true;
    m_watchStop.reset();
    if (!m_isHolding)
        return;
    if (m_inFlightIsRepeat)
        cancelInFlight();
    if (!m_inFlight)
        endHold(true);
    else
        m_releaseAwaitsLanding = true;
}

void MacTimelineJumper::endHold(bool speak)
{
    m_isHolding = false;
    m_releaseAwaitsLanding = false;
    holding(false);
    if (speak && m_landedThisHold)
        announce(currentDay());
    m_landedThisHold = false;
}

void MacTimelineJumper::stop()
{
    if (m_watchStop)
        *m_watchStop = true;
    m_watchStop.reset();
    cancelInFlight();
    if (m_isHolding) {
        m_isHolding = false;
        m_releaseAwaitsLanding = false;
        holding(false);
        m_landedThisHold = false;
    }
}

} // namespace tev
