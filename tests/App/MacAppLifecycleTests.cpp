// The lifecycle observers over fakes: sleep and wake, activation, termination, the day
// boundary on an injected clock, the planner watch and the reset after sign-out.

#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Lifecycle/ClockChangeWatcher.h"
#include "Platform/Lifecycle/SystemEventSource.h"
#include "TevMac/App/MacAppLifecycle.h"
#include "TevMac/App/MacApplicationEvents.h"
#include "TevMac/App/MacLifecycleTarget.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Store/LateCheckoutHour.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace MacAppLifecycleTests {
using namespace tev;
using namespace std::chrono_literals;

// Records the calls the observers make, by name, in order.
struct RecordingTarget : MacLifecycleTarget {
    QStringList calls;
    bool unavailable = false;
    bool onboarded = true;
    bool locked = false;
    bool credentials = true;
    bool evaluating = false;
    std::optional<Date> promptFinished;
    std::optional<Uuid> profile;
    bool fullAccount = true;
    qint64 storeGeneration = 0;
    std::vector<Uuid> openNotes;
    QHash<Uuid, bool> needsSync;
    bool unsentTheme = false;

    void note(const char* name) { calls << QString::fromLatin1(name); }
    int count(const char* name) const { return int(calls.count(QString::fromLatin1(name))); }

    bool storeUnavailable() const override { return unavailable; }
    bool onboardingComplete() const override { return onboarded; }
    std::optional<Uuid> profileId() const override { return profile; }
    bool profileIsFullAccount() const override { return fullAccount; }
    qint64 localStoreGeneration() const override { return storeGeneration; }
    void bootstrap() override { note("bootstrap"); }
    void reloadContent() override { note("reloadContent"); }
    void applyProfileTheme() override { note("applyProfileTheme"); }
    void handleSignOut() override { note("handleSignOut"); }
    void dismissMEKReauth() override { note("dismissMEKReauth"); }
    void refreshForClockChange(bool) override { note("refreshForClockChange"); }
    QCoro::Task<> runActivationSessionPass() override { note("sessionPass"); co_return; }
    void recordWarmOpen() override { note("warmOpen"); }
    QCoro::Task<bool> hasBackendCredentials() override { co_return credentials; }
    bool hasUnsentThemePick() const override { return unsentTheme; }
    void markProfileForSync() override { note("markProfileForSync"); }
    void saveStore() override { note("save"); }
    std::vector<Uuid> openEditorNoteIds() const override { return openNotes; }
    std::optional<bool> noteNeedsSync(const Uuid& id) const override
    {
        return needsSync.contains(id) ? std::optional<bool>(needsSync.value(id)) : std::nullopt;
    }
    bool isLocked() const override { return locked; }
    void relockForSleep() override { note("relockForSleep"); }
    void relockAfterWake() override { note("relockAfterWake"); }
    void noteApplicationBackgrounded() override { note("backgrounded"); }
    bool lockPromptIsEvaluating() const override { return evaluating; }
    std::optional<Date> lockPromptLastFinished() const override { return promptFinished; }
    void setLockPromptArmed(bool armed) override { note(armed ? "arm" : "disarm"); }
    void authenticateIfArmed() override { note("authenticate"); }
    void armLockPromptAfterResign(Date) override { note("armAfterResign"); }
    void suspendPushListener() override { note("suspendPush"); }
    void resumePushListener() override { note("resumePush"); }
    void pauseSync() override { note("pauseSync"); }
    QCoro::Task<> syncNow() override { note("syncNow"); co_return; }
    void noteLocalChange() override { note("noteLocalChange"); }
    void advanceResumeEpoch() override { note("resumeEpoch"); }
    void startWidgetMutationWatcher() override { note("startWidgetWatcher"); }
    void drainWidgetMutations() override { note("drainWidgets"); }
    void scheduleWidgetUpdate() override { note("widgetUpdate"); }
    void flushPendingWidgetUpdate() override { note("flushWidgets"); }
    void confirmWidgetReloadsWhenActive() override { note("confirmReloads"); }
    void recheckPlacedWidgets() override { note("recheckWidgets"); }
    void startWatches() override { note("startWatches"); }
    void returnToMainWindowIfWaiting() override { note("returnToMain"); }
    void forgetPlannerUndoAndKeptCards() override { note("forgetUndo"); }
    void forgetPlannerWindows() override { note("forgetWindows"); }
    void resetInterfaceAfterSignOut() override { note("resetInterface"); }
};

