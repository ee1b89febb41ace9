#pragma once

#include "TevMac/App/AppServices.h"
#include "TevMac/App/MacRootRouting.h"
#include "TevMac/App/MacRootView.h"
#include "TevMac/App/MacShellPages.h"
#include "TevMac/App/MacShortcutsWindow.h"
#include "TevMac/App/MacUpdateModel.h"
#include "TevMac/Kit/MacTimelineStoreHold.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QWidget;

namespace tev {

class CalendarAccessDialog;
class ClockChangeWatcher;
class EventKitManager;
class MacCalendarList;
class MacAboutWindow;
class MacAccessibilitySource;
class MacAcknowledgementsWindow;
class MacAppDelegate;
class MacAppLifecycle;
class MacCommands;
class MacMenuBar;
class MacUndoCommands;
class MacFirstPaintWatch;
class MacApplicationEvents;
class MacPaperWindow;
class MacQuitSheets;
class MacScrollPagingMonitor;
class MacServicesLifecycleTarget;
class MacTodayPane;
class NetworkMonitor;
class SystemEventSource;
class UndoManager;
class VdirCalendarStore;
class MacTimelineStore;

// The application: builds the composition root once, wires the process-wide services in a
// fixed order, and owns the windows ("main", "about", "acknowledgements"), the app delegate,
// the lifecycle observers and the network monitor. Main thread only.
class TevMacApp : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The store's folder and the rest of the root's settings.
        AppServices::Options services;
        // Null: logind and the screensaver service.
        std::unique_ptr<SystemEventSource> systemEvents;
        // Null: the real clock, zone and midnight watch.
        std::unique_ptr<ClockChangeWatcher> clockWatcher;
        // None: isRunningUnitTests().
        std::optional<bool> underUnitTests;
        // Where "the lifecycle observers and hot key were started" is kept: once per process
        // unless a test gives its own flag.
        bool* didStartServices = nullptr;
    };

    explicit TevMacApp(Options options, QObject* parent = nullptr);
    ~TevMacApp() override;

    // ---- Hooks the integrator wires; unset hooks do nothing.
    // The menu key guard, installed at start-up outside unit tests.
    std::function<void()> installMenuKeyGuard;
    // Registers the global Quick Entry hot key with the handler it is given.
    std::function<void(std::function<void()> onPress)> installQuickEntryHotKey;
    // Shows the shared Quick Entry controller.
    std::function<void()> showQuickEntry;
    // Records a conflict copy (original, copy) for the conflict notices.
    std::function<void(const Uuid& original, const Uuid& copy)> recordConflictCopy;
    // Builds the main window's content; unset shows the root view.
    std::function<QWidget*(QWidget* parent)> makeMainWindowContent;
    // The root view's branches and services other areas provide (lock, tour, questionnaire,
    // sign-in); set before the main window is first made. Unset store and shell hooks get ours.
    MacRootView::Hooks rootHooks;
    // The walls' sheets, the update check and the focused day navigation for links.
    MacRootRouting::Hooks routingHooks;

    // The start-up sequence: observability, the conflict hook and the menu key guard, the
    // store, then (store loaded, not under unit tests, not yet done) the lifecycle observers
    // and the hot key. What the first paint does not need waits for it (`afterFirstPaint`).
    void init();
    // The lifecycle observers and the hot key, once (also the store retry's path). The hot
    // key (it reads the desktop's input-source shortcuts) is installed after the first paint.
    bool startServices();
    // Runs `work` one turn after the main window first paints (at once once it has; after a
    // few seconds when no window paints).
    void afterFirstPaint(std::function<void()> work);
    // Runs `work` after the main window's next paint (at once while it is not showing).
    void afterNextPaint(std::function<void()> work);
    // Gives the allocator's freed pages back on the next turn (after a large read), or after
    // `afterMs`.
    void trimHeapSoon(int afterMs = 0);
    static constexpr int launchSettleMs = 1000;
    bool didStartServices() const { return *m_didStartServices; }
    void quickEntryHotKeyPressed();

    // Reads the planner content the first page shows before the main window is built, so
    // the window's first paint shows it (outside unit tests, with the store loaded).
    void loadLaunchContent();
    // Relays the toolkit's application signals and announces that launching has finished.
    void finishLaunching();

    AppServices& services() const { return *m_services; }
    MacAppLifecycle& lifecycle() const { return *m_lifecycle; }
    MacServicesLifecycleTarget& lifecycleTarget() const { return *m_lifecycleTarget; }
    MacApplicationEvents& applicationEvents() const { return *m_applicationEvents; }
    MacAppDelegate& delegate() const { return *m_delegate; }
    NetworkMonitor& network() const { return *m_network; }
    MacQuitSheets& quitGuard() const { return *m_quit; }
    // Which page the shell shows for each place; areas register their pages here.
    MacShellPages& shellPages() { return m_shellPages; }
    QWidget* makeRootView(QWidget* parent);
    // The walls, links and saved place of the root view, once it is made.
    MacRootRouting* rootRouting() const { return m_routing; }
    EventKitManager& calendar() const { return *m_calendar; }
    // The calendar settings' list of calendars beside the door (MacCalendarList::shared()).
    MacCalendarList& calendarList() const { return *m_calendarList; }
    // The calendar pages' timeline store, and the calls a page's store hold makes on it.
    MacTimelineStore& timelineStore() const { return *m_timeline; }
    MacTimelineStoreHold::Store timelineStoreHooks() const;
    const VdirCalendarStore& calendarStore() const { return *m_calendarStore; }
    // The main window's undo manager: the plan actions and Quick Entry register their steps
    // here; Edit > Undo and Redo (Ctrl+Z, Ctrl+Shift+Z) in the main window undo and redo them.
    UndoManager& undoManager() const { return *m_undo; }
    // The one monitor of trackpad swipes and wheel bursts that turn the pages (Day carousel,
    // week, month): the application's event filter, made on first use, deaf while a sheet is
    // up or the pointer is over the peeking sidebar.
    MacScrollPagingMonitor& scrollPaging();
    // The go-to-today of the day navigation the main window's page publishes; none while no
    // page publishes one.
    std::function<void()> dayNavigation() const;
    // The menu bar's commands and the Edit menu's undo, made with the app.
    MacCommands& commands() const { return *m_commands; }
    MacUndoCommands& undoCommands() const { return *m_undoCommands; }
    MacMenuBar* mainMenuBar() const;

    // The windows, made on first use; showing brings an open one forward.
    MacPaperWindow& mainWindow();
    void showMainWindow();
    bool mainWindowShowing() const;
    MacAboutWindow& aboutWindow();
    void showAbout();
    MacAcknowledgementsWindow& acknowledgementsWindow();
    void showAcknowledgements();
    MacShortcutsWindow& shortcutsWindow();
    void showShortcuts();

    static constexpr QSize mainWindowDefaultSize {1240, 800};
    static constexpr QSize mainWindowMinimumSize {700, 540};

