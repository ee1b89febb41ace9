#include "TevMac/App/AppServices.h"

#include "Platform/Security/KeychainStore.h"
#include "Platform/Telemetry/Analytics.h"
#include "Platform/Telemetry/CrashReporter.h"
#include "TevCore/EncryptionManager.h"
#include "TevCore/KeychainNamespace.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppCoordinatorServicesLinks.h"
#include "TevMac/App/MacMainWindow.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/Account/AccountSession.h"
#include "TevMac/Account/AppMessageManager.h"
#include "TevMac/Store/AccountCalendarChoiceKeys.h"
#include "TevMac/Day/MacEventChoices.h"
#include "TevMac/Habits/QuitHabitActions.h"
#include "TevMac/Journal/JournalStore.h"
#include "TevMac/Kit/PlannerTrail.h"
#include "TevMac/Notes/NotesStore.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/EventStateRepository.h"
#include "TevMac/Store/GoalRepository.h"
#include "TevMac/Store/HabitCompletionRepository.h"
#include "TevMac/Store/HabitRepository.h"
#include "TevMac/Store/JournalEntryRepository.h"
#include "TevMac/Store/KeptBlobBackfill.h"
#include "TevMac/Store/NoteRepository.h"
#include "TevMac/Store/QuitHabitRecords.h"
#include "TevMac/Store/TodoRepeatBookkeeping.h"
#include "TevMac/Store/TodoStore.h"
#include "TevMac/Sync/SyncPushListener.h"
#include "TevMac/Sync/SyncServices.h"
#include "TevMac/App/MacAppLifecycle.h"
#include "TevMac/Day/MacDayCompleteShower.h"
#include "TevMac/Day/MacOpenDayClock.h"