Date utcDate(int y, int mo, int d, int h, int mi, double s)
{
    return Date::fromQDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc())).addingSeconds(s);
}

struct LifecycleTest : ::testing::Test {
    QTemporaryDir folder;
    RecordingTarget target;
    SystemEventSource system;
    ClockChangeWatcher clockWatcher {{folder.filePath(QStringLiteral("localtime")), false, false}};
    MacApplicationEvents application;
    TestSleepClock sleepClock;
    TestClock clock {utcDate(2026, 12, 17, 10, 0, 0)};
    ScopedClockOverride clockOverride {clock};
    std::unique_ptr<MacAppLifecycle> lifecycle;

    LifecycleTest()
    {
        setLateCheckoutHour(5);
        lifecycle = std::make_unique<MacAppLifecycle>(
            target, MacAppLifecycle::Sources {&system, &clockWatcher, &application, &sleepClock});
    }

    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // Moves both clocks: the wall clock and the sleeps.
    void pass(std::chrono::milliseconds by)
    {
        clock.advance(double(by.count()) / 1000.0);
        sleepClock.advance(by);
        settle();
    }
    void startClean()
    {
        lifecycle->start();
        settle();
        target.calls.clear();
    }
};

TEST_F(LifecycleTest, StartsOnceWithOneBoundaryTask)
{
    lifecycle->start();
    lifecycle->start();
    settle();
    EXPECT_EQ(target.calls, (QStringList {"startWidgetWatcher", "drainWidgets", "startWatches"}));
    EXPECT_EQ(sleepClock.sleeperCount(), 1); // the day boundary
    target.calls.clear();
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::CalendarEventsChanged));
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::ThemeChanged));
    EXPECT_EQ(target.calls, (QStringList {"widgetUpdate", "applyProfileTheme"}));
}

// The launch joins the system buses after its first paint: a source attached to a running
// lifecycle is heard like one it started with, and only the first source counts.
TEST_F(LifecycleTest, ASystemSourceAttachedAfterStartIsHeard)
{
    MacAppLifecycle late(target, MacAppLifecycle::Sources {nullptr, &clockWatcher, &application, &sleepClock});
    late.start();
    settle();
    SystemEventSource other;
    late.attachSystemEvents(&system);
    late.attachSystemEvents(&other);
    target.calls.clear();
    emit other.willSleep();
    EXPECT_TRUE(target.calls.isEmpty());
    emit system.willSleep();
    EXPECT_EQ(target.calls, (QStringList {"save", "disarm", "relockForSleep", "suspendPush", "pauseSync"}));
}

TEST_F(LifecycleTest, SleepFlushesSavesLocksAndPausesThenWakeResumesAndSyncsTwoSecondsLater)
{
    startClean();
    int flushes = 0;
    QObject context;
    NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(NotificationNames::TevFlushOpenEditors), &context,
                                                    [&](const Notification&) { ++flushes; });
    emit system.willSleep();
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(target.calls, (QStringList {"save", "disarm", "relockForSleep", "suspendPush", "pauseSync"}));

    target.calls.clear();
    emit system.didWake();
    EXPECT_TRUE(target.calls.isEmpty()); // handled as a task, after the delivery
    settle();
    EXPECT_EQ(target.calls, (QStringList {"arm", "relockAfterWake", "authenticate", "resumePush", "resumeEpoch",
                                          "drainWidgets", "widgetUpdate"}));
    target.calls.clear();
    pass(1999ms);
    EXPECT_EQ(target.count("syncNow"), 0);
    pass(1ms);
    EXPECT_EQ(target.calls.mid(target.calls.size() - 2), (QStringList {"refreshForClockChange", "syncNow"}));
}

TEST_F(LifecycleTest, SleepSoonAfterWakeCancelsTheWakeSyncAndTwoWakesSyncOnce)
{
    startClean();
    emit system.didWake();
    settle();
    pass(1000ms);
    emit system.willSleep();
    pass(5000ms);
    EXPECT_EQ(target.count("syncNow"), 0);

    emit system.didWake();
    settle();
    pass(1500ms);
    emit system.didWake();
    settle();
    pass(1500ms);
    EXPECT_EQ(target.count("syncNow"), 0);
    pass(500ms);
    EXPECT_EQ(target.count("syncNow"), 1);
    pass(5000ms);
    EXPECT_EQ(target.count("syncNow"), 1);
}

