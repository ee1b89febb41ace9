#pragma once

#include "Platform/Async/SharedTask.h"
#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "Platform/Store/StoreObject.h"
#include "TevMac/App/AnalyticsIdentity.h"
#include "TevMac/App/AppSession.h"
#include "TevMac/App/ForegroundSessionWork.h"
#include "TevMac/App/InstallContinuity.h"
#include "TevMac/App/LaunchOnce.h"
#include "TevMac/Kit/PlannerTrail.h"
#include "TevMac/App/PostAuthGate.h"
#include "TevMac/App/StoreRecoveryContinuity.h"
#include "TevMac/Models/Goal.h"
#include "TevMac/Models/Habit.h"
#include "TevMac/Models/Todo.h"
#include "TevMac/Models/TodoRepeatPlan.h"
#include "TevMac/Store/CoreDataModels.h"
#include "TevMac/Store/FailedReads.h"
#include "TevMac/Theme/AppTheme.h"
#include "TevMac/Theme/ColorScheme.h"

#include <QObject>
#include <QUrl>
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tev {

class AppCoordinatorLinks;
class AppServices;
class UserDefaults;

// The root state of the main window: the planner content most pages show (goals, habits,
// to-dos with the derived repeat plan and runs), the theme in force, the profile row views
// read, the flags that decide which branch and walls the window shows and the one-shot
// requests deep links leave. It runs the launch bootstrap and session passes, hands a
// signed-in person into the planner and settles what survived a reinstall or a lost store.
//
// Observed properties notify only when set to a different value; `todosRevision` and
// `profileRevision` count changes the compared values do not show. Owned by the composition
// root; main thread only.
class AppCoordinator : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool storeUnavailable READ storeUnavailable WRITE setStoreUnavailable NOTIFY storeUnavailableChanged)
    Q_PROPERTY(bool isCheckingSession READ isCheckingSession WRITE setIsCheckingSession NOTIFY isCheckingSessionChanged)
    Q_PROPERTY(bool hasLoadedInitialData READ hasLoadedInitialData WRITE setHasLoadedInitialData NOTIFY hasLoadedInitialDataChanged)
    Q_PROPERTY(bool isLoadingPostAuthContent READ isLoadingPostAuthContent WRITE setIsLoadingPostAuthContent NOTIFY isLoadingPostAuthContentChanged)
    Q_PROPERTY(bool postAuthContentLoadFailed READ postAuthContentLoadFailed WRITE setPostAuthContentLoadFailed NOTIFY postAuthContentLoadFailedChanged)
    Q_PROPERTY(bool isLoadingSignOut READ isLoadingSignOut WRITE setIsLoadingSignOut NOTIFY isLoadingSignOutChanged)
    Q_PROPERTY(bool showingPasskeyOffer READ showingPasskeyOffer WRITE setShowingPasskeyOffer NOTIFY showingPasskeyOfferChanged)
    Q_PROPERTY(bool requestNewTodoModal READ requestNewTodoModal WRITE setRequestNewTodoModal NOTIFY requestNewTodoModalChanged)
    Q_PROPERTY(bool requestShowCountdowns READ requestShowCountdowns WRITE setRequestShowCountdowns NOTIFY requestShowCountdownsChanged)
    Q_PROPERTY(bool requestShowGoals READ requestShowGoals WRITE setRequestShowGoals NOTIFY requestShowGoalsChanged)
    Q_PROPERTY(bool requestNewNote READ requestNewNote WRITE setRequestNewNote NOTIFY requestNewNoteChanged)
    Q_PROPERTY(bool requestJournalWrite READ requestJournalWrite WRITE setRequestJournalWrite NOTIFY requestJournalWriteChanged)
    Q_PROPERTY(bool showingRecoveryKeyReminder READ showingRecoveryKeyReminder WRITE setShowingRecoveryKeyReminder NOTIFY showingRecoveryKeyReminderChanged)
    Q_PROPERTY(bool mekReauthPending READ mekReauthPending WRITE setMekReauthPending NOTIFY mekReauthPendingChanged)
    Q_PROPERTY(bool mekReauthRequested READ mekReauthRequested WRITE setMekReauthRequested NOTIFY mekReauthRequestedChanged)
    Q_PROPERTY(bool showingMEKReauth READ showingMEKReauth WRITE setShowingMEKReauth NOTIFY showingMEKReauthChanged)
    Q_PROPERTY(bool sessionEndedPendingReauth READ sessionEndedPendingReauth WRITE setSessionEndedPendingReauth NOTIFY sessionEndedPendingReauthChanged)
    Q_PROPERTY(bool isCelebrationVisible READ isCelebrationVisible WRITE setIsCelebrationVisible NOTIFY isCelebrationVisibleChanged)
    Q_PROPERTY(bool isEnteringPlanner READ isEnteringPlanner WRITE setIsEnteringPlanner NOTIFY isEnteringPlannerChanged)
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(int todosRevision READ todosRevision NOTIFY todosRevisionChanged)
    Q_PROPERTY(int profileRevision READ profileRevision NOTIFY profileRevisionChanged)
