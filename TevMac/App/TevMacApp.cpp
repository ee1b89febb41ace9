#include "TevMac/App/TevMacApp.h"
#include "TevMac/App/MacFirstPaintWatch.h"
#include "TevMac/Kit/MacThemedStyle.h"

#include "Platform/Async/SleepClock.h"
#include "Platform/Calendar/VdirCalendarStore.h"
#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/BuildConfiguration.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Lifecycle/ClockChangeWatcher.h"
#include "Platform/Lifecycle/SystemEventSource.h"
#include "Platform/Network/NetworkMonitor.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppCoordinatorServicesLinks.h"
#include "TevMac/App/MacAboutWindow.h"
#include "TevMac/App/MacAcknowledgementsWindow.h"
#include "TevMac/App/MacAppDelegate.h"
#include "TevMac/App/MacAppLifecycle.h"
#include "TevMac/App/MacApplicationEvents.h"
#include "TevMac/Kit/MacKeyEquivalents.h"
#include "TevMac/App/MacCommandsWiring.h"
#include "TevMac/App/MacGoalsPage.h"
#include "TevMac/App/MacJournalPage.h"

#include "TevMac/App/MacHabitsPage.h"
#include "TevMac/Calendar/MacTimelineStore.h"
#include "Platform/Store/StoreContext.h"
#include "TevMac/App/MacMainWindow.h"
#include "TevMac/Day/MacScrollPaging.h"
#include "TevMac/Kit/MacWindowColumns.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/App/MacObservability.h"
#include "TevMac/App/MacPostAuthGate.h"
#include "TevMac/App/MacQuickEntryChord.h"
#include "TevMac/App/MacQuitSheets.h"
#include "TevMac/App/MacRailUpdateChip.h"
#include "TevMac/App/MacShell.h"
#include "TevMac/App/MacShellFootNotices.h"
#include "TevMac/App/MacStoreSaveNotice.h"
#include "TevMac/App/MacStoreUnavailableView.h"
#include "TevMac/App/MacTodayPage.h"
#include "TevMac/App/MacMonthPage.h"

#include "TevMac/App/MacTimelinePage.h"
#include "TevMac/App/MacWeekPage.h"
#include "TevMac/App/MacServicesLifecycleTarget.h"
#include "TevMac/App/MacWindowBand.h"
#include "TevMac/App/MacWindowFit.h"
#include "TevMac/Day/CalendarAccessDialog.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Store/MacCalendarList.h"
#include "TevMac/Commands/MacMenuBar.h"
#include "TevMac/Commands/MacUndoCommands.h"
#include "TevMac/Day/MacItemActions.h"
#include "TevMac/Day/MacTodayPane.h"
#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Store/CoreDataModels.h"
#include "TevMac/Theme/ThemeEnvironment.h"

#include <QApplication>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tev {

namespace {

bool& tevMacAppProcessStartedServices()
{
    static bool started = false;
    return started;
}

} // namespace