TEST_F(LifecycleTest, WakeBeforeOnboardingResumesButDoesNotSync)
{
    target.onboarded = false;
    startClean();
    emit system.didWake();
    settle();
    pass(3000ms);
    EXPECT_EQ(target.count("resumePush"), 1);
    EXPECT_EQ(target.count("widgetUpdate"), 1);
    EXPECT_EQ(target.count("syncNow"), 0);
    EXPECT_EQ(target.count("refreshForClockChange"), 0);
}

TEST_F(LifecycleTest, ScreenLockArmsUnlessThePromptIsEvaluating)
{
    startClean();
    emit system.screenDidLock();
    settle();
    EXPECT_EQ(target.calls, (QStringList {"arm", "relockForSleep"}));
    target.calls.clear();
    target.evaluating = true;
    emit system.screensaverDidStart();
    emit system.screenDidUnlock();
    settle();
    EXPECT_EQ(target.calls, (QStringList {"relockForSleep", "authenticate"}));
}

TEST_F(LifecycleTest, LaunchBootstrapsOnlyWithAStoreAndNeverUnderUnitTests)
{
    startClean();
    target.unavailable = true;
    emit application.didFinishLaunching();
    EXPECT_FALSE(lifecycle->launchLatch().isClaimed);
    target.unavailable = false;
    emit application.didFinishLaunching();
    EXPECT_TRUE(lifecycle->launchLatch().isClaimed);
    EXPECT_EQ(target.count("bootstrap"), 0);
}

TEST_F(LifecycleTest, ActivationRefreshRunsAtMostOnceIn900Seconds)
{
    startClean();
    const auto activate = [&] {
        emit application.didBecomeActive();
        settle();
    };
    activate();
    EXPECT_EQ(target.count("sessionPass"), 1);
    pass(600s);
    activate();
    EXPECT_EQ(target.count("sessionPass"), 1);
    pass(300s);
    activate();
    EXPECT_EQ(target.count("sessionPass"), 2);

    // Locked, or nothing to refresh: nothing runs and the throttle does not move.
    const Date last = lifecycle->lastActivationRefresh();
    pass(1000s);
    target.locked = true;
    activate();
    target.locked = false;
    target.credentials = false;
    activate();
    EXPECT_EQ(target.count("sessionPass"), 2);
    EXPECT_EQ(lifecycle->lastActivationRefresh(), last);
    appDefaults().set(QStringLiteral("TevNeedsAnonymousSignup"), true);
    activate();
    appDefaults().removeObject(QStringLiteral("TevNeedsAnonymousSignup"));
    EXPECT_EQ(target.count("sessionPass"), 3);
}

TEST_F(LifecycleTest, AResignationNearTheLockPromptIsNotALeave)
{
    struct Case {
        const char* name;
        bool evaluating;
        std::optional<double> finishedAgo;
        bool warmOpen;
    };
    const std::vector<Case> cases {
        {"prompt evaluating", true, std::nullopt, false},
        {"1 s after the prompt", false, 1.0, false},
        {"1.5 s after the prompt", false, 1.5, false},
        {"2 s after the prompt", false, 2.0, true},
        {"no prompt", false, std::nullopt, true},
    };
    startClean();
    for (const Case& c : cases) {
        target.calls.clear();
        target.evaluating = c.evaluating;
        target.promptFinished = c.finishedAgo ? std::optional<Date>(clock.now().addingSeconds(-*c.finishedAgo)) : std::nullopt;
        emit application.didResignActive();
        target.evaluating = false;
        emit application.didBecomeActive();
        settle();
        EXPECT_EQ(target.count("warmOpen"), c.warmOpen ? 1 : 0) << c.name;
    }
}

TEST_F(LifecycleTest, FirstActivationRecordsNoWarmOpen)
{
    startClean();
    emit application.didBecomeActive();
    settle();
    EXPECT_EQ(target.count("warmOpen"), 0);
    EXPECT_EQ(target.calls.mid(0, 3), (QStringList {"confirmReloads", "returnToMain", "recheckWidgets"}));
}

TEST_F(LifecycleTest, ResigningAsksForASyncOnlyForAnOpenNoteThatNeedsIt)
{
    startClean();
    const Uuid gone = Uuid::create(), clean = Uuid::create(), dirty = Uuid::create(), dirtyToo = Uuid::create();
    target.needsSync = {{clean, false}, {dirty, true}, {dirtyToo, true}};
    emit application.didResignActive();
    EXPECT_EQ(target.count("noteLocalChange"), 0);
    target.openNotes = {gone, clean, dirty, dirtyToo};
    emit application.didResignActive();
    EXPECT_EQ(target.count("noteLocalChange"), 1);
    EXPECT_EQ(target.count("save"), 2);
}

