#include "TevMac/App/MacHabitsPage.h"

#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AnalyticsCapture.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/App/FrontDoor.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/App/MacQuitSheets.h"
#include "TevMac/App/TevMacApp.h"
#include "TevMac/Day/MacUndoTarget.h"
#include "TevMac/Habits/MacHabitsPane.h"
#include "TevMac/Kit/MacAnnounce.h"
#include "TevMac/Kit/PlannerTrail.h"
#include "TevMac/Store/HabitCompletionRepository.h"
#include "TevMac/Store/HabitRepository.h"
#include "TevMac/Store/OldHabitCalendar.h"

#include <QApplication>
#include <QPointer>

namespace tev {

namespace {

const QString oldHabitsCardKey = QStringLiteral("TevOldHabitsCard.dismissed");
const QString tipKey = QStringLiteral("TevTipCard.dismissed.habits.v4");

MacHabitsPaneNav habitsPageNav(MacNavModel& model)
{
    QPointer<MacNavModel> nav(&model);
    MacHabitsPaneNav out;
    out.inArchived = [nav] { return nav && nav->place() == MacPlace::habitsArchived; };
    out.takeQuickAdd = [nav] {
        if (!nav || !nav->quickAddHabitRequested())
            return false;
        nav->setQuickAddHabitRequested(false);
        return true;
    };
    out.takeSelection = [nav]() -> std::optional<Uuid> {
        if (!nav || !nav->habitSelectionRequest())
            return std::nullopt;
        const QUuid id = *nav->habitSelectionRequest();
        nav->setHabitSelectionRequest(std::nullopt);
        return Uuid::fromQUuid(id);
    };
    out.takeShowOldHabits = [nav] {
        if (!nav || !nav->habitsShowOldHabits())
            return false;
        nav->setHabitsShowOldHabits(false);
        return true;
    };
    out.showOldHabits = [nav] {
        if (!nav)
            return;
        nav->go(MacPlace::habitsArchived);
        nav->setHabitsShowOldHabits(true);
    };
    out.requestNewHabit = [nav] {
        if (nav)
            nav->requestNewHabit();
    };
    return out;
}

MacDatedNotes::Writer habitNotesWriter(HabitRepository& habits, const Uuid& habitId)
{
    MacDatedNotes::Writer writer;
    const auto stored = [](const Result<Habit>& habit) -> std::optional<MacDatedNotes::Notes> {
        if (!habit.ok())
            return std::nullopt;
        return habit->notes.value_or(MacDatedNotes::Notes {});
    };
    writer.add = [&habits, habitId, stored](const QString& words) { return stored(habits.addHabitNote(habitId, words)); };
    writer.edit = [&habits, habitId, stored](const MacDatedNotes::ListEdit& edit) {
        return stored(habits.editHabitNotes(habitId, edit));
    };
    writer.saveDraft = [&habits, habitId](const std::optional<Uuid>& noteId, const std::optional<QString>& words) {
        habits.saveHabitNoteDraft(habitId, noteId, words);
    };
    return writer;
}

} // namespace

QWidget* makeMacHabitsPage(TevMacApp& app, QWidget* parent, MacHabitsPane** paneOut)
{
    AppServices& services = app.services();
    AppCoordinator* coordinator = &services.coordinator();
    MacNavModel& model = services.navigation().model();
    HabitRepository* repository = &services.habits();
    CoreDataManager* manager = &services.store();

    MacHabitsPane::Dependencies deps;
    deps.habits = [coordinator] { return coordinator->habits(); };
    deps.records = &services.quitHabitRecords();
    deps.actions = &services.quitHabitActions();
    deps.manager = manager;
    deps.repository = repository;
    deps.undo = &app.undoManager();
    deps.presentSheet = [](QWidget* host, MacSheet* sheet, std::function<void()> onDismiss) {
        presentMacSheet(host, sheet, true, std::move(onDismiss));
    };
    deps.trackScreen = [trail = &services.plannerTrail()](const QString& screen, bool) {
        trail->trackScreenViewed(screen, std::nullopt);
    };
    deps.track = [](const QString& event, const QVariantMap& properties) { captureAnalyticsEvent(event, properties); };
    deps.beep = [] { QApplication::beep(); };
    deps.habitCreated = [](double seconds) { trackHabitCreated(QStringLiteral("quit"), seconds); };
    deps.reload = [coordinator] { coordinator->reloadContent(); };
    deps.refreshWidgets = [services = &services] { services->widgetsNeedRefresh(); };
    deps.notes = [repository, coordinator, undo = &app.undoManager()](const Habit& habit) {
        MacDatedNotes::Dependencies notes;
        notes.writer = habitNotesWriter(*repository, habit.id);
        notes.undo = undo;
        notes.reload = [coordinator] { coordinator->reloadContent(); };
        notes.track = [](const QString& event) { captureAnalyticsEvent(event, {}); };
        notes.addedEvent = QStringLiteral("quit_habit_note_added");
        notes.section = MacSection::habits;
        return notes;
    };
    HabitCompletionRepository* completions = &services.habitCompletions();
    deps.oldHabit.checkIns = [completions](const Uuid& id) { return completions->completionDates(id); };
    deps.oldHabit.standing = [manager](const Habit& habit) { return OldHabitCalendar::standing(*manager, habit); };
    deps.oldHabit.trackScreen = [trail = &services.plannerTrail()](const QString& screen) {
        trail->trackScreenViewed(screen, std::nullopt);
    };
    deps.addToCalendar = [manager](const Habit& habit) { return OldHabitCalendar::addToCalendar(*manager, habit); };
    deps.oldHabitsCardDismissed = [] { return appDefaults().boolValue(oldHabitsCardKey); };
    deps.dismissOldHabitsCard = [] { appDefaults().set(oldHabitsCardKey, true); };
    deps.tipDismissed = [] { return appDefaults().boolValue(tipKey); };
    deps.dismissTip = [] { appDefaults().set(tipKey, true); };
    // Someone who came in through the tour has met the habits there: no tip card.
    deps.frontDoorIsPage = [] { return currentFrontDoor() == FrontDoor::page; };
    deps.hasLoadedInitialData = [coordinator = &services.coordinator()] { return coordinator->hasLoadedInitialData(); };
    deps.trail = &services.plannerTrail();

    auto holder = std::make_shared<QPointer<MacHabitsPane>>();
    deps.announce = [holder](const QString& text) {
        if (*holder)
            macAnnounce(*holder, text);
    };
    auto* pane = new MacHabitsPane(std::move(deps), habitsPageNav(model), parent);
    *holder = pane;

    // The habits are loaded with the launch and changed by others (sync, another window): the
    // page reads them again whenever they change.
    QObject::connect(coordinator, &AppCoordinator::habitsChanged, pane, [pane] { pane->habitsChanged(); });
    QObject::connect(&model, &MacNavModel::changed, pane, [pane](MacNavModel::Field field) {
        using F = MacNavModel::Field;
        if (field == F::place || field == F::quickAddHabitRequested || field == F::habitSelectionRequest
            || field == F::habitsShowOldHabits)
            pane->navigationChanged();
    });
    if (paneOut)
        *paneOut = pane;
    return pane;
}

} // namespace tev
