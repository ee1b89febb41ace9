#include "TevMac/App/AppCoordinator.h"

#include "Platform/Foundation/Clock.h"

#include "Platform/Async/RunDetached.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "TevCore/EncryptionManager.h"
#include "TevCore/KeychainNamespace.h"
#include "TevMac/Account/AccountSession.h"
#include "TevMac/Store/OpenDay.h"
#include "TevMac/App/AppCoordinatorLinks.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Journal/JournalStore.h"
#include "TevMac/Notes/NotesStore.h"
#include "TevMac/Store/GoalRepository.h"
#include "TevMac/Store/HabitRepository.h"
#include "TevMac/Store/RepositoryRows.h"
#include "TevMac/Store/TodoRepeatBookkeeping.h"
#include "TevMac/Store/TodoStore.h"
#include "TevMac/Theme/ThemeEnvironment.h"

namespace tev {

namespace {

AppTheme coordinatorThemeOf(const Row<CDUserProfile>& profile)
{
    const QString identifier = profile ? profile->theme().value_or(QStringLiteral("none")) : QStringLiteral("none");
    return AppTheme::fromIdentifier(identifier);
}

} // namespace

AppCoordinator::AppCoordinator(AppServices& services, AppCoordinatorLinks& links)
    : AppCoordinator(services, links, Options())
{
}

AppCoordinator::AppCoordinator(AppServices& services, AppCoordinatorLinks& links, Options options, QObject* parent)
    : QObject(parent), m_services(services), m_links(links), m_options(std::move(options)),
      m_self(std::make_shared<AppCoordinator*>(this)), m_plannerTrail(services.plannerTrail())
{
    if (!m_options.applyThemeChrome)
        m_options.applyThemeChrome = [](const AppTheme& theme) { ThemeEnvironment::shared().setCurrentTheme(theme); };

    m_analyticsIdentity = std::make_unique<AnalyticsIdentity>(
        services.store(), defaults(), m_options.analyticsClient.value_or(AnalyticsIdentity::Client::platform()));
    // The first view of each planner also reports its arrival and seeds its made kinds.
    m_plannerTrail.setHooks({[](const QString& event, const QVariantMap& properties) {
                                 captureAnalyticsEvent(event, properties);
                             },
                             [this] {
                                 const auto profile = m_services.store().userProfile();
                                 if (profile)
                                     reportPlannerFirstArrived(defaults(), profile->id(),
                                                               !profile->email().value_or(QString()).isEmpty(),
                                                               [this] { return m_links.calendarHasFullAccess(); });
                                 seedMadeKinds(defaults()); // counts unread: seeded at the next record
                             }});
    m_appSession = std::make_unique<AppSession>(defaults(), m_plannerTrail.screens(), m_plannerTrail,
                                                [this] { return m_links.placedWidgets(); }, sleepClock());

    InstallContinuitySettler::Dependencies install;
    install.store = &services.store();
    install.defaults = &defaults();
    install.keychain = KeychainStore::shared();
    install.markerService = KeychainNamespace::installMarkerService();
    install.tempRecoveryService = KeychainNamespace::tempRecoveryService();
    install.credentials = &services.account().credentialsStore();
    install.encryption = &services.encryption();
    install.registerPersonProperties = [this] { m_analyticsIdentity->registerPersonProperties(); };
    install.breadcrumb = m_options.installBreadcrumb;
    install.migrationMessage = m_options.migrationMessage;
    m_installSettler = std::make_unique<InstallContinuitySettler>(std::move(install));
    // What the person already made, for the first-of-kind record: the planner content in
    // hand, and the stored notes and journal entries.
    setMadeKindCounts([this]() -> std::optional<QHash<CreateKind, qint64>> {
        QHash<CreateKind, qint64> counts;
        for (const Goal& goal : m_goals)
            ++counts[goal.kind == GoalKind::countdown ? CreateKind::countdown : CreateKind::goal];
        counts[CreateKind::habit] = qint64(m_habits.size());
        counts[CreateKind::todo] = qint64(m_todos->size());
        StoreContext& context = m_services.store().viewContext();
        const Predicate live = Predicate::equals(QStringLiteral("markedAsDeleted"), StoreValue(false));
        const auto notes = repository::countOf(context, CDNote::fetchRequest().where(live));
        const auto entries = repository::countOf(context, CDJournalEntry::fetchRequest().where(live));
        if (!notes || !entries)
            return std::nullopt;
        counts[CreateKind::note] = notes.value();
        counts[CreateKind::journalEntry] = entries.value();
        return counts;
    });

    // Construction: the store opens on first use of the profile.
    const auto profile = services.store().userProfile();
    m_storeUnavailable = services.store().storeLoadFailure().has_value();
    m_cdUserProfile = profile;
    const AppTheme theme = coordinatorThemeOf(profile);
    m_currentColorScheme = theme.colorScheme();
    setCurrentTheme(theme);
    m_options.applyThemeChrome(m_currentTheme);
}

AppCoordinator::~AppCoordinator()
{
    setMadeKindCounts({});
    m_plannerTrail.setHooks({});
    *m_self = nullptr;
}

UserDefaults& AppCoordinator::defaults() const
{
    return m_services.store().defaults();
}

SleepClock& AppCoordinator::sleepClock() const
{
    return m_options.sleepClock ? *m_options.sleepClock : defaultSleepClock();
}

bool AppCoordinator::profileIsFullAccount() const
{
    return m_cdUserProfile && isFullAccount(*m_cdUserProfile, defaults());
}

// ---- Observed values whose comparison is not a plain ==

void AppCoordinator::setTodos(std::vector<Todo> todos)
{
    if (todos == *m_todos)
        return;
    m_todos = std::make_shared<const std::vector<Todo>>(std::move(todos));
    emit todosChanged();
    ++m_todosRevision;
    emit todosRevisionChanged();
    TodoRepeatPlan plan = TodoRepeatPlan::make(*m_todos);
    if (!(plan == m_repeatPlan)) {
        m_repeatPlan = std::move(plan);
        emit repeatPlanChanged();
    }
    refreshRepeatRuns();
}

void AppCoordinator::setGoals(std::vector<Goal> goals)
{
    if (goals == m_goals)
        return;
    m_goals = std::move(goals);
    emit goalsChanged();
}

void AppCoordinator::setHabits(std::vector<Habit> habits)
{
    if (habits == m_habits)
        return;
    m_habits = std::move(habits);
    emit habitsChanged();
}

void AppCoordinator::setRequestOpenNoteId(std::optional<Uuid> id)
{
    setObserved(m_requestOpenNoteId, id, &AppCoordinator::requestOpenNoteIdChanged);
}

void AppCoordinator::setThemeDuringSignOut(std::optional<QString> theme)
{
    setObserved(m_themeDuringSignOut, theme, &AppCoordinator::themeDuringSignOutChanged);
}

void AppCoordinator::setPlannerEntryBeganAt(std::optional<Date> at)
{
    setObserved(m_plannerEntryBeganAt, at, &AppCoordinator::plannerEntryBeganAtChanged);
}

void AppCoordinator::setCurrentTheme(const AppTheme& theme)
{
    if (theme == m_currentTheme)
        return;
    m_currentTheme = theme;
    emit currentThemeChanged();
    m_options.applyThemeChrome(m_currentTheme);
}

void AppCoordinator::setCurrentColorScheme(std::optional<ColorScheme> scheme)
{
    setObserved(m_currentColorScheme, scheme, &AppCoordinator::currentColorSchemeChanged);
}

void AppCoordinator::setCdUserProfile(Row<CDUserProfile> profile)
{
    setObserved(m_cdUserProfile, profile, &AppCoordinator::cdUserProfileChanged);
}

void AppCoordinator::bumpProfileRevision()
{
    ++m_profileRevision;
    emit profileRevisionChanged();
}

// Re-reads the profile row and takes its theme: the colour scheme always, the theme when asked.
void AppCoordinator::takeProfileTheme(bool setsTheme)
{
    setCdUserProfile(m_services.store().userProfile());
    const AppTheme theme = coordinatorThemeOf(m_cdUserProfile);
    setCurrentColorScheme(theme.colorScheme());
    if (setsTheme)
        setCurrentTheme(theme);
}

bool AppCoordinator::plannerIsOnScreen() const
{
    return !m_storeUnavailable && !m_isCheckingSession && !m_isLoadingSignOut && m_cdUserProfile
           && m_cdUserProfile->hasCompletedOnboarding() && !m_isLoadingPostAuthContent && !m_links.isAppLocked();
}

// ---- Content

void AppCoordinator::loadAllData()
{
    loadContent(true);
}

void AppCoordinator::loadLaunchContent()
{
    if (m_storeUnavailable || !m_links.waitsForFirstPaint() || !m_cdUserProfile || !m_cdUserProfile->hasCompletedOnboarding())
        return;
    loadContent(true);
}

void AppCoordinator::reloadContent()
{
    loadContent(false);
}

// The first load lays the repeating to-dos down and asks the widgets on the next turn; a
// reload asks them at once. While the window has yet to paint, the first load reads only the
// to-dos around the open day (and the repeating series), and the rest after the first paint.
void AppCoordinator::loadContent(bool firstLoad)
{
    CoreDataManager& store = m_services.store();
    // The launch read this before its window was built (the rest follows the first paint, or
    // has): the first load after it reads again only what was written since.
    if (const auto launchRead = firstLoad ? std::exchange(m_launchReadGeneration, std::nullopt) : std::nullopt) {
        store.viewContext().processPendingChanges();
        const qint64 now = store.localContentGeneration();
        if (now == *launchRead || now == m_loadedContentGeneration)
            return;
    }
    store.backfillBlobExtrasIfNewBuild();
    m_services.habits().repairHabitSchedules(defaults());
    if (firstLoad)
        m_services.todos().refreshRepeatWindow();
    const bool launchFirst = firstLoad && m_links.waitsForFirstPaint();
    // A read that fails keeps the lists it would replace (and the editors open on them); it is
    // reported once per cause and read again at the next reload.
    bool allRead = true;
    if (auto goals = m_services.goals().fetchGoals(); m_failedReads.check(QStringLiteral("goals.fetchGoals"), goals))
        setGoals(std::move(goals).value());
    else
        allRead = false;
    if (auto habits = m_services.habits().fetchHabits(); m_failedReads.check(QStringLiteral("habits.fetchHabits"), habits))
        setHabits(std::move(habits).value());
    else
        allRead = false;
    if (launchFirst) {
        const Calendar calendar = Calendar::current();
        const Date openDay = currentOpenDay();
        const Date from = calendar.date(CalendarComponent::day, -1, openDay).value_or(openDay);
        const Date to = calendar.date(CalendarComponent::day, 2, openDay).value_or(openDay.addingSeconds(2 * 86400));
        if (auto todos = m_services.todos().fetchTodosAround(from, to);
            m_failedReads.check(QStringLiteral("todos.fetchTodosAround"), todos)) {
            setTodos(std::move(todos).value());
            m_todosAroundOpenDayOnly = true;
        }
        setHasLoadedInitialData(true);
        store.viewContext().processPendingChanges();
        m_launchReadGeneration = store.localContentGeneration();
        m_links.afterFirstPaint([self = m_self] {
            if (*self)
                (*self)->finishLaunchLoad();
        });
        return;
    }
    if (auto todos = m_services.todos().fetchTodos(); m_failedReads.check(QStringLiteral("todos.fetchTodos"), todos)) {
        setTodos(std::move(todos).value());
        m_todosAroundOpenDayOnly = false;
    } else {
        allRead = false;
    }
    m_services.notesStore().reload();
    m_services.journal().reload();
    store.viewContext().processPendingChanges();
    if (allRead)
        m_loadedContentGeneration = store.localContentGeneration();
    else
        m_loadedContentGeneration.reset(); // the next clock change reads again
    if (firstLoad)
        QMetaObject::invokeMethod(this, [this] { m_links.scheduleWidgetUpdate(); }, Qt::QueuedConnection);
    else
        m_links.scheduleWidgetUpdate();
    setHasLoadedInitialData(true);
}

void AppCoordinator::finishLaunchLoad()
{
    // A reload in between read everything already.
    if (!m_todosAroundOpenDayOnly && m_loadedContentGeneration)
        return;
    loadContent(false);
}

void AppCoordinator::refreshRepeatRuns()
{
    const Calendar calendar = Calendar::current();
    const auto today = plannerToday(calendar);
    TodoRepeatRuns runs = TodoRepeatRuns::make(*m_todos, m_repeatPlan.carriers, today, calendar);
    if (runs == m_repeatRuns)
        return;
    m_repeatRuns = std::move(runs);
    emit repeatRunsChanged();
}

void AppCoordinator::refreshForClockChange()
{
    CoreDataManager& store = m_services.store();
    if (m_services.todos().refreshRepeatWindow()) {
        store.viewContext().processPendingChanges();
        if (!m_loadedContentGeneration || *m_loadedContentGeneration != store.localContentGeneration())
            reloadContent();
    }
    refreshRepeatRuns();
}

// ---- Theme

void AppCoordinator::pickTheme(const AppTheme& theme)
{
    if (m_cdUserProfile) {
        m_cdUserProfile->setTheme(theme.identifier());
        m_cdUserProfile->setUpdatedAt(Clock::current().now());
        m_services.store().save(SaveOrigin::local);
    }
    setCurrentTheme(theme);
    ThemeEnvironment::postThemeChanged(NotificationCenter::defaultCenter());
    const QString identifier = theme.identifier();
    QMetaObject::invokeMethod(this, [this, identifier] { m_links.updateTheme(identifier); }, Qt::QueuedConnection);
}

void AppCoordinator::applyProfileTheme()
{
    takeProfileTheme(true);
    bumpProfileRevision();
    m_links.scheduleWidgetUpdate();
}

QCoro::Task<> AppCoordinator::recheckMEKReauth()
{
    if (!m_mekReauthPending)
        co_return;
    std::weak_ptr<AppCoordinator*> self = m_self;
    std::shared_ptr<EncryptionManager> encryption = m_services.encryption().retained();
    auto probe = [encryption] { return encryption->probeMEKPresence(); };
    auto probing = runDetached(std::move(probe));
    const auto presence = co_await std::move(probing);
    if (auto alive = self.lock(); !alive || !*alive)
        co_return;
    if (m_mekReauthPending && presence == EncryptionManager::MEKPresence::present)
        setMekReauthPending(false);
}

} // namespace tev