TevMacApp::TevMacApp(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_firstPaint(std::make_unique<MacFirstPaintWatch>())
{
    m_underUnitTests = m_options.underUnitTests.value_or(isRunningUnitTests());
    m_didStartServices = m_options.didStartServices ? m_options.didStartServices : &tevMacAppProcessStartedServices();

    // The calendar: a folder of calendar folders, pointed at once the person has chosen one.
    m_calendarStore = std::make_unique<VdirCalendarStore>(
        VdirCalendarStore::Options {QString(), CalendarAccess::notDetermined, {}, true});
    if (!m_options.services.calendar)
        m_options.services.calendar = m_calendarStore.get();
    m_services = std::make_unique<AppServices>(m_options.services, this);
    // The app moves through its main window: the navigation services (and the shared hot key,
    // key guard and window holder they register) stand from the start.
    m_services->navigation();

    EventKitManager::Dependencies calendar;
    calendar.store = m_calendarStore.get();
    calendar.defaults = &appDefaults();
    calendar.currentAccount = [this]() -> std::optional<Uuid> {
        if (m_services->store().storeLoadFailure())
            return std::nullopt;
        const auto profile = m_services->store().cachedUserProfile();
        return profile ? profile->id() : std::nullopt;
    };
    VdirCalendarStore* store = m_calendarStore.get();
    calendar.configureStore = [store](const QString& folder, CalendarAccess access) {
        store->setRoot(folder);
        store->setAccess(access);
    };
    // The access question is asked over the main window, once there is one.
    m_calendarPrompt = std::make_unique<CalendarAccessDialog>([this]() -> QWidget* { return m_mainWindow.data(); });
    calendar.prompt = m_calendarPrompt.get();
    calendar.refreshWidgets = [this] { emit m_services->widgetsNeedRefresh(); };
    m_calendar = std::make_unique<EventKitManager>(calendar);
    EventKitManager::setShared(m_calendar.get());
    m_calendarList = std::make_unique<MacCalendarList>(*m_calendar, appDefaults());
    MacCalendarList::setShared(m_calendarList.get());

    m_accessibility = makeGnomeAccessibilitySource();
    MacAccessibilitySettings::shared().install(m_accessibility.get());

    m_network = std::make_unique<NetworkMonitor>();
    NetworkMonitor::setShared(m_network.get());

    // The system and session buses (sleep, power-off, lock) are joined once the launch has
    // painted its first page (`startServices`); unit tests join at once.
    if (!m_options.systemEvents && m_underUnitTests)
        m_options.systemEvents = makeLogindSystemEventSource();
    if (!m_options.clockWatcher)
        m_options.clockWatcher = std::make_unique<ClockChangeWatcher>();
    m_applicationEvents = std::make_unique<MacApplicationEvents>();
    m_lifecycleTarget = std::make_unique<MacServicesLifecycleTarget>(*m_services);
    m_lifecycleTarget->bootstrapHook = [this] { m_services->coordinator().bootstrap(); };
    m_lifecycleTarget->reloadContentHook = [this] { m_services->coordinator().reloadContent(); };
    m_services->coordinatorLinks().startServices = [this] { return startServices(); };
    // The launch's content beyond the first page is read once the window has painted that
    // page (unit tests, which paint no window, read it at once).
    if (!m_underUnitTests) {
        AppCoordinatorServicesLinks& links = m_services->coordinatorLinks();
        // Read before the window is built, the rest waits for its first paint.
        links.deferUntilFirstPaint = [this](std::function<void()> work) {
            m_launchPagePainted = true;
            auto then = [this, work = std::move(work)] {
                work();
                trimHeapSoon();
                // What the launch's later steps (the views' reloads, the session pass) read
                // and let go of goes back once they have settled.
                trimHeapSoon(launchSettleMs);
            };
            if (m_mainWindow)
                afterNextPaint(std::move(then));
            else
                afterFirstPaint(std::move(then));
        };
        links.firstPagePending = [this] {
            return !m_launchPagePainted && (m_mainWindow ? m_mainWindow->isVisible() : !m_firstPaint->hasPainted());
        };
    }
    m_lifecycle = std::make_unique<MacAppLifecycle>(
        *m_lifecycleTarget,
        MacAppLifecycle::Sources {m_options.systemEvents.get(), m_options.clockWatcher.get(), m_applicationEvents.get(),
                                  nullptr});
    MacAppLifecycle::setShared(m_lifecycle.get());

    // Tooltips, menus, scrollbars, message boxes and the windows without a band of their own
    // wear the theme's paper and ink and follow appearance changes (unit tests draw their
    // views in the platform's style).
    if (!m_underUnitTests && qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setStyle(new MacThemedStyle(ThemeEnvironment::shared()));

    m_delegate = std::make_unique<MacAppDelegate>();
    m_quit = std::make_unique<MacQuitSheets>();
    MacQuitSheets::setShared(m_quit.get());
    m_quit->sheetClosed = [this](const QUuid& sheet) { m_services->plannerTrail().screens().closeScreens(sheet); };
    // Changes the store could not write (a full disk, a read-only file) hold a quit up too.
    m_quit->storeKeepsChanges = [this] { return macStoreKeepsUnwrittenChanges(m_services->store()); };
    // The session's logout asks the quit guard before words are lost.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, m_quit.get(), [this](QSessionManager& manager) { m_quit->commitDataRequest(manager); });
    m_undo = std::make_unique<UndoManager>();
    m_undoCommands = std::make_unique<MacUndoCommands>();
    macWireUndoCommands(*m_undoCommands, *this);
    m_commands = std::make_unique<MacCommands>(macCommandsDependencies(*this), m_undoCommands.get());
    macConnectCommands(*m_commands, *this);
    wireDelegate();
    m_shellPages.registerPage({MacPlace::calendarToday}, [this](QWidget* parent) {
        MacTodayPane* pane = nullptr;
        QWidget* page = makeMacTodayPage(*this, parent, &pane);
        m_todayPane = pane;
        return page;
    });
    // One registration for the goal places, so moving to History keeps the page.
    m_shellPages.registerPage({MacPlace::goals, MacPlace::goalsCompleted, MacPlace::countdowns, MacPlace::countdownsPast},
                              [this](QWidget* parent) { return makeMacGoalsPage(*this, parent); });
    m_shellPages.registerPage({MacPlace::calendarWeek}, [this](QWidget* parent) { return makeMacWeekPage(*this, parent); });
    m_shellPages.registerPage({MacPlace::calendarMonth}, [this](QWidget* parent) { return makeMacMonthPage(*this, parent); });
    m_shellPages.registerPage({MacPlace::calendarTimeline},
                              [this](QWidget* parent) { return makeMacTimelinePage(*this, parent); });
    // One page for every journal place.
    m_shellPages.registerPage({MacPlace::journalToday, MacPlace::journalTimeline, MacPlace::journalMonth},
                              [this](QWidget* parent) { return makeMacJournalPage(*this, parent); });
    m_shellPages.registerPage({MacPlace::habitsToday, MacPlace::habitsArchived},
                              [this](QWidget* parent) { return makeMacHabitsPage(*this, parent); });
    m_shellPages.registerPostAuthGate([this](QWidget* parent) -> QWidget* {
        AppCoordinator& coordinator = m_services->coordinator();
        QPointer<AppCoordinator> owner(&coordinator);
        auto* gate = new MacPostAuthGate(
            coordinator.postAuthContentLoadFailed(),
            [owner] {
                if (owner)
                    auto load = owner->loadPostAuthContent(); // runs on by itself
            },
            [owner] {
                if (owner)
                    auto cancel = owner->cancelPostAuthContentLoad();
            },
            parent);
        gate->unsyncedChangeCount = [this] { return m_services->store().unsyncedChangeCount(m_services->store().viewContext()); };
        connect(&coordinator, &AppCoordinator::postAuthContentLoadFailedChanged, gate,
                [gate, owner] { gate->setFailed(owner && owner->postAuthContentLoadFailed()); });
        return gate;
    });

    // The timeline store reads the same calendar folder as the door, and the store file through
    // readers of its own; it hears local saves and activations of the app.
    MacTimelineSources timeline = MacTimelineSources::live(m_calendarStore.get(), m_services->store().persistentContainer());
    StoreContext* viewContext = &m_services->store().viewContext();
    timeline.watchSaves = [viewContext](QObject* receiver, std::function<void(const StoreChangeSet&)> saved) {
        return QObject::connect(viewContext, &StoreContext::didSave, receiver, std::move(saved));
    };
    MacApplicationEvents* application = m_applicationEvents.get();
    timeline.watchActivation = [application](QObject* receiver, std::function<void()> activated) {
        return QObject::connect(application, &MacApplicationEvents::didBecomeActive, receiver, std::move(activated));
    };
    m_timeline = std::make_unique<MacTimelineStore>(std::move(timeline));
    MacTimelineStore::setShared(m_timeline.get());
    m_timeline->watchAccount();
    // The store reads ahead once the planner's content has loaded, before the Timeline shows.
    macWarmTimelineStore(*this);
}

MacTimelineStoreHold::Store TevMacApp::timelineStoreHooks() const
{
    MacTimelineStoreHold::Store hooks;
    MacTimelineStore* store = m_timeline.get();
    AppServices* services = m_services.get();
    hooks.hold = [store] { store->hold(); };
    hooks.release = [store] { store->release(); };
    hooks.setLatestTodos = [store, services](int revision) {
        store->setLatestTodos(services->coordinator().sharedTodos(), revision);
    };
    hooks.moveNeedle = [store](QDate first, QDate last, QDate anchor) {
        const Calendar calendar = Calendar::current();
        const auto day = [&calendar](QDate date) {
            return calendar.date(date.year(), date.month(), date.day()).value_or(Date::now());
        };
        store->moveNeedle(day(first), day(last), day(anchor));
    };
    return hooks;
}

TevMacApp::~TevMacApp()
{
    delete m_mainWindow.data();
    delete m_aboutWindow.data();
    delete m_shortcutsWindow.data();
    delete m_acknowledgementsWindow.data();
    m_commands.reset();
    m_scrollPaging.reset();
    m_undoCommands.reset();
    m_quit.reset();
    m_lifecycle.reset();
    MacAccessibilitySettings::shared().install(nullptr);
    m_calendarList.reset();
    // Before the calendar and the store it reads: its pool waits for reads in flight.
    if (MacTimelineStore::shared() == m_timeline.get())
        MacTimelineStore::setShared(nullptr);
    m_timeline.reset();
    if (EventKitManager::shared() == m_calendar.get())
        EventKitManager::setShared(nullptr);
    m_calendar.reset();
    m_services.reset();
}

MacScrollPagingMonitor& TevMacApp::scrollPaging()
{
    if (!m_scrollPaging) {
        m_scrollPaging = std::make_unique<MacScrollPagingMonitor>();
        MacWindowColumns* columns = &m_services->navigation().columns();
        m_scrollPaging->isOverPeekingSidebar = [columns](QWidget*, QPoint inWindow) {
            return columns->isPeekingSidebar() && inWindow.x() >= 0 && inWindow.x() < 220;
        };
        m_scrollPaging->windowHoldsSheet = [](QWidget* window) { return windowHoldsSheet(window); };
        if (qApp)
            qApp->installEventFilter(m_scrollPaging.get());
    }
    return *m_scrollPaging;
}

std::function<void()> TevMacApp::dayNavigation() const
{
    const MacFocusedValues* values = MacFocusedValues::find(m_mainWindow.data());
    if (!values || !values->dayNavigation)
        return {};
    return values->dayNavigation->goToToday;
}

MacMenuBar* TevMacApp::mainMenuBar() const
{
    return m_mainWindow ? m_mainWindow->findChild<MacMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TevMacApp::wireDelegate()
{
    MacAppDelegate::Hooks& hooks = m_delegate->hooks();
    hooks.storeUnavailable = [this] { return m_services->store().storeLoadFailure().has_value(); };
    hooks.mainWindowShowing = [this] { return mainWindowShowing(); };
    hooks.showMainWindow = [this] { showMainWindow(); };
    hooks.activate = [this] {
        if (m_mainWindow && m_mainWindow->isVisible())
            m_mainWindow->activateWindow();
    };
    hooks.beep = [] { QApplication::beep(); };
    hooks.openURL = [this](const QString& url) {
        // Links go through the root's routing once the main window stands.
        if (m_routing)
            m_routing->openURL(url);
        else
            m_services->coordinator().handleDeepLink(url);
    };
    hooks.handleQuitRequest = [this] { m_quit->quitCommand(); };
    hooks.showQuickEntry = [this] {
        if (showQuickEntry)
            showQuickEntry();
    };
}

void TevMacApp::init()
{
    startObservability({m_underUnitTests, &m_services->encryption(), {}});
    // The conflict-copy hook of the notes store is wired by the integrator through
    // recordConflictCopy; the menu key guard comes from its own hook.
    if (!m_underUnitTests && installMenuKeyGuard)
        installMenuKeyGuard();
    m_services->store().persistentContainer();
#ifdef __GLIBC__
    // The launch's reads leave freed pages with the allocator: they go back once the first
    // paint is done (and again after the rest of the content is read).
    afterFirstPaint([this] { trimHeapSoon(); });
#endif
    if (m_services->store().storeLoadFailure() || m_underUnitTests || *m_didStartServices)
        return;
    startServices();
}

bool TevMacApp::startServices()
{
    if (*m_didStartServices)
        return false;
    *m_didStartServices = true;
    m_lifecycle->start();
    afterFirstPaint([this] {
        if (!m_options.systemEvents) {
            m_options.systemEvents = makeLogindSystemEventSource();
            m_lifecycle->attachSystemEvents(m_options.systemEvents.get());
        }
        m_services->navigation().quickEntryChord().refreshTakenBySystem();
        if (installQuickEntryHotKey)
            installQuickEntryHotKey([this] { quickEntryHotKeyPressed(); });
    });
    return true;
}

void TevMacApp::afterFirstPaint(std::function<void()> work)
{
    m_firstPaint->later(std::move(work));
}

void TevMacApp::trimHeapSoon(int afterMs)
{
#ifdef __GLIBC__
    QTimer::singleShot(afterMs, this, [] { malloc_trim(0); });
#else
    Q_UNUSED(afterMs);
#endif
}

void TevMacApp::afterNextPaint(std::function<void()> work)
{
    if (!m_mainWindow || !m_mainWindow->isVisible()) {
        work();
        return;
    }
    auto* watch = new MacFirstPaintWatch(MacFirstPaintWatch::defaultBoundMs, this);
    watch->watch(m_mainWindow);
    watch->later([watch, work = std::move(work)] {
        watch->deleteLater();
        work();
    });
}

void TevMacApp::quickEntryHotKeyPressed()
{
    if (showQuickEntry)
        showQuickEntry();
}

void TevMacApp::loadLaunchContent()
{
    if (!m_underUnitTests && !m_mainWindow && !m_services->store().storeLoadFailure())
        m_services->coordinator().loadLaunchContent();
}

void TevMacApp::finishLaunching()
{
    m_applicationEvents->relayGuiApplication();
    m_delegate->applicationDidFinishLaunching();
    emit m_applicationEvents->didFinishLaunching();
}

MacPaperWindow& TevMacApp::mainWindow()
{
    if (!m_mainWindow) {
        m_mainWindow = new MacPaperWindow();
        m_firstPaint->watch(m_mainWindow);
        m_mainWindow->setObjectName(QStringLiteral("main"));
        m_mainWindow->setWindowTitle(tr("Tev"));
        // The first size fits the screen: 1240×800 would cut off the rail's foot and the months
        // column on a 1366×768 screen.
        const QRect available = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect();
        m_mainWindow->setMinimumSize(MacWindowFit::fittedMinimum(mainWindowMinimumSize, available));
        m_mainWindow->resize(MacWindowFit::fittedSize(mainWindowDefaultSize, mainWindowMinimumSize, available));
        if (available.isValid())
            m_mainWindow->move(MacWindowFit::fittedPosition(available.center() - m_mainWindow->rect().center(),
                                                            m_mainWindow->size(), available));
        auto* layout = new QVBoxLayout(m_mainWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget* content = makeMainWindowContent ? makeMainWindowContent(m_mainWindow) : makeRootView(m_mainWindow);
        layout->addWidget(content);
        // Ctrl+Q goes through the quit guard, wherever the focus is.
        auto* quit = new QShortcut(MacKeyEquivalents::keySequence(MacKeyEquivalents::quit()), m_mainWindow);
        quit->setContext(Qt::ApplicationShortcut);
        connect(quit, &QShortcut::activated, m_quit.get(), &MacQuitSheets::quitCommand);
        // The menu bar carries every command's key (Ctrl+N, Ctrl+/, Ctrl+Z …); the window's own
        // steps undo from its manager unless a field or a page publishes one nearer the focus.
        macSetUndoManager(m_mainWindow, m_undo.get());
        MacMenuBar::install(m_mainWindow, *m_commands);
        m_undoCommands->startObserving();
        // The navigation services learn which window is the main one and how to open it, and
        // the window follows the desktop's light or dark band.
        MacNavigation& navigation = m_services->navigation();
        new MacMainWindowProbe(m_mainWindow, navigation.mainWindow(), [this](const QString&) { showMainWindow(); });
        new MacWindowBand(m_mainWindow, navigation.band(), ThemeEnvironment::shared());
    }
    return *m_mainWindow;
}

QWidget* TevMacApp::makeRootView(QWidget* parent)
{
    MacRootView::Hooks hooks = rootHooks;
    if (!hooks.makeStoreScreen)
        hooks.makeStoreScreen = [this](QWidget* host) -> QWidget* {
            return new MacStoreUnavailableView(m_services->coordinator(), m_services->store(), AppTheme::adaptive(), host);
        };
    if (!hooks.makeShell)
        hooks.makeShell = [this](QWidget* host) -> QWidget* {
            MacNavigation& navigation = m_services->navigation();
            MacRail::Hooks railHooks;
            railHooks.makeUpdateChip = [this](QWidget* rail) -> QWidget* { return new MacRailUpdateChip(m_updates, m_updateNotice, false, rail); };
            railHooks.makeAwayUpdateMark = [this](QWidget* shell) -> QWidget* { return MacRailAwayUpdateMark::make(m_updates, m_updateNotice, shell); };
            railHooks.dayNavigation = [this] { return dayNavigation(); };
            // The notices come with the shell, so its first page is made once.
            return new MacShell(m_services->coordinator(), navigation.model(), navigation.columns(), appDefaults(),
                                m_shellPages, std::move(railHooks), host,
                                macShellFootNotices(m_services->appMessages(), rootHooks.isLocked, &m_services->store(),
                                                    m_calendar.get()));
        };
    const std::function<bool()> isLocked = hooks.makeLock ? hooks.isLocked : std::function<bool()> {};
    auto* root = new MacRootView(m_services->coordinator(), appDefaults(), std::move(hooks), parent);
    MacRootRouting::Hooks routing = routingHooks;
    if (!routing.isLocked)
        routing.isLocked = isLocked;
    routing.claimPlaceRestore = [this] { return m_lifecycle->placeRestoreLatch().claim(); };
    routing.wasOpenedByADoor = [this] { return m_services->navigation().mainWindow().wasOpenedByADoor(); };
    routing.restoresPlaces = [this] { return !m_underUnitTests; };
    if (!routing.dayNavigation)
        routing.dayNavigation = [this] { return dayNavigation(); };

    m_routing = new MacRootRouting(m_services->coordinator(), m_services->navigation().model(), appDefaults(), m_quit.get(),
                                   root, std::move(routing), root);
    return root;
}

void TevMacApp::present(QWidget* window)
{
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

void TevMacApp::presentCentred(QWidget& window, bool fresh)
{
    if (fresh)
        if (QScreen* screen = QGuiApplication::primaryScreen())
            window.move(screen->availableGeometry().center() - window.rect().center());
    present(&window);
}

void TevMacApp::showMainWindow()
{
    present(&mainWindow());
}

bool TevMacApp::mainWindowShowing() const
{
    return m_mainWindow && m_mainWindow->isVisible() && !m_mainWindow->isMinimized();
}

MacAboutWindow& TevMacApp::aboutWindow()
{
    if (!m_aboutWindow) {
        m_aboutWindow = new MacAboutWindow(BuildConfiguration::infoDictionary());
        m_aboutWindow->setAttribute(Qt::WA_DeleteOnClose);
        m_aboutWindow->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
        connect(m_aboutWindow, &MacAboutWindow::acknowledgementsRequested, this, &TevMacApp::showAcknowledgements);
    }
    return *m_aboutWindow;
}

void TevMacApp::showAbout()
{
    const bool fresh = !m_aboutWindow;
    MacAboutWindow& window = aboutWindow();
    if (fresh)
        window.adjustSize();
    presentCentred(window, fresh);
}

MacAcknowledgementsWindow& TevMacApp::acknowledgementsWindow()
{
    if (!m_acknowledgementsWindow) {
        m_acknowledgementsWindow = new MacAcknowledgementsWindow();
        m_acknowledgementsWindow->setAttribute(Qt::WA_DeleteOnClose);
        m_acknowledgementsWindow->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    }
    return *m_acknowledgementsWindow;
}

void TevMacApp::showAcknowledgements()
{
    const bool fresh = !m_acknowledgementsWindow;
    presentCentred(acknowledgementsWindow(), fresh);
}

MacShortcutsWindow& TevMacApp::shortcutsWindow()
{
    if (!m_shortcutsWindow) {
        m_shortcutsWindow = new MacShortcutsWindow(&m_services->navigation().quickEntryChord());
        m_shortcutsWindow->setAttribute(Qt::WA_DeleteOnClose);
        m_shortcutsWindow->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    }
    return *m_shortcutsWindow;
}

void TevMacApp::showShortcuts()
{
    const bool fresh = !m_shortcutsWindow;
    presentCentred(shortcutsWindow(), fresh);
}

} // namespace tev