public:
    struct LaunchRecoveryKeyGateCheck {
        bool isOwed = false;
        bool operator==(const LaunchRecoveryKeyGateCheck&) const = default;
    };

    struct Options {
        // The sleeps of the passes and the gate; none: the default continuous clock.
        SleepClock* sleepClock = nullptr;
        // Records the theme for drawing code outside the views; none: the theme environment.
        std::function<void(const AppTheme&)> applyThemeChrome;
        // The configured custom link scheme (besides "tev"); none: the build configuration's.
        std::optional<QString> customURLScheme;
        // Analytics client calls; none: the platform's client.
        std::optional<AnalyticsIdentity::Client> analyticsClient;
        // Install continuity's reports (tests see them; unset: the crash reporter outside unit tests).
        std::function<void(const QString&, const QVariantMap&)> installBreadcrumb;
        std::function<void(const QString&)> migrationMessage;
        // The recovery-key gate's report when no parked key exists; unset: the crash reporter.
        std::function<void()> recoveryKeyUnrecoverable;
        // The store-recovery decision report; unset: StoreRecoveryContinuity::report.
        std::function<void(const StoreRecoveryContinuity::Decision&)> reportRecoveryDecision;
    };

    AppCoordinator(AppServices& services, AppCoordinatorLinks& links);
    AppCoordinator(AppServices& services, AppCoordinatorLinks& links, Options options, QObject* parent = nullptr);
    ~AppCoordinator() override;

    bool storeUnavailable() const { return m_storeUnavailable; }
    bool isCheckingSession() const { return m_isCheckingSession; }
    bool hasLoadedInitialData() const { return m_hasLoadedInitialData; }
    bool isLoadingPostAuthContent() const { return m_isLoadingPostAuthContent; }
    bool postAuthContentLoadFailed() const { return m_postAuthContentLoadFailed; }
    bool isLoadingSignOut() const { return m_isLoadingSignOut; }
    bool showingPasskeyOffer() const { return m_showingPasskeyOffer; }
    bool requestNewTodoModal() const { return m_requestNewTodoModal; }
    bool requestShowCountdowns() const { return m_requestShowCountdowns; }
    bool requestShowGoals() const { return m_requestShowGoals; }
    bool requestNewNote() const { return m_requestNewNote; }
    bool requestJournalWrite() const { return m_requestJournalWrite; }
    bool showingRecoveryKeyReminder() const { return m_showingRecoveryKeyReminder; }
    bool mekReauthPending() const { return m_mekReauthPending; }
    bool mekReauthRequested() const { return m_mekReauthRequested; }
    bool showingMEKReauth() const { return m_showingMEKReauth; }
    bool sessionEndedPendingReauth() const { return m_sessionEndedPendingReauth; }
    bool isCelebrationVisible() const { return m_isCelebrationVisible; }
    bool isEnteringPlanner() const { return m_isEnteringPlanner; }
    int selectedTab() const { return m_selectedTab; }
    int todosRevision() const { return m_todosRevision; }
    int profileRevision() const { return m_profileRevision; }
    const std::vector<Goal>& goals() const { return m_goals; }
    const std::vector<Habit>& habits() const { return m_habits; }
    const std::vector<Todo>& todos() const { return *m_todos; }
    // The same list, shared: readers that keep it (the timeline store) hold it without a copy.
    std::shared_ptr<const std::vector<Todo>> sharedTodos() const { return m_todos; }
    const TodoRepeatPlan& repeatPlan() const { return m_repeatPlan; }
    const TodoRepeatRuns& repeatRuns() const { return m_repeatRuns; }
    std::optional<qint64> loadedContentGeneration() const { return m_loadedContentGeneration; }
    const std::optional<QString>& pendingDeepLink() const { return m_pendingDeepLink; }
    const std::optional<Uuid>& requestOpenNoteId() const { return m_requestOpenNoteId; }
    const std::optional<QString>& themeDuringSignOut() const { return m_themeDuringSignOut; }
    const std::optional<Date>& plannerEntryBeganAt() const { return m_plannerEntryBeganAt; }
    const Row<CDUserProfile>& cdUserProfile() const { return m_cdUserProfile; }
    const AppTheme& currentTheme() const { return m_currentTheme; }
    std::optional<ColorScheme> currentColorScheme() const { return m_currentColorScheme; }
    LaunchRecoveryKeyGateCheck launchRecoveryKeyGateCheck() const { return m_launchRecoveryKeyGateCheck; }
    ForegroundSessionWork& foregroundSessionWork() { return m_foregroundSessionWork; }
    bool launchPassFinished() const { return m_launchPassFinished; }
    bool launchFinishedInterruptedSignIn() const { return m_launchFinishedInterruptedSignIn; }
    int launchPassGeneration() const { return m_launchPassGeneration; }
    bool hasLaunchTask() const { return m_launchBootstrapTask.has_value(); }
    bool contentLoadInFlight() const { return m_contentLoadInFlight; }
    bool plannerIsOnScreen() const;

    void setStoreUnavailable(bool value) { setObserved(m_storeUnavailable, value, &AppCoordinator::storeUnavailableChanged); }
    void setIsCheckingSession(bool value) { setObserved(m_isCheckingSession, value, &AppCoordinator::isCheckingSessionChanged); }
    void setHasLoadedInitialData(bool value) { setObserved(m_hasLoadedInitialData, value, &AppCoordinator::hasLoadedInitialDataChanged); }
    void setIsLoadingPostAuthContent(bool value) { setObserved(m_isLoadingPostAuthContent, value, &AppCoordinator::isLoadingPostAuthContentChanged); }
    void setPostAuthContentLoadFailed(bool value) { setObserved(m_postAuthContentLoadFailed, value, &AppCoordinator::postAuthContentLoadFailedChanged); }
    void setIsLoadingSignOut(bool value) { setObserved(m_isLoadingSignOut, value, &AppCoordinator::isLoadingSignOutChanged); }
    void setShowingPasskeyOffer(bool value) { setObserved(m_showingPasskeyOffer, value, &AppCoordinator::showingPasskeyOfferChanged); }
    void setRequestNewTodoModal(bool value) { setObserved(m_requestNewTodoModal, value, &AppCoordinator::requestNewTodoModalChanged); }
    void setRequestShowCountdowns(bool value) { setObserved(m_requestShowCountdowns, value, &AppCoordinator::requestShowCountdownsChanged); }
    void setRequestShowGoals(bool value) { setObserved(m_requestShowGoals, value, &AppCoordinator::requestShowGoalsChanged); }
    void setRequestNewNote(bool value) { setObserved(m_requestNewNote, value, &AppCoordinator::requestNewNoteChanged); }
    void setRequestJournalWrite(bool value) { setObserved(m_requestJournalWrite, value, &AppCoordinator::requestJournalWriteChanged); }
    void setShowingRecoveryKeyReminder(bool value) { setObserved(m_showingRecoveryKeyReminder, value, &AppCoordinator::showingRecoveryKeyReminderChanged); }
    void setMekReauthPending(bool value) { setObserved(m_mekReauthPending, value, &AppCoordinator::mekReauthPendingChanged); }
    void setMekReauthRequested(bool value) { setObserved(m_mekReauthRequested, value, &AppCoordinator::mekReauthRequestedChanged); }
    void setShowingMEKReauth(bool value) { setObserved(m_showingMEKReauth, value, &AppCoordinator::showingMEKReauthChanged); }
    void setSessionEndedPendingReauth(bool value) { setObserved(m_sessionEndedPendingReauth, value, &AppCoordinator::sessionEndedPendingReauthChanged); }
    void setIsCelebrationVisible(bool value) { setObserved(m_isCelebrationVisible, value, &AppCoordinator::isCelebrationVisibleChanged); }
    void setIsEnteringPlanner(bool value) { setObserved(m_isEnteringPlanner, value, &AppCoordinator::isEnteringPlannerChanged); }
    void setSelectedTab(int value) { setObserved(m_selectedTab, value, &AppCoordinator::selectedTabChanged); }
    void setTodos(std::vector<Todo> todos);
    void setGoals(std::vector<Goal> goals);
    void setHabits(std::vector<Habit> habits);
    void setRequestOpenNoteId(std::optional<Uuid> id);
    void setThemeDuringSignOut(std::optional<QString> theme);
    void setPlannerEntryBeganAt(std::optional<Date> at);
    void setCurrentTheme(const AppTheme& theme);
    void setCurrentColorScheme(std::optional<ColorScheme> scheme);
    void setCdUserProfile(Row<CDUserProfile> profile);

    // ---- Content and theme
    void loadAllData();
    // Reads what the launch's first page shows before its window is built, for an onboarded
    // planner while a window is still to paint: the first load's partial read (the rest
    // follows that paint). A first load after it, with nothing written in between, reads
    // nothing again.
    void loadLaunchContent();
    void reloadContent();
    void refreshRepeatRuns();
    void refreshForClockChange();
    void pickTheme(const AppTheme& theme);
    void applyProfileTheme();
    QCoro::Task<> recheckMEKReauth();

    // ---- Launch
    void bootstrap();
    void retryStoreOpen();
    void replayPendingDeepLink();
    // Waits until the launch task (and any that replaced it while waiting) has ended.
    QCoro::Task<> awaitLaunchTask();
    QCoro::Task<> runStoreRecoveryRefill();

    // ---- Sign-in hand-off, sign-out and walls
    void enterPlanner(bool fromOnboarding);
    // A program built without the onboarding flow passes it as a returning person has: the
    // profile is marked onboarded and the content loads as at a returning launch. Nothing
    // when the store is unavailable or the profile is already onboarded.
    void passMissingOnboarding();
    void handleSignOut();
    void clearDeepLinkRequests();
    void requestMEKReauth();
    QCoro::Task<bool> promptMEKReauthIfMissing();
    void finishMEKReauth();
    QCoro::Task<> restoreSessionEndedWall();
    void finishSessionReauth();
    QCoro::Task<> signOutFromSessionEndedWall();
    void offerPasskeyIfPending();

    // ---- Deep links
    // `link` is the link's text as it arrived: its host is compared as written, which a
    // parsed QUrl (lower-casing hosts) would lose.
    void handleDeepLink(const QString& link);
    // The host as written in the link, or none.
    static std::optional<QString> linkHost(const QString& link);

    // ---- Post-sign-in load
    QCoro::Task<> loadPostAuthContent();
    QCoro::Task<> cancelPostAuthContentLoad();

    // ---- Launch session pass
    QCoro::Task<> runLaunchSessionPass(bool owesGateCheck, std::function<void()> onSessionReady = {},
                                       CancellationToken token = {});
    QCoro::Task<bool> hasStoredCredentials();
    QCoro::Task<> retryOwedAnonymousSignup();
    void settleContentAfterSessionPass();
    void checkRecoveryKeyGate();
    // Runs the session pass as a job of `foregroundSessionWork`.
    void startSessionJob();

    // ---- Analytics records of the process
    AnalyticsIdentity& analyticsIdentity() { return *m_analyticsIdentity; }
    // The root's one planner trail, with its open screens.
    ScreenTrail& screenTrail() { return m_plannerTrail.screens(); }
    PlannerTrail& plannerTrail() { return m_plannerTrail; }
    AppSession& appSession() { return *m_appSession; }
    LaunchOnce<InstallContinuity::Decision>& launchOnce() { return m_launchOnce; }
    InstallContinuitySettler& installSettler() { return *m_installSettler; }

    UserDefaults& defaults() const;
    bool profileIsFullAccount() const;

