#include "TevMac/Habits/MacHabitsTimeline.h"

#include "Platform/Async/SleepClock.h"

#include <QPointer>
#include <QCoroTask>

namespace tev {

namespace {
QCoro::Task<> runTimeline(SleepClock* clock, QPointer<MacHabitsTimeline> owner, std::function<void()> tick,
                          CancellationToken token)
{
    while (true) {
        const bool slept = co_await clock->sleep(std::chrono::seconds(MacHabitsTimeline::periodSeconds), token);
        if (!slept || !owner || token.isCancelled())
            co_return;
        tick();
    }
}
} // namespace

MacHabitsTimeline::MacHabitsTimeline(SleepClock& clock, std::function<void()> tick, QObject* parent)
    : QObject(parent)
{
    runTimeline(&clock, QPointer<MacHabitsTimeline>(this), std::move(tick), m_token);
}

MacHabitsTimeline::~MacHabitsTimeline()
{
    m_token.cancel();
}

} // namespace tev
