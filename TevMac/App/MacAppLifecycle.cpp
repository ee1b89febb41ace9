#include "TevMac/App/MacAppLifecycle.h"

#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Lifecycle/ClockChangeWatcher.h"
#include "Platform/Lifecycle/SystemEventSource.h"
#include "TevCore/EncryptionError.h"
#include "TevMac/App/MacApplicationEvents.h"
#include "TevMac/App/MacLifecycleTarget.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Store/LateCheckoutHour.h"
#include "TevMac/Store/TodoRepeatBookkeeping.h"

#include <QTimer>
#include <chrono>
#include <cmath>

namespace tev {

namespace {

MacAppLifecycle*& lifecycleSharedSlot()
{
    static MacAppLifecycle* lifecycle = nullptr;
    return lifecycle;
}

// The app-group suite: the test suite in a unit-test run.
std::shared_ptr<UserDefaults> lifecycleGroupDefaults()
{
    if (isRunningUnitTests()) {
        UserDefaults* group = testGroupDefaults();
        return group ? std::shared_ptr<UserDefaults>(group, [](UserDefaults*) {}) : nullptr;
    }
    return UserDefaults::appGroup();
}

// Runs `handler` later on the main loop (a notification handled as a task).
void lifecycleLater(QObject* context, std::function<void()> handler)
{
    QTimer::singleShot(0, context, std::move(handler));
}

} // namespace

MacAppLifecycle::MacAppLifecycle(MacLifecycleTarget& target, Sources sources, QObject* parent)
    : QObject(parent), m_target(target), m_sources(sources)
{
}

MacAppLifecycle::~MacAppLifecycle()
{
    if (m_boundaryToken)
        m_boundaryToken->cancel();
    if (m_wakeSyncToken)
        m_wakeSyncToken->cancel();
    for (quint64 token : m_observerTokens)
        NotificationCenter::defaultCenter().removeObserver(token);
    if (lifecycleSharedSlot() == this)
        lifecycleSharedSlot() = nullptr;
}

MacAppLifecycle* MacAppLifecycle::shared()
{
    return lifecycleSharedSlot();
}

void MacAppLifecycle::setShared(MacAppLifecycle* lifecycle)
{
    lifecycleSharedSlot() = lifecycle;
}

SleepClock& MacAppLifecycle::sleepClock() const
{
    return m_sources.sleepClock ? *m_sources.sleepClock : defaultSleepClock();
}

void MacAppLifecycle::start()
{
    if (m_started)
        return;
    m_started = true;
    m_planner = currentPlanner();
    registerSystemObservers();
    m_target.startWidgetMutationWatcher();
    m_target.drainWidgetMutations();
    const QString calendarEventsChanged = QString::fromLatin1(NotificationNames::CalendarEventsChanged);
    m_observerTokens.push_back(NotificationCenter::defaultCenter().addObserver(
        calendarEventsChanged, this, [this](const Notification&) { m_target.scheduleWidgetUpdate(); }));
    if (m_sources.clock)
        connect(m_sources.clock, &ClockChangeWatcher::dayDidChange, this, [this] {
            lifecycleLater(this, [this] {
                m_target.scheduleWidgetUpdate();
                // Open pages recompute their open day.
                NotificationCenter::defaultCenter().post(MacOpenDayObserver::dayChangedNotification);
            });
        });
    scheduleDayBoundary();
    registerNotificationObservers();
    m_target.startWatches();
}

void MacAppLifecycle::attachSystemEvents(SystemEventSource* system)
{
    if (!system || m_sources.system)
        return;
    m_sources.system = system;
    if (m_started)
        observeSystem(*system);
}

void MacAppLifecycle::registerSystemObservers()
{
    if (m_sources.application)
        connect(m_sources.application, &MacApplicationEvents::didFinishLaunching, this, &MacAppLifecycle::didFinishLaunching);
    if (m_sources.system)
        observeSystem(*m_sources.system);
}

void MacAppLifecycle::observeSystem(SystemEventSource& source)
{
    SystemEventSource* system = &source;
    connect(system, &SystemEventSource::willSleep, this, &MacAppLifecycle::willSleep);
    connect(system, &SystemEventSource::willPowerOff, this, &MacAppLifecycle::willPowerOff);
    connect(system, &SystemEventSource::didWake, this, [this] { lifecycleLater(this, [this] { didWake(); }); });
    const auto lockLater = [this] { lifecycleLater(this, [this] { screenDidLock(); }); };
    connect(system, &SystemEventSource::screensaverDidStart, this, lockLater);
    connect(system, &SystemEventSource::screenDidLock, this, lockLater);
    connect(system, &SystemEventSource::screenDidUnlock, this,
            [this] { lifecycleLater(this, [this] { screenDidUnlock(); }); });
}

void MacAppLifecycle::registerNotificationObservers()
{
    if (m_sources.clock) {
        connect(m_sources.clock, &ClockChangeWatcher::timeZoneDidChange, this, [this] {
            clockDidChange();
            NotificationCenter::defaultCenter().post(MacOpenDayObserver::timeZoneChangedNotification);
        });
        connect(m_sources.clock, &ClockChangeWatcher::clockDidChange, this, &MacAppLifecycle::clockDidChange);
    }
    if (MacApplicationEvents* app = m_sources.application) {
        connect(app, &MacApplicationEvents::willTerminate, this, &MacAppLifecycle::willTerminate);
        connect(app, &MacApplicationEvents::didBecomeActive, this, &MacAppLifecycle::didBecomeActive);
        connect(app, &MacApplicationEvents::didResignActive, this, &MacAppLifecycle::didResignActive);
        connect(app, &MacApplicationEvents::screenParametersDidChange, this,
                [this] { m_target.noteApplicationBackgrounded(); });
    }
    NotificationCenter& center = NotificationCenter::defaultCenter();
    const auto observe = [&](const char* name, std::function<void()> handler) {
        m_observerTokens.push_back(center.addObserver(QString::fromLatin1(name), this,
                                                      [handler = std::move(handler)](const Notification&) { handler(); }));
    };
    observe(NotificationNames::UserSignedOut, [this] { userDidSignOut(); });
    observe(NotificationNames::SyncEntitiesChanged, [this] { m_target.reloadContent(); });
    observe(NotificationNames::UserProfileUpdated, [this] {
        m_target.applyProfileTheme();
        checkPlannerChange();
    });
    observe(NotificationNames::ThemeChanged, [this] { m_target.applyProfileTheme(); });
    observe(TevCoreMEKDidChange, [this] { lifecycleLater(this, [this] { recheckMEK(); }); });
    // A new late-checkout hour moves the next boundary.
    m_observerTokens.push_back(center.addObserver(QStringLiteral("TevOpenDayBoundaryChanged"), this, [this](const Notification&) {
        if (cachedLateCheckoutHour() != m_scheduledBoundaryHour)
            scheduleDayBoundary();
    }));
}

QCoro::Task<> MacAppLifecycle::recheckMEK()
{
    co_await m_target.recheckMEKReauthPending();
}

MacPlannerWatch MacAppLifecycle::currentPlanner() const
{
    MacPlannerWatch watch;
    watch.plannerId = m_target.profileId();
    watch.storeGeneration = m_target.localStoreGeneration();
    return watch;
}

// ---- Handlers ------------------------------------------------------------

void MacAppLifecycle::didFinishLaunching()
{
    if (m_target.storeUnavailable())
        return;
    if (!m_launchLatch.claim())
        return;
    if (isRunningUnitTests())
        return;
    m_target.bootstrap();
}

void MacAppLifecycle::willSleep()
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::TevFlushOpenEditors));
    m_target.saveStore();
    m_target.setLockPromptArmed(false);
    m_target.relockForSleep();
    if (m_wakeSyncToken) {
        m_wakeSyncToken->cancel();
        m_wakeSyncToken.reset();
    }
    m_target.suspendPushListener();
    m_target.pauseSync();
}