TEST_F(LifecycleTest, QuittingWithAnUnsentThemeMarksTheProfileBeforeSavingAndFlushingWidgets)
{
    startClean();
    target.unsentTheme = true;
    emit application.willTerminate();
    EXPECT_EQ(target.calls, (QStringList {"markProfileForSync", "save", "flushWidgets"}));
}

TEST_F(LifecycleTest, AZoneOrClockChangeRestartsTheBoundaryAndRefreshesOnceOnboarded)
{
    startClean();
    emit clockWatcher.timeZoneDidChange();
    EXPECT_EQ(target.calls, (QStringList {"widgetUpdate", "refreshForClockChange"}));
    settle();
    EXPECT_EQ(sleepClock.sleeperCount(), 1);
    target.onboarded = false;
    target.calls.clear();
    emit clockWatcher.clockDidChange();
    EXPECT_EQ(target.calls, (QStringList {"widgetUpdate"}));
}

TEST_F(LifecycleTest, DayChangesWakesAndZoneChangesReachTheOpenDayObservers)
{
    startClean();
    QStringList heard;
    QObject context;
    for (const QString& name : {MacOpenDayObserver::dayChangedNotification, MacOpenDayObserver::didWakeNotification,
                                MacOpenDayObserver::timeZoneChangedNotification})
        NotificationCenter::defaultCenter().addObserver(name, &context, [&heard, name](const Notification&) { heard << name; });
    emit clockWatcher.timeZoneDidChange();
    emit clockWatcher.clockDidChange(); // a clock change alone is no new day
    emit clockWatcher.dayDidChange();
    emit system.didWake();
    settle();
    EXPECT_EQ(heard, (QStringList{MacOpenDayObserver::timeZoneChangedNotification, MacOpenDayObserver::dayChangedNotification,
                                  MacOpenDayObserver::didWakeNotification}));
}

// ---- Day boundary ----------------------------------------------------------

TEST_F(LifecycleTest, TheDayRollsOverAtTheBoundaryHour)
{
    clock.set(utcDate(2026, 12, 17, 4, 59, 30));
    startClean();
    pass(29s);
    EXPECT_EQ(target.count("refreshForClockChange"), 0);
    pass(1s);
    EXPECT_EQ(target.calls, (QStringList {"widgetUpdate", "refreshForClockChange"}));

    // At 05:00:00.5 the next boundary is a day away.
    target.calls.clear();
    pass(500ms);
    pass(24h - 1s);
    EXPECT_EQ(target.count("widgetUpdate"), 0);
    pass(1s);
    EXPECT_EQ(target.count("widgetUpdate"), 1);
}

TEST_F(LifecycleTest, ABoundaryLessThanASecondAwaySleepsOneSecond)
{
    clock.set(utcDate(2026, 12, 17, 4, 59, 59.6));
    startClean();
    clock.advance(0.4); // the wall clock reaches 05:00 while the sleep still waits
    sleepClock.advance(400ms);
    settle();
    EXPECT_EQ(target.count("widgetUpdate"), 0);
    sleepClock.advance(600ms);
    settle();
    EXPECT_EQ(target.count("widgetUpdate"), 1);
}

TEST_F(LifecycleTest, ANewBoundaryHourRestartsTheTask)
{
    clock.set(utcDate(2026, 12, 17, 3, 0, 0));
    startClean();
    setLateCheckoutHour(2);
    settle();
    EXPECT_EQ(sleepClock.sleeperCount(), 1);
    pass(2h); // 05:00 passes without a rollover
    EXPECT_EQ(target.count("widgetUpdate"), 0);
    pass(21h);
    EXPECT_EQ(target.count("widgetUpdate"), 1);
    setLateCheckoutHour(5);
}

TEST_F(LifecycleTest, ABoundaryInADaylightSavingGapRollsOverAtTheNextExistingTime)
{
    ScopedTimeZoneOverride berlin(*TimeZone::fromIdentifier(QStringLiteral("Europe/Berlin")));
    setLateCheckoutHour(2);
    // 2026-03-29 in Berlin: 02:00 does not exist, clocks go from 02:00 to 03:00 (01:00 UTC).
    clock.set(utcDate(2026, 3, 29, 0, 30, 0));
    startClean();
    pass(30min - 1s);
    EXPECT_EQ(target.count("widgetUpdate"), 0);
    pass(1s);
    EXPECT_EQ(target.count("widgetUpdate"), 1);
    setLateCheckoutHour(5);
}

