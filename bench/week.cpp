// The Week page: a week of 7 days × 200 items (150 to-dos and 50 timed events a day) read and
// resolved by the page's model, against the seven bare reads the model cannot do without
// (each day's events, its stored event states, its to-dos and their plan order); then the 1,400
// rows painted while the page scrolls, against a QListView of the same titles.
#include "BenchSupport.h"

#include "Platform/Async/SleepClock.h"
#include "Platform/Calendar/InMemoryCalendarStore.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Calendar/MacCalendarWeekPane.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Store/CalendarAccessPrompt.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Store/EventStateRepository.h"
#include "TevMac/Store/TodoStore.h"

#include <QListView>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>

using namespace tev;

namespace {

class NoPrompt final : public CalendarAccessPrompt {
public:
    std::optional<QString> askForCalendarFolder(const QString&) override { return std::nullopt; }
};

struct WeekBench : bench::ServicesOnDisk {
    InMemoryCalendarStore calendarStore;
    NoPrompt prompt;
    TestSleepClock clock;
    std::unique_ptr<EventKitManager> eventKit;
    std::unique_ptr<EventStateRepository> states;
    Calendar calendar = Calendar::current();
    // Sunday 13 December 2026 and its week.
    Date weekStart = *Calendar::current().date(2026, 12, 13);
    std::vector<Date> days;
    QStringList titles;
    int todosPerDay = bench::sized(150, 3);
    int eventsPerDay = bench::sized(50, 1);

    WeekBench()
    {
        defaults->set(EventKitManager::accessKey, QStringLiteral("granted"));
        calendarStore.addCalendar({QStringLiteral("home"), QStringLiteral("Home"), {}, {}, true});
        calendarStore.setDefaultCalendarId(QStringLiteral("home"));
        EventKitManager::Dependencies deps;
        deps.store = &calendarStore;
        deps.defaults = defaults.get();
        deps.prompt = &prompt;
        deps.clock = &clock;
        deps.currentAccount = [] { return std::optional<Uuid>(); };
        deps.configureStore = [this](const QString&, CalendarAccess access) { calendarStore.setAccess(access); };
        eventKit = std::make_unique<EventKitManager>(deps);
        states = std::make_unique<EventStateRepository>(services->store());
        for (int d = 0; d < 7; ++d) {
            const Date day = *calendar.date(CalendarComponent::day, d, weekStart);
            days.push_back(day);
            for (int i = 0; i < todosPerDay; ++i) {
                Todo made;
                made.id = Uuid::create();
                made.title = QStringLiteral("Plan item %1-%2").arg(d).arg(i);
                made.dueDate = day.addingSeconds(12 * 3600);
                made.createdAt = made.lastModified = Date::now();
                made.sortOrder = i;
                services->todos().insertTodo(made);
                titles.append(made.title);
            }
            for (int i = 0; i < eventsPerDay; ++i) {
                CalendarStoreEvent stored;
                stored.identifier = QStringLiteral("event-%1-%2").arg(d).arg(i);
                stored.title = QStringLiteral("Meeting %1-%2").arg(d).arg(i);
                stored.start = day.addingSeconds(8 * 3600 + i * 600);
                stored.end = stored.start.addingSeconds(600);
                stored.calendarId = QStringLiteral("home");
                calendarStore.add(stored);
                titles.append(stored.title);
            }
        }
    }
    std::vector<Todo> allTodos() const { return services->todos().fetchTodos().valueOr({}); }
    MacCalendarWeekModel::Dependencies modelDeps()
    {
        MacCalendarWeekModel::Dependencies deps;
        deps.dayOrder = &services->dayOrder();
        deps.eventStates = states.get();
        deps.calendar = eventKit.get();
        deps.todos = [this] { return allTodos(); };
        deps.appDefaults = defaults.get();
        deps.separated = [] { return false; };
        deps.firstWeekday = [] { return 1; };
        deps.reportFolded = [](qint64, const QString&) {};
        return deps;
    }
    MacPlanActions::Dependencies actionDeps()
    {
        MacPlanActions::Dependencies deps;
        deps.todos = &services->todos();
        deps.dayOrder = &services->dayOrder();
        deps.calendar = eventKit.get();
        deps.track = [](const QString&, const QVariantMap&) {};
        return deps;
    }
};

// Reading the week's events, preparing and reading their states, then resolving the seven days.
void BM_WeekReloadToResolve(benchmark::State& state)
{
    WeekBench bench;
    MacPlanActions actions(bench.actionDeps());
    MacCalendarWeekModel model(actions, bench.modelDeps(), bench.calendar, bench.weekStart);
    model.reloadWeekEvents(); // the state rows are made once, as on the page's first showing
    for (auto _ : state) {
        model.reloadWeekEvents();
        benchmark::DoNotOptimize(model.resolved().size());
    }
}
BENCHMARK(BM_WeekReloadToResolve)->Unit(benchmark::kMillisecond);

// The baseline: per day, the calendar's events, the stored event states, the day's to-dos and
// their plan order (one to-do read for the week).
void BM_WeekBareReads(benchmark::State& state)
{
    WeekBench bench;
    {
        MacPlanActions actions(bench.actionDeps());
        MacCalendarWeekModel model(actions, bench.modelDeps(), bench.calendar, bench.weekStart);
        model.reloadWeekEvents(); // the same state rows as the page's run
    }
    for (auto _ : state) {
        const std::vector<Todo> todos = bench.allTodos();
        for (const Date day : bench.days) {
            const auto events = bench.eventKit->eventsOn(day);
            benchmark::DoNotOptimize(bench.states->eventStates(day, bench.calendar));
            const auto dayTodos = DayOrderStore::todos(day, todos, bench.calendar);
            benchmark::DoNotOptimize(bench.services->dayOrder().orderedItems(
                day, dayTodos, events.valueOr({}), std::nullopt, false));
        }
    }
}
BENCHMARK(BM_WeekBareReads)->Unit(benchmark::kMillisecond);

template <class View>
void weekPaintScrolling(benchmark::State& state, View& view, QScrollBar* bar)
{
    QPixmap canvas(view.size());
    int step = 0;
    for (auto _ : state) {
        bar->setValue((step++ * 40) % std::max(1, bar->maximum()));
        view.render(&canvas);
    }
}

// The page with the 1,400 rows on seven cards, painted while it scrolls.
void BM_WeekPaintScrolling(benchmark::State& state)
{
    WeekBench bench;
    MacCalendarWeekPane::Dependencies deps;
    deps.actions = bench.actionDeps();
    deps.model = bench.modelDeps();
    const Date open = bench.days[4];
    deps.openDay = [open] { return open; };
    MacOpenDayClock dayClock;
    deps.openDayClock = &dayClock;
    MacCalendarWeekPane pane(deps);
    pane.resize(1400, 900);
    pane.show();
    QCoreApplication::processEvents();
    weekPaintScrolling(state, pane, pane.scrollArea()->verticalScrollBar());
}
BENCHMARK(BM_WeekPaintScrolling)->Unit(benchmark::kMicrosecond);

void BM_ListViewPaintScrolling(benchmark::State& state)
{
    WeekBench bench;
    QStringListModel strings(bench.titles);
    QListView view;
    view.setModel(&strings);
    view.resize(1400, 900);
    view.show();
    QCoreApplication::processEvents();
    weekPaintScrolling(state, view, view.verticalScrollBar());
}
BENCHMARK(BM_ListViewPaintScrolling)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return bench::runWithWidgetApplication(argc, argv); }
