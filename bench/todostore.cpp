// To-do store benchmark: the repeat window over many series, cold and settled, and the
// preparation of a busy day (event states matched, created and ordered around its to-dos).
#include "bench/BenchSupport.h"
#include "Platform/Calendar/InMemoryCalendarStore.h"
#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/LateCheckoutHour.h"
#include "TevMac/Store/TodoStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tev;

namespace {

constexpr int seriesCount = 200;

struct Fixture : bench::ServicesOnDisk {
    Fixture() { manager->persistentContainer(); }
};

Date at(int day, int hour)
{
    return *Calendar::current().date(2025, 3, day, hour);
}

// Series carriers with their rules written directly (no window run yet).
void addSeries(TodoStore& store, int count)
{
    auto& context = store.context();
    const Date now = Clock::current().now();
    for (int i = 0; i < count; ++i) {
        auto row = context.insert<CDTodo>();
        const Uuid id = Uuid::create();
        row->setId(id);
        row->setTitle(QStringLiteral("Series %1").arg(i));
        row->setDueDate(at(5, 9));
        row->setCreatedAt(now.addingSeconds(-3600));
        row->setLastModified(now.addingSeconds(-3600));
        row->setSortOrder(i);
        row->setRepeatSeries(id);
        const auto start = *TodoRepeatDay::make(2025, 3, 5);
        const TodoRepeat rule = i % 3 == 0 ? TodoRepeat::monthly(1 + i % 28, start).restarting(start, 1741000000000 + i)
                                           : TodoRepeat::weekly({1 + i % 7, 1 + (i + 3) % 7}, start)
                                                 .restarting(start, 1741000000000 + i);
        row->setRepeatJSON(TodoStore::ruleText(rule));
        row->setNeedsSync(true);
    }
    store.manager().save(SaveOrigin::local);
}

void BM_ColdWindowBuild(benchmark::State& state)
{
    TestClock clock(at(5, 10));
    ScopedCurrentOverride pinned(clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US"));
    setLateCheckoutHour(0);
    for (auto _ : state) {
        state.PauseTiming();
        Fixture fixture;
        TodoStore store(*fixture.manager);
        addSeries(store, seriesCount);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.refreshRepeatWindow());
    }
    state.SetLabel("200 series");
}
BENCHMARK(BM_ColdWindowBuild)->Unit(benchmark::kMillisecond);

void BM_SettledWindowRun(benchmark::State& state)
{
    TestClock clock(at(5, 10));
    ScopedCurrentOverride pinned(clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US"));
    setLateCheckoutHour(0);
    Fixture fixture;
    TodoStore store(*fixture.manager);
    addSeries(store, seriesCount);
    store.refreshRepeatWindow();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.refreshRepeatWindow());
    state.SetLabel("200 series, nothing to do");
}
BENCHMARK(BM_SettledWindowRun)->Unit(benchmark::kMillisecond);

void BM_PrepareBusyDay(benchmark::State& state)
{
    TestClock clock(at(5, 10));
    ScopedCurrentOverride pinned(clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US"));
    std::vector<CalendarEvent> events;
    InMemoryCalendarStore calendar;
    for (int i = 0; i < 100; ++i) {
        CalendarEvent e;
        e.id = QStringLiteral("event-%1").arg(i);
        e.title = e.id;
        e.startDate = at(5, 0).addingSeconds(600.0 * i);
        e.endDate = e.startDate.addingSeconds(1800);
        e.isAllDay = i % 10 == 0;
        e.calendarItemExternalIdentifier = QStringLiteral("ext-%1").arg(i);
        events.push_back(e);
        calendar.add(CalendarStoreEvent{e.id, e.title, e.startDate, e.endDate, e.isAllDay,
                                        e.calendarItemExternalIdentifier, false, {}, false});
    }
    for (auto _ : state) {
        state.PauseTiming();
        Fixture fixture;
        TodoStore store(*fixture.manager);
        for (int i = 0; i < 50; ++i) {
            auto row = store.context().insert<CDTodo>();
            row->setId(Uuid::create());
            row->setTitle(QStringLiteral("Todo %1").arg(i));
            row->setDueDate(at(5, 9));
            row->setSortOrder(i * 2);
        }
        fixture.manager->save(SaveOrigin::local);
        DayOrderStore days(*fixture.manager, &calendar);
        std::vector<Todo> todos = store.fetchTodos().value();
        state.ResumeTiming();
        days.prepareEvents(at(5, 12), events); // first preparation creates the rows
        days.prepareEvents(at(5, 12), events); // the steady case matches them
        benchmark::DoNotOptimize(days.orderedItems(at(5, 12), todos, events, std::nullopt, false));
    }
    state.SetLabel("100 events, 50 to-dos: create, match, order");
}
BENCHMARK(BM_PrepareBusyDay)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tev::bench::runWithApplication(argc, argv);
}