TEST_F(LifecycleTest, ARollOverBeforeOnboardingOnlyUpdatesWidgets)
{
    target.onboarded = false;
    clock.set(utcDate(2026, 12, 17, 4, 0, 0));
    startClean();
    pass(1h);
    EXPECT_EQ(target.calls, (QStringList {"widgetUpdate"}));
}

// ---- Planner watch and sign-out -----------------------------------------------

TEST(MacPlannerWatchTest, OnlyAnotherFullAccountIsASwitch)
{
    const Uuid a = Uuid::create(), b = Uuid::create(), c = Uuid::create();
    struct Step {
        const char* name;
        std::optional<Uuid> id;
        bool full;
        qint64 generation;
        MacPlannerChange change;
    };
    const std::vector<Step> steps {
        {"same planner", a, true, 0, MacPlannerChange::unchanged},
        {"another full account", b, true, 0, MacPlannerChange::switched},
        {"an anonymous planner", c, false, 7, MacPlannerChange::unchanged},
        {"a full account on a new store", a, true, 3, MacPlannerChange::switchedWithNewStore},
        {"no profile", std::nullopt, true, 9, MacPlannerChange::unchanged},
        {"both empty", std::nullopt, true, 9, MacPlannerChange::unchanged},
    };
    MacPlannerWatch watch {a, 0};
    for (const Step& step : steps)
        EXPECT_EQ(watch.observe(step.id, step.full, step.generation), step.change) << step.name;
    EXPECT_EQ(watch.storeGeneration, 3);

    // The anonymous planner turning full under the same id changes nothing.
    MacPlannerWatch same {c, 0};
    EXPECT_EQ(same.observe(c, true, 0), MacPlannerChange::unchanged);
}

TEST_F(LifecycleTest, ProfileUpdatesDropTheStateOfTheOtherPlanner)
{
    target.profile = Uuid::create();
    startClean();
    target.profile = Uuid::create();
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::UserProfileUpdated));
    EXPECT_EQ(target.calls, (QStringList {"applyProfileTheme", "forgetUndo"}));

    target.calls.clear();
    appDefaults().set(QStringLiteral("macOpenNoteId"), QStringLiteral("x"));
    target.profile = Uuid::create();
    target.storeGeneration = 2;
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::UserProfileUpdated));
    EXPECT_EQ(target.calls, (QStringList {"applyProfileTheme", "forgetWindows", "forgetUndo"}));
    EXPECT_FALSE(appDefaults().object(QStringLiteral("macOpenNoteId")).isValid());
}

TEST_F(LifecycleTest, SignOutClearsThePlannerSettingsAndTheBoundaryHourReadsFive)
{
    startClean();
    UserDefaults& defaults = appDefaults();
    const QStringList keys {"macSelectedPlace", "macOpenNoteId", "macSettingsSection", "macConflictNotices",
                            "TevWeekStart", "TevEventDefaultAlert.timed", "TevEventDefaultAlert.allDay"};
    for (const QString& key : keys)
        defaults.set(key, QStringLiteral("kept"));
    setLateCheckoutHour(2);
    ASSERT_NE(testGroupDefaults(), nullptr);
    testGroupDefaults()->set(QStringLiteral("TevSeparateEventsFromTodos"), true);

    target.profile = Uuid::create();
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::UserSignedOut));
    EXPECT_EQ(target.calls.mid(0, 3), (QStringList {"handleSignOut", "dismissMEKReauth", "resetInterface"}));
    for (const QString& key : keys)
        EXPECT_FALSE(defaults.object(key).isValid()) << key.toStdString();
    EXPECT_FALSE(testGroupDefaults()->object(QStringLiteral("TevSeparateEventsFromTodos")).isValid());
    EXPECT_FALSE(testGroupDefaults()->object(QStringLiteral("TevLateCheckoutHour")).isValid());
    EXPECT_EQ(cachedLateCheckoutHour(), 5);
    EXPECT_EQ(lateCheckoutHour(), 5);
    EXPECT_EQ(lifecycle->planner().plannerId, target.profile);
}

} // namespace MacAppLifecycleTests
