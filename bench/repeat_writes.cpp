// Repeat writes benchmark: a weekly repeat put on a to-do of a 365-row series and undone again
// (both snapshots, the rule change, the laid copies taken back), against one fetch of that
// series. Compare the two as a ratio from the same run.
#include "bench/BenchSupport.h"
#include "Platform/Calendar/InMemoryCalendarStore.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Day/MacTodoRepeatWrites.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/LateCheckoutHour.h"
#include "TevMac/Store/TodoStore.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tev;

namespace {

constexpr int seriesLength = 365;

Date benchDay(int offset)
{
    return Calendar::current().date(2025, 3, 5, 9)->addingSeconds(offset * 86400.0);
}

// A store holding one every-day series: its carrier today and a year of earlier copies.
struct SeriesFixture : bench::ServicesOnDisk {
    std::unique_ptr<TodoStore> store;
    InMemoryCalendarStore calendar;
    std::unique_ptr<DayOrderStore> dayOrder;
    UndoManager undo;
    std::unique_ptr<MacPlanActions> actions;
    Todo carrier;

    SeriesFixture()
    {
        services->store().persistentContainer();
        store = std::make_unique<TodoStore>(services->store());
        dayOrder = std::make_unique<DayOrderStore>(services->store(), &calendar);
        undo.setGroupsByEvent(false);
        MacPlanActions::Dependencies deps;
        deps.todos = store.get();
        deps.dayOrder = dayOrder.get();
        deps.beep = [] {};
        deps.track = [](const QString&, const QVariantMap&) {};
        actions = std::make_unique<MacPlanActions>(deps);
        actions->setUndoManager(&undo);

        const Date now = Clock::current().now();
        carrier.id = Uuid::create();
        carrier.title = QStringLiteral("Stretch");
        carrier.dueDate = benchDay(0);
        carrier.createdAt = now.addingSeconds(-3600);
        carrier.lastModified = carrier.createdAt;
        store->insertTodo(carrier);
        MacTodoRepeatWrites::apply(*store, TodoRepeatChoice::weekly({1, 2, 3, 4, 5, 6, 7}), carrier.id, std::nullopt).value();
        const Uuid series = *store->todoRow(carrier.id).value()->repeatSeries();
        auto& context = store->context();
        for (int i = static_cast<int>(MacTodoRepeatWrites::seriesRows(*store, carrier.id).value().size()); i < seriesLength; ++i) {
            auto row = context.insert<CDTodo>();
            row->setId(Uuid::create());
            row->setTitle(carrier.title);
            row->setDueDate(benchDay(-i));
            row->setCreatedAt(carrier.createdAt);
            row->setLastModified(carrier.createdAt);
            row->setRepeatSeries(series);
            row->setIsRecurrenceCopy(true);
            row->setIsCompleted(true);
            row->setCompletedAt(benchDay(-i));
        }
        store->manager().save(SaveOrigin::local);
    }
};

struct PinnedZone {
    TestClock clock{benchDay(0).addingSeconds(3600)};
    ScopedCurrentOverride pinned{clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US")};
    PinnedZone() { setLateCheckoutHour(0); }
};

void BM_WeeklyAppliedAndUndone(benchmark::State& state)
{
    PinnedZone zone;
    SeriesFixture fixture;
    const Todo todo = TodoStore::todoValue(*fixture.store->todoRow(fixture.carrier.id).value());
    for (auto _ : state) {
        fixture.actions->stopRepeating(todo, std::nullopt, std::nullopt, todo.dueDate, TodoRepeatChoice::weekly({4}),
                                       QStringLiteral("edit"), QStringLiteral("edit"), QStringLiteral("Edit To-Do"));
        fixture.undo.undo();
        // The round leaves tombstones of the copies it replaced; cleared outside the timing so
        // that every round meets the same year-long series.
        state.PauseTiming();
        const auto seriesRead = MacTodoRepeatWrites::seriesRows(*fixture.store, todo.id);
        for (const auto& row : seriesRead.value())
            if (row.isDeleted)
                fixture.store->purgeTodo(row.id, true);
        fixture.store->manager().save(SaveOrigin::local);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(MacTodoRepeatWrites::seriesRows(*fixture.store, todo.id).value().size());
}
BENCHMARK(BM_WeeklyAppliedAndUndone)->Unit(benchmark::kMillisecond);

void BM_SeriesFetch(benchmark::State& state)
{
    PinnedZone zone;
    SeriesFixture fixture;
    for (auto _ : state)
        benchmark::DoNotOptimize(MacTodoRepeatWrites::seriesRows(*fixture.store, fixture.carrier.id).value());
    state.counters["rows"] = double(MacTodoRepeatWrites::seriesRows(*fixture.store, fixture.carrier.id).value().size());
}
BENCHMARK(BM_SeriesFetch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return tev::bench::runWithWidgetApplication(argc, argv); }