signals:
    void storeUnavailableChanged();
    void isCheckingSessionChanged();
    void hasLoadedInitialDataChanged();
    void isLoadingPostAuthContentChanged();
    void postAuthContentLoadFailedChanged();
    void isLoadingSignOutChanged();
    void showingPasskeyOfferChanged();
    void requestNewTodoModalChanged();
    void requestShowCountdownsChanged();
    void requestShowGoalsChanged();
    void requestNewNoteChanged();
    void requestJournalWriteChanged();
    void showingRecoveryKeyReminderChanged();
    void mekReauthPendingChanged();
    void mekReauthRequestedChanged();
    void showingMEKReauthChanged();
    void sessionEndedPendingReauthChanged();
    void isCelebrationVisibleChanged();
    void isEnteringPlannerChanged();
    void selectedTabChanged();
    void todosRevisionChanged();
    void profileRevisionChanged();
    void goalsChanged();
    void habitsChanged();
    void todosChanged();
    void repeatPlanChanged();
    void repeatRunsChanged();
    void requestOpenNoteIdChanged();
    void themeDuringSignOutChanged();
    void plannerEntryBeganAtChanged();
    void currentThemeChanged();
    void currentColorSchemeChanged();
    void cdUserProfileChanged();

private:
    template <class T, class Signal>
    void setObserved(T& member, const T& value, Signal signal)
    {
        if (member == value)
            return;
        member = value;
        emit(this->*signal)();
    }
    void bumpProfileRevision();
    void loadContent(bool firstLoad);
    // The rest of a launch's load once the first page has painted: every to-do, the notes
    // and the journal.
    void finishLaunchLoad();
    // Runs `body` in a task that starts on the next turn, only if the coordinator still lives;
    // after its own waits the body asks `living` again.
    SharedTask<void> startOnNextTurn(std::function<QCoro::Task<>(std::weak_ptr<AppCoordinator*>)> body);
    static AppCoordinator* living(const std::weak_ptr<AppCoordinator*>& self);
    void takeProfileTheme(bool setsTheme);
    QCoro::Task<> launchTask();
    QCoro::Task<> followUpTask(SharedTask<void> launch, bool onboarded, int generation);
    void replaceLaunchTask(SharedTask<void> task);
    SleepClock& sleepClock() const;

    AppServices& m_services;
    AppCoordinatorLinks& m_links;
    Options m_options;
    std::shared_ptr<AppCoordinator*> m_self;

    bool m_storeUnavailable = false;
    bool m_isCheckingSession = true;
    bool m_hasLoadedInitialData = false;
    bool m_isLoadingPostAuthContent = false;
    bool m_postAuthContentLoadFailed = false;
    bool m_isLoadingSignOut = false;
    bool m_showingPasskeyOffer = false;
    bool m_requestNewTodoModal = false;
    bool m_requestShowCountdowns = false;
    bool m_requestShowGoals = false;
    bool m_requestNewNote = false;
    bool m_requestJournalWrite = false;
    bool m_showingRecoveryKeyReminder = false;
    bool m_mekReauthPending = false;
    bool m_mekReauthRequested = false;
    bool m_showingMEKReauth = false;
    bool m_sessionEndedPendingReauth = false;
    bool m_isCelebrationVisible = false;
    bool m_isEnteringPlanner = false;
    int m_selectedTab = 0;
    int m_todosRevision = 0;
    int m_profileRevision = 0;
    std::vector<Goal> m_goals;
    std::vector<Habit> m_habits;
    std::shared_ptr<const std::vector<Todo>> m_todos = std::make_shared<const std::vector<Todo>>();
    FailedReads m_failedReads;
    TodoRepeatPlan m_repeatPlan;
    TodoRepeatRuns m_repeatRuns;
    std::optional<qint64> m_loadedContentGeneration;
    // The to-dos in hand are only those around the open day (the launch's first read).
    bool m_todosAroundOpenDayOnly = false;
    // The launch's first read stands and the rest waits for the first paint: the store's
    // content generation at that read.
    std::optional<qint64> m_launchReadGeneration;
    ForegroundSessionWork m_foregroundSessionWork;
    LaunchRecoveryKeyGateCheck m_launchRecoveryKeyGateCheck;
    std::optional<QString> m_themeDuringSignOut;
    std::optional<QString> m_pendingDeepLink;
    std::optional<Uuid> m_requestOpenNoteId;
    std::optional<SharedTask<void>> m_launchBootstrapTask;
    quint64 m_launchTaskSerial = 0;
    bool m_launchPassFinished = false;
    bool m_launchFinishedInterruptedSignIn = false;
    int m_launchPassGeneration = 0;
    bool m_networkMonitorStarted = false;
    Row<CDUserProfile> m_cdUserProfile;
    std::optional<ColorScheme> m_currentColorScheme;
    AppTheme m_currentTheme = AppTheme::adaptive();
    std::optional<Date> m_plannerEntryBeganAt;
    bool m_contentLoadInFlight = false;

    std::unique_ptr<AnalyticsIdentity> m_analyticsIdentity;
    bool m_passingMissingOnboarding = false;
    PlannerTrail& m_plannerTrail;
    std::unique_ptr<AppSession> m_appSession;
    LaunchOnce<InstallContinuity::Decision> m_launchOnce;
    std::unique_ptr<InstallContinuitySettler> m_installSettler;
};

} // namespace tev
