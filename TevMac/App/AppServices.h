#pragma once

#include "TevMac/Account/AccountServices.h"
#include "TevMac/Store/CoreDataManager.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace tev {

class AccountSession;
class AppMessageManager;
class AppCoordinator;
class AppCoordinatorServicesLinks;
class AppCoordinatorNavContext;
class BackendClient;
class CalendarStore;
class DayOrderStore;
class EncryptionManager;
class EventStateRepository;
class GoalRepository;
class HabitCompletionRepository;
class HabitRepository;
class JournalEntryRepository;
class JournalStore;
class KeychainStore;
class MacDayCompleteShower;
class MacOpenDayClock;
class MacNavigation;
class NoteRepository;
class NotesStore;
class PlannerTrail;
class QuitHabitActions;
class QuitHabitRecords;
class SyncServices;
class TelemetrySink;
class TodoStore;

// The services of one session of the app, built once at start-up: the store's manager, the
// long-lived repositories and stores over it, the encryption manager, the keychain and the
// telemetry sinks. It installs every hook the store needs, here and nowhere else, and hands
// the services out by reference to the later areas (coordinator, sync, views). Tests build
// the same object over a temporary folder.
//
// While it lives, `CoreDataManager::shared()`, `JournalStore::shared()`, `NotesStore::shared()`,
// `EncryptionManager::shared()` and `KeychainStore::shared()` answer with its instances
// (each drops the registration when it goes). Main thread only.
class AppServices : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The store's folder and settings (see CoreDataManager::Options).
        CoreDataManager::Options store;
        // None: the process's keychain (the Secret Service; an in-memory store under unit tests).
        std::shared_ptr<KeychainStore> keychain;
        // Empty: the service of this install (KeychainNamespace::service()).
        QString keychainService;
        // Where crash reports and analytics go; none leaves the reporters' sinks as they are.
        std::shared_ptr<TelemetrySink> crashReports;
        std::shared_ptr<TelemetrySink> analytics;
        // The calendar the day order reads; may be null (no calendar access).
        const CalendarStore* calendar = nullptr;
        // Builds the backend client on first use; none: the app's own (the configured host).
        std::function<std::unique_ptr<BackendClient>()> makeBackendClient;
        // The profile service's photo downloads and the passkey authenticator.
        AccountServices::Options accountServices;
    };

    explicit AppServices(Options options, QObject* parent = nullptr);
    ~AppServices() override;
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    CoreDataManager& store() const { return *m_store; }
    NoteRepository& notes() const { return *m_notes; }
    TodoStore& todos() const { return *m_todos; }
    DayOrderStore& dayOrder() const { return *m_dayOrder; }
    EventStateRepository& eventStates() const { return *m_eventStates; }
    GoalRepository& goals() const { return *m_goals; }
    HabitRepository& habits() const { return *m_habits; }
    HabitCompletionRepository& habitCompletions() const { return *m_habitCompletions; }
    QuitHabitRecords& quitHabitRecords() const { return *m_quitHabitRecords; }
    QuitHabitActions& quitHabitActions() const { return *m_quitHabitActions; }
    JournalEntryRepository& journalEntries() const { return *m_journalEntries; }
    JournalStore& journal() const { return *m_journal; }
    EncryptionManager& encryption() const { return *m_encryption; }
    KeychainStore& keychain() const { return *m_keychain; }
    NotesStore& notesStore() const { return *m_notesStore; }
    // Moving through the main window: navigation model, main window, keys, install location.
    // Made on first use, so the store's services run without a GUI (command-line tools,
    // benchmarks); the app asks for it as it builds its window.
    MacNavigation& navigation() const;
    SyncServices& sync() const { return *m_sync; }
    AccountSession& account() const { return *m_account; }
    // The profile service and the passkey flows.
    AccountServices& accountServices() const { return *m_accountServices; }
    // The backend's in-app messages, shown at the foot of the shell's pages.
    AppMessageManager& appMessages() const { return *m_appMessages; }
    // The planner's late-checkout hour as observers see it, and the day-complete confetti.
    MacOpenDayClock& openDayClock() const { return *m_openDayClock; }
    MacDayCompleteShower& dayCompleteShower() const { return *m_dayCompleteShower; }
    // The planner trail: the visible tab, what each tab shows and the open screens, for
    // analytics. The coordinator wires where its events go.
    PlannerTrail& plannerTrail() const { return *m_plannerTrail; }
    // The main window's root state, made on first use (it opens the store). Its neighbours
    // plug in through `coordinatorLinks()`.
    AppCoordinator& coordinator();
    AppCoordinatorServicesLinks& coordinatorLinks() const { return *m_coordinatorLinks; }

signals:
    // A save of local edits left rows of synced kinds waiting: the sync coordinator asks for a
    // debounced sync.
    void localChangesWantSync();
    // Stored habits or notes changed in a way the widgets show.
    void widgetsNeedRefresh();

private:
    void installHooks();
    void removeHooks();
    // Lets the navigation model and the main window's ask watch read the coordinator, once
    // both exist.
    void wireNavigationToCoordinator();

    std::shared_ptr<KeychainStore> m_keychain;
    std::shared_ptr<TelemetrySink> m_crashReports;
    std::shared_ptr<TelemetrySink> m_analytics;
    std::unique_ptr<CoreDataManager> m_store;
    std::unique_ptr<NoteRepository> m_notes;
    std::unique_ptr<TodoStore> m_todos;
    std::unique_ptr<DayOrderStore> m_dayOrder;
    std::unique_ptr<EventStateRepository> m_eventStates;
    std::unique_ptr<GoalRepository> m_goals;
    std::unique_ptr<HabitRepository> m_habits;
    std::unique_ptr<HabitCompletionRepository> m_habitCompletions;
    std::unique_ptr<QuitHabitRecords> m_quitHabitRecords;
    std::unique_ptr<QuitHabitActions> m_quitHabitActions;
    std::unique_ptr<JournalEntryRepository> m_journalEntries;
    std::unique_ptr<JournalStore> m_journal;
    std::shared_ptr<EncryptionManager> m_encryption;
    std::unique_ptr<NotesStore> m_notesStore;
    mutable std::unique_ptr<MacNavigation> m_navigation;
    std::unique_ptr<SyncServices> m_sync;
    std::unique_ptr<AccountSession> m_account;
    std::unique_ptr<AccountServices> m_accountServices;
    std::unique_ptr<AppMessageManager> m_appMessages;
    std::unique_ptr<MacOpenDayClock> m_openDayClock;
    std::unique_ptr<MacDayCompleteShower> m_dayCompleteShower;
    std::unique_ptr<PlannerTrail> m_plannerTrail;
    std::unique_ptr<AppCoordinatorServicesLinks> m_coordinatorLinks;
    std::unique_ptr<AppCoordinator> m_coordinator;
    std::unique_ptr<AppCoordinatorNavContext> m_navContext;
};

} // namespace tev
