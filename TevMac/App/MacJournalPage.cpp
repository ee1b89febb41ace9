#include "TevMac/App/MacJournalPage.h"

#include "TevMac/App/AnalyticsCapture.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/App/FrontDoor.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/App/MacQuitSheets.h"
#include "TevMac/App/TevMacApp.h"
#include "TevMac/Journal/MacJournalPane.h"
#include "TevMac/Kit/MacAnnounce.h"
#include "TevMac/Kit/MacSheet.h"
#include "TevMac/Kit/PlannerTrail.h"

#include <QApplication>
#include <QPointer>

namespace tev {

namespace {

MacJournalPaneNav journalPageNav(MacNavModel& model)
{
    QPointer<MacNavModel> nav(&model);
    MacJournalPaneNav out;
    out.writeJournalEntryRequested = [nav] { return nav && nav->writeJournalEntryRequested(); };
    out.clearWriteRequest = [nav] {
        if (nav)
            nav->setWriteJournalEntryRequested(false);
    };
    out.journalDayRequest = [nav]() -> std::optional<Date> { return nav ? nav->journalDayRequest() : std::nullopt; };
    out.clearDayRequest = [nav] {
        if (nav)
            nav->setJournalDayRequest(std::nullopt);
    };
    return out;
}

} // namespace

QWidget* makeMacJournalPage(TevMacApp& app, QWidget* parent, MacJournalPane** paneOut)
{
    AppServices& services = app.services();
    MacNavModel& model = services.navigation().model();

    MacJournalPane::Dependencies deps;
    deps.store = &services.journal();
    deps.entries = &services.journalEntries();
    deps.manager = &services.store();
    deps.scheduleSync = [services = &services] { emit services->localChangesWantSync(); };
    deps.entryCreated = [](const QString& kind) { trackJournalEntryCreated(kind); };
    deps.rewindViewed = [] { trackJournalRewindViewed(); };
    deps.trail = &services.plannerTrail();
    AppCoordinator* coordinator = &services.coordinator();
    deps.hasLoadedInitialData = [coordinator] { return coordinator->hasLoadedInitialData(); };
    // The card goes over the window through the quit guard; a click beside it closes it.
    deps.presentSheet = [](QWidget* host, MacSheet* sheet, std::function<void()> onDismiss) {
        presentMacSheet(host, sheet, true, std::move(onDismiss));
    };
    deps.trackScreen = [trail = &services.plannerTrail()](const QString& screen, const std::optional<QString>& kind) {
        trail->trackScreenViewed(screen, kind);
    };
    deps.windowHoldsSheet = [](const QWidget* widget) { return windowHoldsSheet(widget); };
    deps.beep = [] { QApplication::beep(); };
    deps.openDayClock = &services.openDayClock();
    // Deleting an answer goes on the main window's undo.
    deps.undo = &app.undoManager();
    // The first-run tip shows only to an install that came in straight onto the page.
    deps.frontDoor = [] { return rawValue(currentFrontDoor()); };

    auto holder = std::make_shared<QPointer<MacJournalPane>>();
    deps.announce = [holder](const QString& text) {
        if (*holder)
            macAnnounce(*holder, text);
    };
    auto* pane = new MacJournalPane(std::move(deps), journalPageNav(model), parent);
    *holder = pane;
    // A write request (the menu, the palette, the dock) lands on the card.
    QObject::connect(&model, &MacNavModel::changed, pane, [pane](MacNavModel::Field field) {
        if (field == MacNavModel::Field::writeJournalEntryRequested && pane->isVisible())
            pane->handleWriteRequest();
    });
    if (paneOut)
        *paneOut = pane;
    return pane;
}

} // namespace tev