void MacAppLifecycle::willPowerOff()
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::TevFlushOpenEditors));
    m_target.saveStore();
}

void MacAppLifecycle::didWake()
{
    if (!m_target.lockPromptIsEvaluating())
        m_target.setLockPromptArmed(true);
    m_target.relockAfterWake();
    m_target.authenticateIfArmed();
    m_target.resumePushListener();
    m_target.advanceResumeEpoch();
    m_target.drainWidgetMutations();
    m_target.scheduleWidgetUpdate();
    scheduleDayBoundary();
    if (m_wakeSyncToken)
        m_wakeSyncToken->cancel();
    m_wakeSyncToken = CancellationToken();
    runWakeSync(*m_wakeSyncToken);
    NotificationCenter::defaultCenter().post(MacOpenDayObserver::didWakeNotification);
}

QCoro::Task<> MacAppLifecycle::runWakeSync(CancellationToken token)
{
    co_await tev::sleep(std::chrono::milliseconds(wakeSyncDelayMs), sleepClock(), token);
    if (token.isCancelled())
        co_return;
    if (m_wakeSyncToken == token)
        m_wakeSyncToken.reset();
    if (!m_target.onboardingComplete())
        co_return;
    m_target.refreshForClockChange(true);
    co_await m_target.syncNow();
}

