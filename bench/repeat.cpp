// Repeat arithmetic and day-order renumbering at the sizes the planner meets.
#include "Platform/Foundation/Uuid.h"
#include "TevCore/TodoRepeat.h"
#include "TevCore/TodoRepeatPlacement.h"
#include "TevCore/TodoRepeatSeries.h"
#include "TevMac/Models/DayOrderManager.h"

#include <benchmark/benchmark.h>

using namespace tev;

namespace {

// A day of n entries, every fifth an event, moved: the last entry dragged to the top.
struct MovedDay {
    QStringList keys;
    QHash<QString, std::int32_t> current;
    QSet<QString> events;

    MovedDay(int n, bool withNewEntry)
    {
        for (int i = 0; i < n; ++i) {
            const QString key = QStringLiteral("k%1").arg(i);
            keys << key;
            current.insert(key, i * 2);
            if (i % 5 == 4)
                events.insert(key);
        }
        keys.move(n - 1, 0);
        if (withNewEntry)
            keys.insert(n / 2, QStringLiteral("new"));
    }
};

void BM_Renumbering(benchmark::State& state)
{
    const MovedDay day(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(DayOrderManager::renumberedSortOrders(day.keys, day.current, day.events));
}
BENCHMARK(BM_Renumbering)->Args({500, 0})->Args({500, 1})->ArgNames({"n", "newEntry"})->Unit(benchmark::kMillisecond);

// A year of occurrences: the days the rule falls on, their ids, and an order in a day that
// already holds twelve rows.
void placeYear(benchmark::State& state, const TodoRepeat& rule)
{
    const Uuid series = *Uuid::fromString(u"00112233-4455-6677-8899-AABBCCDDEEFF");
    const TodoRepeatDay start = *TodoRepeatDay::make(2025, 1, 1);
    const TodoRepeatDay end = *start.adding(365);
    TodoRepeatPlacement::Day busy;
    for (std::int32_t order = 0; order < 12; ++order)
        busy.taken.push_back(order);
    std::int64_t placed = 0;
    for (auto _ : state) {
        for (auto day = rule.firstDay(start); day && *day < end; day = rule.nextOccurrence(*day)) {
            const Uuid id = TodoRepeatSeries::occurrenceId(series, *day, rule.setStamp());
            TodoRepeatPlacement::Arrival arrival{3, id.uuidString(), {2}, {5}, std::nullopt};
            benchmark::DoNotOptimize(TodoRepeatPlacement::place({arrival}, busy));
            ++placed;
        }
    }
    state.counters["occurrences/s"] = benchmark::Counter(double(placed), benchmark::Counter::kIsRate);
}

void BM_PlaceYearWeekly(benchmark::State& state)
{
    placeYear(state, TodoRepeat::weekly({2, 4, 6}, *TodoRepeatDay::make(2024, 12, 30)));
}
BENCHMARK(BM_PlaceYearWeekly)->Unit(benchmark::kMicrosecond);

void BM_PlaceYearMonthly(benchmark::State& state)
{
    placeYear(state, TodoRepeat::monthly(31, *TodoRepeatDay::make(2024, 12, 31)));
}
BENCHMARK(BM_PlaceYearMonthly)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