namespace tev {

AppServices::AppServices(Options options, QObject* parent)
    : QObject(parent),
      m_keychain(options.keychain ? std::move(options.keychain) : KeychainStore::shared()),
      m_crashReports(std::move(options.crashReports)),
      m_analytics(std::move(options.analytics)),
      m_store(std::make_unique<CoreDataManager>(std::move(options.store)))
{
    m_notes = std::make_unique<NoteRepository>(*m_store);
    m_todos = std::make_unique<TodoStore>(*m_store);
    m_dayOrder = std::make_unique<DayOrderStore>(*m_store, options.calendar);
    m_eventStates = std::make_unique<EventStateRepository>(*m_store);
    m_goals = std::make_unique<GoalRepository>(*m_store);
    m_habits = std::make_unique<HabitRepository>(*m_store);
    m_habitCompletions = std::make_unique<HabitCompletionRepository>(*m_store);
    m_quitHabitRecords = std::make_unique<QuitHabitRecords>(*m_store);
    m_quitHabitActions = std::make_unique<QuitHabitActions>(*m_store);
    m_journalEntries = std::make_unique<JournalEntryRepository>(*m_store);
    m_journal = std::make_unique<JournalStore>(*m_journalEntries);
    m_encryption = std::make_shared<EncryptionManager>(
        options.keychainService.isEmpty() ? KeychainNamespace::service() : options.keychainService,
        EncryptionManager::PresenceStatusProvider{}, EncryptionManager::KeychainWriter{}, m_keychain);
    m_notesStore = std::make_unique<NotesStore>(*m_notes, m_encryption.get());
    m_sync = std::make_unique<SyncServices>(
        SyncCommitStores{*m_store, *m_goals, *m_habits, *m_todos, *m_notes, *m_journalEntries}, m_store->defaults());
    AccountSession::Environment account;
    account.store = m_store.get();
    account.encryption = m_encryption.get();
    account.keychain = m_keychain;
    account.keychainService = m_encryption->mekKeychainService();
    account.defaults = &m_store->defaults();
    account.makeClient = std::move(options.makeBackendClient);
    m_account = std::make_unique<AccountSession>(std::move(account));
    AccountServices::Options& accountOptions = options.accountServices;
    if (!accountOptions.readAlert)
        accountOptions.readAlert = [](const QString& text, bool allDay) -> std::optional<std::optional<double>> {
            const std::optional<MacEventAlert> alert = MacEventDefaultAlert::alert(text, allDay);
            if (!alert)
                return std::nullopt;
            return alert->isOffset() ? std::optional<double>(alert->seconds()) : std::nullopt;
        };
    CoreDataManager* store = m_store.get();
    if (!accountOptions.calendarChoice)
        accountOptions.calendarChoice = [store]() -> std::optional<AccountCalendarChoice> {
            const auto profile = store->userProfile();
            return AccountCalendarChoiceKeys::stored(profile ? profile->id() : std::nullopt, store->defaults());
        };
    if (!accountOptions.identifyPerson)
        accountOptions.identifyPerson = [this](const Uuid& userId) {
            coordinator().analyticsIdentity().identifyPerson(userId.uuidString());
        };
    if (!accountOptions.refreshWidgets)
        accountOptions.refreshWidgets = [this] { emit widgetsNeedRefresh(); };
    m_accountServices = std::make_unique<AccountServices>(std::move(options.accountServices), *m_account, *m_store,
                                                          *m_encryption, m_store->defaults());
    AppMessageManager::Environment messages;
    messages.fetch = [account = m_account.get()] { return account->client().fetchAppMessages(); };
    messages.defaults = &m_store->defaults();
    m_appMessages = std::make_unique<AppMessageManager>(std::move(messages));

    if (m_crashReports)
        CrashReporter::shared().setSink(m_crashReports);
    if (m_analytics)
        Analytics::shared().setSink(m_analytics);
    KeychainStore::setShared(m_keychain);
    CoreDataManager::setShared(m_store.get());
    JournalStore::setShared(m_journal.get());
    EncryptionManager::setShared(m_encryption.get());
    NotesStore::setShared(m_notesStore.get());
    m_openDayClock = std::make_unique<MacOpenDayClock>();
    m_openDayClock->setHooks({[] {
                                  if (MacAppLifecycle* lifecycle = MacAppLifecycle::shared())
                                      lifecycle->scheduleDayBoundary();
                              },
                              [this] { emit widgetsNeedRefresh(); }});
    MacOpenDayClock::setShared(m_openDayClock.get());
    m_dayCompleteShower = std::make_unique<MacDayCompleteShower>();
    MacDayCompleteShower::setShared(m_dayCompleteShower.get());
    m_plannerTrail = std::make_unique<PlannerTrail>();
    m_coordinatorLinks = std::make_unique<AppCoordinatorServicesLinks>(*this);
    installHooks();
}

AppCoordinator& AppServices::coordinator()
{
    if (m_coordinator)
        return *m_coordinator;
    m_coordinator = std::make_unique<AppCoordinator>(*this, *m_coordinatorLinks);
    AppCoordinator* coordinator = m_coordinator.get();
    AccountSession::Hooks& accountHooks = m_account->hooks();
    accountHooks.launchPassFinished = [coordinator] { return coordinator->launchPassFinished(); };
    accountHooks.currentTheme = [coordinator] { return coordinator->currentTheme().identifier(); };
    AccountSession* account = m_account.get();
    connect(account, &AccountSession::signOutLoadingChanged, coordinator, &AppCoordinator::setIsLoadingSignOut);
    connect(account, &AccountSession::themeDuringSignOutChanged, coordinator,
            [coordinator, account] { coordinator->setThemeDuringSignOut(account->themeDuringSignOut()); });
    connect(account, &AccountSession::sessionEndedPendingReauthChanged, coordinator,
            &AppCoordinator::setSessionEndedPendingReauth);
    wireNavigationToCoordinator();
    return *m_coordinator;
}

MacNavigation& AppServices::navigation() const
{
    if (!m_navigation) {
        m_navigation = std::make_unique<MacNavigation>(MacNavigation::Options {});
        const_cast<AppServices*>(this)->wireNavigationToCoordinator();
    }
    return *m_navigation;
}

void AppServices::wireNavigationToCoordinator()
{
    if (!m_navigation || !m_coordinator || m_navContext)
        return;
    AppCoordinator* coordinator = m_coordinator.get();
    // The navigation model asks the coordinator whether the app is locked, onboarded or loading.
    m_navContext = std::make_unique<AppCoordinatorNavContext>(*coordinator, *m_coordinatorLinks);
    m_navigation->model().setContext(m_navContext.get());
    // The main window comes forward when the coordinator asks for the key or a new sign-in.
    MacMainWindowAskWatch& asks = m_navigation->askWatch();
    AppCoordinatorNavContext* nav = m_navContext.get();
    asks.readAsks = [coordinator] {
        return MacMainWindowAsks{coordinator->mekReauthRequested() || coordinator->showingMEKReauth(),
                                 coordinator->sessionEndedPendingReauth()};
    };
    asks.isLocked = [nav] { return nav->isAppLocked(); };
    asks.hasCompletedOnboarding = [nav] { return nav->hasCompletedOnboarding(); };
    for (auto changed : {&AppCoordinator::mekReauthRequestedChanged, &AppCoordinator::showingMEKReauthChanged,
                         &AppCoordinator::sessionEndedPendingReauthChanged})
        connect(coordinator, changed, &asks, &MacMainWindowAskWatch::asksMayHaveChanged);
}

AppServices::~AppServices()
{
    if (m_navContext) {
        m_navigation->model().setContext(nullptr);
        MacMainWindowAskWatch& asks = m_navigation->askWatch();
        asks.readAsks = [] { return MacMainWindowAsks{}; };
        asks.isLocked = [] { return false; };
        asks.hasCompletedOnboarding = [] { return true; };
    }
    removeHooks();
    if (m_crashReports && CrashReporter::shared().sink() == m_crashReports)
        CrashReporter::shared().setSink(nullptr);
    if (m_analytics && Analytics::shared().sink() == m_analytics)
        Analytics::shared().setSink(nullptr);
    // The journal store and the manager drop their shared registrations as they go.
}

void AppServices::installHooks()
{
    NoteRepository* notes = m_notes.get();
    m_store->setSaveHooks({
        [notes] { notes->noteChangesWillSave(); },
        [notes] { notes->flushStagedNoteWrites(); },
        [this] { emit localChangesWantSync(); },
    });

    TodoStore* todos = m_todos.get();
    m_store->setSeriesRuleLookup([todos](const Uuid& todoId) { return todos->repeatRule(todoId).has_value(); });
    CoreDataManager* store = m_store.get();
    setTodoRepeatProfileIdProvider([store]() -> std::optional<Uuid> {
        const auto profile = store->userProfile();
        return profile ? profile->id() : std::nullopt;
    });

    const KeptBlobBackfillRepositories repositories{*m_goals, *m_habits, *m_todos, *m_notes, *m_journalEntries};
    for (const QString& entity : CoreDataManager::blobBackfillEntities())
        m_store->setBlobBackfillPass(entity, keptBlobBackfillPass(repositories, entity));

    m_quitHabitActions->setWidgetUpdateScheduler([this] { emit widgetsNeedRefresh(); });
    NotesStore::Hooks notesHooks;
    notesHooks.widgetUpdate = [this] { emit widgetsNeedRefresh(); };
    // Recently Deleted is purged only after a pull concluded cleanly since the last resume.
    notesHooks.pullConcludedCleanly = [this] { return m_coordinatorLinks->pulledCleanlyThisEpoch(); };
    m_notesStore->setHooks(std::move(notesHooks));

    m_notes->setOwnWriteLedgerSink(m_sync->ownWriteLedgerSink());
    m_notes->setUndecodableReportGate(m_sync->undecodableReportGate());

    // The account session's reach into the stores this root owns; the notes store and sync
    // register their own share where they are built.
    JournalStore* journal = m_journal.get();
    SessionParticipants& session = m_account->participants();
    session.addImmediate(SessionStage::localContentDiscarded, [journal](const SessionEvent&) { journal->reload(); });
    session.addImmediate(SessionStage::reloadStores, [journal](const SessionEvent&) { journal->reload(); });

    // Open note editors never carry one account's words into the next planner.
    NotesStore* notesStore = m_notesStore.get();
    session.addImmediate(SessionStage::localContentDiscarded, [notesStore](const SessionEvent&) { notesStore->plannerChanged(); });
    session.addImmediate(SessionStage::discardOpenEditors, [notesStore](const SessionEvent&) { notesStore->discardOpenEditors(); });
    session.addImmediate(SessionStage::reloadStores, [notesStore](const SessionEvent&) { notesStore->reload(); });

    UserDefaults* settings = &m_store->defaults();
    m_account->hooks().carryDefaultCalendarChoice = [settings](const std::optional<Uuid>& from, const std::optional<Uuid>& to) {
        AccountCalendarChoiceKeys::carryDefaultCalendar(from, to, *settings);
    };
    m_sync->connect(m_account->client(), *m_encryption, *m_notesStore);
    m_sync->joinSession(session);
    // Sync runs while a session is in place: every session install starts the coordinator's
    // watches and the push channel (which stays down unless online with a full account), and
    // a sign-out that gave way brings them back with a sync. Sign-out stops them (joinSession).
    SyncServices* sync = m_sync.get();
    auto startSync = [sync] {
        sync->coordinator().start();
        if (SyncPushListener* push = sync->pushListener())
            push->start();
    };
    session.addImmediate(SessionStage::sessionStarted, [startSync](const SessionEvent&) { startSync(); });
    session.addImmediate(SessionStage::resumeSync, [startSync, sync](const SessionEvent&) {
        startSync();
        sync->coordinator().requestSync(SyncPullForce::notForced());
    });
    m_accountServices->joinSession();
    SyncCoordinator* coordinator = &m_sync->coordinator();
    QObject::connect(this, &AppServices::localChangesWantSync, coordinator, &SyncCoordinator::noteLocalChange);
}

void AppServices::removeHooks()
{
    // The bookkeeping's provider is process-wide: it must not outlive the manager it reads.
    setTodoRepeatProfileIdProvider({});
    m_store->setSaveHooks({});
    m_store->setSeriesRuleLookup({});
    m_notes->setOwnWriteLedgerSink({});
    m_notes->setUndecodableReportGate({});
}

} // namespace tev
