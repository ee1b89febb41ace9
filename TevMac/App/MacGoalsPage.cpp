#include "TevMac/App/MacGoalsPage.h"

#include "Platform/Async/SleepClock.h"
#include "TevMac/App/AnalyticsCapture.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/App/FrontDoor.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/App/MacQuitSheets.h"
#include "TevMac/App/TevMacApp.h"
#include "TevMac/Store/OpenDay.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Goals/MacGoalRow.h"
#include "TevMac/Goals/MacGoalsPane.h"
#include "TevMac/Kit/MacAnnounce.h"
#include "TevMac/Kit/MacTileBurst.h"
#include "TevMac/Kit/PlannerTrail.h"
#include "TevMac/Store/GoalRepository.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace tev {

namespace {

// The page's waits (the linger of a completed row, the notice's clock) run on the sleep clock.
QCoro::Task<> goalsPageWait(SleepClock* clock, double seconds, QPointer<QObject> context, std::function<void()> then)
{
    auto sleeping = clock->sleep(std::chrono::milliseconds(qint64(seconds * 1000)));
    co_await std::move(sleeping);
    if (context)
        then();
}

MacGoalsPaneNav goalsPageNav(MacNavModel& model)
{
    QPointer<MacNavModel> nav(&model);
    MacGoalsPaneNav out;
    out.inHistory = [nav] {
        return nav && (nav->place() == MacPlace::goalsCompleted || nav->place() == MacPlace::countdownsPast);
    };
    out.showHistory = [nav](bool history) {
        if (nav)
            nav->go(history ? MacPlace::goalsCompleted : MacPlace::goals);
    };
    out.goalsFrontColumn = [nav] { return nav ? nav->goalsFrontColumn() : GoalKind::goal; };
    out.setGoalsFrontColumn = [nav](GoalKind kind) {
        if (nav)
            nav->setGoalsFrontColumn(kind);
    };
    out.takeColumnRequest = [nav]() -> std::optional<GoalKind> {
        if (!nav || !nav->goalsColumnRequest())
            return std::nullopt;
        const GoalKind kind = *nav->goalsColumnRequest();
        nav->setGoalsColumnRequest(std::nullopt);
        return kind;
    };
    out.takeQuickAdd = [nav](GoalKind kind) {
        if (!nav)
            return false;
        if (kind == GoalKind::goal && nav->quickAddGoalRequested()) {
            nav->setQuickAddGoalRequested(false);
            return true;
        }
        if (kind == GoalKind::countdown && nav->quickAddCountdownRequested()) {
            nav->setQuickAddCountdownRequested(false);
            return true;
        }
        return false;
    };
    out.shellCommandsAreLive = [nav] { return nav && nav->shellCommandsAreLive(); };
    out.mainWindowHoldsSheet = [nav] { return nav && nav->mainWindowHoldsSheet && nav->mainWindowHoldsSheet(); };
    out.requestNewGoal = [nav] {
        if (nav)
            nav->requestNewGoal();
    };
    out.requestNewCountdown = [nav] {
        if (nav)
            nav->requestNewCountdown();
    };
    return out;
}

} // namespace

QWidget* makeMacGoalsPage(TevMacApp& app, QWidget* parent, MacGoalsPane** paneOut)
{
    AppServices& services = app.services();
    AppCoordinator* coordinator = &services.coordinator();
    MacNavModel& model = services.navigation().model();
    GoalRepository* goals = &services.goals();

    MacGoalsPane::Dependencies deps;
    deps.goals = [coordinator] { return coordinator->goals(); };
    deps.hasLoadedInitialData = [coordinator] { return coordinator->hasLoadedInitialData(); };
    deps.undo = &app.undoManager();
    // Cards and editors go over the page through the quit guard; a click beside them closes
    // them.
    deps.presentSheet = [](QWidget* host, MacSheet* sheet, std::function<void()> onDismiss) {
        presentMacSheet(host, sheet, true, std::move(onDismiss));
    };
    deps.track = [](const QString& event, const QVariantMap& properties) { captureAnalyticsEvent(event, properties); };
    deps.beep = [] { QApplication::beep(); };
    deps.reload = [coordinator] { coordinator->reloadContent(); };
    // The coordinator knows while a completion notice shows over the list.
    deps.celebrationChanged = [coordinator](bool showing) { coordinator->setIsCelebrationVisible(showing); };
    deps.trail = &services.plannerTrail();
    deps.refreshWidgets = [services = &services] { services->widgetsNeedRefresh(); };
    deps.store = goals;
    deps.frontDoorIsPage = [] { return currentFrontDoor() == FrontDoor::page; };
    deps.manager = &services.store();
    deps.createdProperties = [](GoalKind kind) {
        return firstOfKindProperties(kind == GoalKind::countdown ? CreateKind::countdown : CreateKind::goal,
                                     std::nullopt, {});
    };
    deps.views.openDay = [] { return currentOpenDay(); };
    deps.views.openDayClock = &services.openDayClock();
    deps.views.notes = [goals, coordinator, undo = &app.undoManager()](const Goal& goal) {
        MacDatedNotes::Dependencies notes;
        notes.writer = MacDatedNotes::goalWriter(*goals, goal.id);
        notes.undo = undo;
        notes.reload = [coordinator] { coordinator->reloadContent(); };
        notes.track = [](const QString& event) { captureAnalyticsEvent(event, {}); };
        notes.addedEvent = goal.kind == GoalKind::countdown ? QStringLiteral("countdown_note_added")
                                                            : QStringLiteral("goal_update_added");
        return notes;
    };

    auto holder = std::make_shared<QPointer<MacGoalsPane>>();
    deps.after = [holder](double seconds, std::function<void()> then) {
        goalsPageWait(&defaultSleepClock(), seconds, QPointer<QObject>(holder->data()), std::move(then));
    };
    deps.announce = [holder](const QString& text) {
        if (*holder)
            macAnnounce(*holder, text);
    };
    auto* pane = new MacGoalsPane(std::move(deps), goalsPageNav(model));
    *holder = pane;
    auto* layer = new MacTileBurstLayer(pane, defaultSleepClock(), parent);
    // The completion has just rebuilt the cards; the burst goes to the layer on the next turn.
    pane->setBurst([layer = QPointer<MacTileBurstLayer>(layer)](const Uuid& id) {
        QTimer::singleShot(0, layer, [layer, id] {
            if (layer)
                layer->center().burst(MacTileBurstKey {macGoalBurstId(id), std::nullopt});
        });
    });

    // The goals are loaded with the launch and changed by others (sync, another window): the
    // page reads them again whenever they change.
    QObject::connect(coordinator, &AppCoordinator::goalsChanged, pane, [pane] { pane->goalsChanged(); });
    new MacOpenDayObserver([pane] { pane->openDayChanged(); }, pane, &services.openDayClock());
    QObject::connect(&model, &MacNavModel::changed, pane, [pane](MacNavModel::Field field) {
        using F = MacNavModel::Field;
        if (field == F::goalsColumnRequest || field == F::quickAddGoalRequested || field == F::quickAddCountdownRequested
            || field == F::place)
            pane->navigationChanged();
    });
    if (paneOut)
        *paneOut = pane;
    return layer;
}

} // namespace tev