void MacAppLifecycle::screenDidLock()
{
    if (!m_target.lockPromptIsEvaluating())
        m_target.setLockPromptArmed(true);
    m_target.relockForSleep();
}

void MacAppLifecycle::screenDidUnlock()
{
    if (!m_target.lockPromptIsEvaluating())
        m_target.setLockPromptArmed(true);
    m_target.authenticateIfArmed();
}

void MacAppLifecycle::clockDidChange()
{
    m_target.scheduleWidgetUpdate();
    scheduleDayBoundary();
    if (m_target.onboardingComplete())
        m_target.refreshForClockChange(true);
}

void MacAppLifecycle::willTerminate()
{
    if (m_target.hasUnsentThemePick())
        m_target.markProfileForSync();
    m_target.saveStore();
    m_target.flushPendingWidgetUpdate();
}

void MacAppLifecycle::didBecomeActive()
{
    lifecycleLater(this, [this] {
        m_target.noteApplicationBackgrounded();
        refreshOnActivation();
    });
    recordActivation();
}

QCoro::Task<> MacAppLifecycle::refreshOnActivation()
{
    if (m_target.isLocked())
        co_return;
    const Date now = Clock::current().now();
    if (now.secondsSince2001() - m_lastActivationRefresh.secondsSince2001() < activationRefreshInterval)
        co_return;
    if (!m_target.onboardingComplete())
        co_return;
    const bool hasCredentials = co_await m_target.hasBackendCredentials();
    const bool signupOwed = appDefaults().boolValue(QStringLiteral("TevNeedsAnonymousSignup"));
    if (!hasCredentials && !signupOwed)
        co_return;
    m_lastActivationRefresh = Clock::current().now();
    co_await m_target.runActivationSessionPass();
}

void MacAppLifecycle::recordActivation()
{
    if (m_foregroundReturn.hasResignedActive) {
        m_foregroundReturn.hasResignedActive = false;
        m_target.recordWarmOpen();
    }
    m_target.confirmWidgetReloadsWhenActive();
    m_target.returnToMainWindowIfWaiting();
    m_target.recheckPlacedWidgets();
}

bool MacAppLifecycle::resignationCounts(bool promptIsEvaluating, std::optional<Date> promptLastFinished, Date now)
{
    if (promptIsEvaluating)
        return false;
    if (promptLastFinished && now.secondsSince2001() - promptLastFinished->secondsSince2001() <= lockPromptGrace)
        return false;
    return true;
}

void MacAppLifecycle::didResignActive()
{
    const Date now = Clock::current().now();
    if (resignationCounts(m_target.lockPromptIsEvaluating(), m_target.lockPromptLastFinished(), now))
        m_foregroundReturn.hasResignedActive = true;
    m_target.armLockPromptAfterResign(now);
    flushOpenNotes();
}

