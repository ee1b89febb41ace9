#pragma once

#include "Platform/Async/CancellationToken.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/App/MacPlannerWatch.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <optional>

namespace tev {

class ClockChangeWatcher;
class MacApplicationEvents;
class MacLifecycleTarget;
class SleepClock;
class SystemEventSource;

// Whether the application really left the foreground since it was last activated.
struct MacForegroundReturn {
    bool hasResignedActive = false;
};

// The one owner of the application-wide observers: launch, sleep and wake, power-off, the
// screen saver and lock, activation, termination, day, zone and clock changes, screens, and
// the app's own notifications. Each event becomes a short fixed sequence of calls on the
// target. It also runs the day-boundary task (rolling the planner over at the late-checkout
// hour), the planner watch and the reset after sign-out. Main thread only; the composition
// root owns it, tests build their own over fakes.
class MacAppLifecycle : public QObject {
    Q_OBJECT
public:
    struct Sources {
        SystemEventSource* system = nullptr;
        ClockChangeWatcher* clock = nullptr;
        MacApplicationEvents* application = nullptr;
        SleepClock* sleepClock = nullptr; // null: the process's sleep clock
    };

    static constexpr double activationRefreshInterval = 900;
    static constexpr double lockPromptGrace = 1.5;
    static constexpr int wakeSyncDelayMs = 2000;

    MacAppLifecycle(MacLifecycleTarget& target, Sources sources, QObject* parent = nullptr);
    ~MacAppLifecycle() override;

    // The root's instance, or null.
    static MacAppLifecycle* shared();
    static void setShared(MacAppLifecycle* lifecycle);

    // Installs everything once; later calls do nothing.
    void start();
    // Sleep, power-off and lock events from a source made after the lifecycle (the launch
    // connects to the system buses once its first page is painted). Only the first counts.
    void attachSystemEvents(SystemEventSource* system);
    bool isStarted() const { return m_started; }
    // (Re)starts the day-boundary task.
    void scheduleDayBoundary();
    // Runs on "UserProfileUpdated".
    void checkPlannerChange();
    void applyPlannerChange(MacPlannerChange change);
    void resetAfterSignOut();

    // A deactivation counts as leaving the app unless the lock's prompt is evaluating or
    // finished at most 1.5 seconds ago.
    static bool resignationCounts(bool promptIsEvaluating, std::optional<Date> promptLastFinished, Date now);

    // Held here for the root view's one restore of the last place.
    MacOnceLatch& placeRestoreLatch() { return m_placeRestoreLatch; }
    const MacOnceLatch& launchLatch() const { return m_launchLatch; }
    const MacPlannerWatch& planner() const { return m_planner; }
    const MacForegroundReturn& foregroundReturn() const { return m_foregroundReturn; }
    Date lastActivationRefresh() const { return m_lastActivationRefresh; }
    bool hasDayBoundaryTask() const { return m_boundaryToken.has_value(); }
    bool hasWakeSyncTask() const { return m_wakeSyncToken.has_value(); }

signals:
    // The planner rolled over at the day boundary.
    void dayBoundaryPassed();

private:
    void registerSystemObservers();
    void observeSystem(SystemEventSource& system);
    void registerNotificationObservers();
    MacPlannerWatch currentPlanner() const;

    void didFinishLaunching();
    void willSleep();
    void willPowerOff();
    void didWake();
    void screenDidLock();
    void screenDidUnlock();
    void clockDidChange();
    void willTerminate();
    void didBecomeActive();
    void recordActivation();
    void didResignActive();
    bool flushOpenNotes();
    void userDidSignOut();

    QCoro::Task<> runWakeSync(CancellationToken token);
    QCoro::Task<> refreshOnActivation();
    QCoro::Task<> runBoundaryLoop(CancellationToken token);
    QCoro::Task<> recheckMEK();
    void rollOver();
    SleepClock& sleepClock() const;

    MacLifecycleTarget& m_target;
    Sources m_sources;
    bool m_started = false;
    Date m_lastActivationRefresh = Date::distantPast();
    MacForegroundReturn m_foregroundReturn;
    std::optional<CancellationToken> m_wakeSyncToken;
    std::optional<CancellationToken> m_boundaryToken;
    MacOnceLatch m_launchLatch;
    MacOnceLatch m_placeRestoreLatch;
    MacPlannerWatch m_planner;
    int m_scheduledBoundaryHour = -1;
    std::vector<quint64> m_observerTokens;
};

} // namespace tev