private:
    void wireDelegate();
    static void present(QWidget* window);
    // Centres a window made just now on the primary screen, then presents it.
    static void presentCentred(QWidget& window, bool fresh);

    Options m_options;
    std::unique_ptr<MacFirstPaintWatch> m_firstPaint;
    bool m_launchPagePainted = false;
    bool m_underUnitTests = false;
    bool* m_didStartServices = nullptr;
    std::unique_ptr<VdirCalendarStore> m_calendarStore;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<CalendarAccessDialog> m_calendarPrompt;
    std::unique_ptr<EventKitManager> m_calendar;
    std::unique_ptr<MacCalendarList> m_calendarList;
    std::unique_ptr<MacTimelineStore> m_timeline;
    std::unique_ptr<MacAccessibilitySource> m_accessibility;
    std::unique_ptr<NetworkMonitor> m_network;
    std::unique_ptr<MacServicesLifecycleTarget> m_lifecycleTarget;
    std::unique_ptr<MacApplicationEvents> m_applicationEvents;
    std::unique_ptr<MacAppLifecycle> m_lifecycle;
    std::unique_ptr<MacAppDelegate> m_delegate;
    std::unique_ptr<MacQuitSheets> m_quit;
    std::unique_ptr<UndoManager> m_undo;
    std::unique_ptr<MacUndoCommands> m_undoCommands;
    std::unique_ptr<MacCommands> m_commands;
    std::unique_ptr<MacScrollPagingMonitor> m_scrollPaging;
    QPointer<MacTodayPane> m_todayPane;
    MacShellPages m_shellPages;
    // No updater is configured in this build: the state stays idle and the chip draws nothing.
    MacUpdateModel m_updates;
    MacUpdateNoticeModel m_updateNotice;
    QPointer<MacRootRouting> m_routing;
    QPointer<MacPaperWindow> m_mainWindow;
    QPointer<MacAboutWindow> m_aboutWindow;
    QPointer<MacAcknowledgementsWindow> m_acknowledgementsWindow;
    QPointer<MacShortcutsWindow> m_shortcutsWindow;
};

} // namespace tev