bool MacAppLifecycle::flushOpenNotes()
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::TevFlushOpenEditors));
    m_target.saveStore();
    for (const Uuid& id : m_target.openEditorNoteIds()) {
        if (m_target.noteNeedsSync(id).value_or(false)) {
            m_target.noteLocalChange();
            return true;
        }
    }
    return false;
}

void MacAppLifecycle::userDidSignOut()
{
    m_target.handleSignOut();
    m_target.dismissMEKReauth();
    resetAfterSignOut();
    m_planner = currentPlanner();
}

// ---- Day boundary ----------------------------------------------------------

void MacAppLifecycle::scheduleDayBoundary()
{
    if (m_boundaryToken)
        m_boundaryToken->cancel();
    m_boundaryToken = CancellationToken();
    m_scheduledBoundaryHour = cachedLateCheckoutHour();
    runBoundaryLoop(*m_boundaryToken);
}

QCoro::Task<> MacAppLifecycle::runBoundaryLoop(CancellationToken token)
{
    while (!token.isCancelled()) {
        const Date now = Clock::current().now();
        const Calendar calendar = Calendar::current();
        DateComponents boundary;
        boundary.hour = cachedLateCheckoutHour();
        boundary.minute = 0;
        boundary.second = 0;
        const std::optional<Date> next = calendar.nextDate(now, boundary, Calendar::MatchingPolicy::nextTime,
                                                           Calendar::RepeatedTimePolicy::first,
                                                           Calendar::SearchDirection::forward);
        if (!next)
            break;
        const double seconds = std::max(next->secondsSince2001() - now.secondsSince2001(), 1.0);
        co_await tev::sleep(std::chrono::milliseconds(std::llround(seconds * 1000)), sleepClock(), token);
        if (token.isCancelled())
            co_return;
        rollOver();
    }
    if (m_boundaryToken == token)
        m_boundaryToken.reset();
}

void MacAppLifecycle::rollOver()
{
    m_target.scheduleWidgetUpdate();
    if (m_target.onboardingComplete())
        m_target.refreshForClockChange(true);
    emit dayBoundaryPassed();
}

// ---- Planner watch and sign-out ---------------------------------------------

void MacAppLifecycle::checkPlannerChange()
{
    applyPlannerChange(
        m_planner.observe(m_target.profileId(), m_target.profileIsFullAccount(), m_target.localStoreGeneration()));
}

void MacAppLifecycle::applyPlannerChange(MacPlannerChange change)
{
    switch (change) {
    case MacPlannerChange::unchanged:
        return;
    case MacPlannerChange::switchedWithNewStore:
        m_target.forgetPlannerWindows();
        appDefaults().removeObject(QStringLiteral("macOpenNoteId"));
        [[fallthrough]];
    case MacPlannerChange::switched:
        m_target.forgetPlannerUndoAndKeptCards();
        return;
    }
}

void MacAppLifecycle::resetAfterSignOut()
{
    m_target.resetInterfaceAfterSignOut();
    UserDefaults& defaults = appDefaults();
    for (const char* key : {"macSelectedPlace", "macOpenNoteId", "macSettingsSection", "macConflictNotices"})
        defaults.removeObject(QString::fromLatin1(key));
    takeSeriesThatLostATodo(defaults);
    setSeparatesEventsFromTodos(false);
    setLateCheckoutHour(5); // restarts the boundary task when the hour was another one
    if (const auto group = lifecycleGroupDefaults()) {
        group->removeObject(QStringLiteral("TevSeparateEventsFromTodos"));
        group->removeObject(QStringLiteral("TevLateCheckoutHour"));
    }
    for (const char* key : {"TevWeekStart", "TevEventDefaultAlert.timed", "TevEventDefaultAlert.allDay"})
        defaults.removeObject(QString::fromLatin1(key));
}

} // namespace tev
