#include "TevMac/App/PostAuthGate.h"

#include "TevMac/App/StoreRecoveryContinuity.h"
#include "TevMac/Store/CoreDataModels.h"

namespace tev {

bool isFullAccount(const CDUserProfile& profile, const UserDefaults& defaults)
{
    if (!profile.isSignedIn())
        return false;
    if (!profile.email().value_or(QString()).isEmpty())
        return true;
    return StoreRecoveryContinuity::hasRefilledFullAccount(profile.id(), defaults);
}

PostAuthGate::Verdict PostAuthGate::judge(bool ended, std::optional<Event> element, const Facts& facts, Date startedAt,
                                          Date now, Motion& motion)
{
    if (ended)
        return Verdict::failed;
    if (facts.processed != motion.processed || facts.activity != motion.activity)
        motion = Motion{facts.processed, facts.activity, now};
    if (element == Event::contentReady) {
        const bool pulledSinceStart = facts.lastCleanPullConclusionAt
                                      && facts.lastCleanPullConclusionAt->secondsSince2001() >= startedAt.secondsSince2001();
        return pulledSinceStart ? Verdict::succeeded : Verdict::failed;
    }
    if (facts.offline)
        return Verdict::failed;
    if (element == Event::completed)
        return Verdict::failed;
    if (now.secondsSince2001() - motion.lastMotionAt.secondsSince2001() > stallLimitSeconds)
        return Verdict::failed;
    return Verdict::waiting;
}

QCoro::Task<> PostAuthGate::tick(SleepClock::Duration interval, MainQueue<std::optional<Event>> into,
                                 SleepClock& clock, CancellationToken token)
{
    while (!token.isCancelled()) {
        auto awaited12 = clock.sleep(interval, token);
        const bool slept = co_await std::move(awaited12);
        if (!slept || token.isCancelled())
            co_return;
        into.push(std::nullopt);
    }
}

} // namespace tev
