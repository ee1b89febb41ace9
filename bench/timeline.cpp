// Timeline store benchmark: the to-do index over 10,000 to-dos and the event-state index over
// 20,000 stored states, each against a plain QHash grouping of the same values by day; and the
// composition of an uncached 200-item day preview (to-dos, timed events with stored states)
// against a std::sort of its items by order. Compare the ratios of one run.
#include "bench/BenchSupport.h"
#include "Platform/Foundation/Calendar.h"
#include "TevMac/Calendar/MacTimelineDayPreview.h"
#include "TevMac/Calendar/MacTimelineStateIndex.h"
#include "TevMac/Calendar/MacTimelineTodoIndex.h"

#include <QHash>
#include <algorithm>

using namespace tev;

namespace {

const Calendar& benchCalendar()
{
    static const Calendar calendar(TimeZone::fromIdentifier(QStringLiteral("Europe/Berlin")).value_or(TimeZone::utc()),
                                   Locale(QStringLiteral("en_US")));
    return calendar;
}

Date benchDay(int offset, int hour = 0)
{
    return benchCalendar().date(2026, 1, 1, hour).value_or(Date()).addingSeconds(86400.0 * offset);
}

std::vector<Todo> benchTodos(int count, int days)
{
    std::vector<Todo> todos;
    todos.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        Todo todo;
        todo.id = Uuid::create();
        todo.title = QStringLiteral("To-do %1").arg(i);
        todo.dueDate = benchDay(i % days, 8 + i % 10);
        todo.sortOrder = i % 37;
        todo.isCompleted = i % 3 == 0;
        todos.push_back(std::move(todo));
    }
    return todos;
}

std::vector<MacTimelineStateRow> benchRows(int count, int days)
{
    std::vector<MacTimelineStateRow> rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const Date start = benchDay(i % days, 8 + i % 12);
        rows.push_back(MacTimelineStateRow{i, QStringLiteral("event-%1").arg(i % 5000), std::nullopt,
                                           benchCalendar().startOfDay(start), start, std::int32_t(i % 41),
                                           i % 4 == 0 ? std::optional(start) : std::nullopt, false,
                                           EventSortOrderSync::synced});
    }
    return rows;
}

void BM_TodoIndexBuild(benchmark::State& state)
{
    const auto todos = benchTodos(bench::sized(10000, 100), 365);
    for (auto _ : state) {
        MacTimelineTodoIndex index(todos, {}, 1, benchDay(60), benchCalendar());
        benchmark::DoNotOptimize(index.doneTotal);
    }
}
BENCHMARK(BM_TodoIndexBuild)->Unit(benchmark::kMillisecond);

void BM_TodoPlainGrouping(benchmark::State& state)
{
    const auto todos = benchTodos(bench::sized(10000, 100), 365);
    for (auto _ : state) {
        QHash<double, std::vector<Todo>> byDay;
        for (const Todo& todo : todos)
            byDay[benchCalendar().startOfDay(todo.dueDate).secondsSince2001()].push_back(todo);
        benchmark::DoNotOptimize(byDay.size());
    }
}
BENCHMARK(BM_TodoPlainGrouping)->Unit(benchmark::kMillisecond);

void BM_StateIndexBuild(benchmark::State& state)
{
    const auto rows = benchRows(bench::sized(20000, 200), 365);
    for (auto _ : state) {
        auto index = MacTimelineStateIndex::build(rows, benchCalendar());
        benchmark::DoNotOptimize(index.doneTotal);
    }
}
BENCHMARK(BM_StateIndexBuild)->Unit(benchmark::kMillisecond);

void BM_StatePlainGrouping(benchmark::State& state)
{
    const auto rows = benchRows(bench::sized(20000, 200), 365);
    for (auto _ : state) {
        QHash<double, std::vector<MacTimelineStateRow>> byDay;
        for (const auto& row : rows)
            byDay[benchCalendar().startOfDay(*row.eventStartTime).secondsSince2001()].push_back(row);
        benchmark::DoNotOptimize(byDay.size());
    }
}
BENCHMARK(BM_StatePlainGrouping)->Unit(benchmark::kMillisecond);

// 150 to-dos and 50 timed events of one day, each event with its stored state.
MacTimelinePreviewInputs benchPreviewInputs()
{
    MacTimelinePreviewInputs inputs;
    inputs.day = benchDay(10);
    inputs.todos = benchTodos(150, 1);
    for (auto& todo : inputs.todos)
        todo.dueDate = benchDay(10, 9);
    for (int i = 0; i < 50; ++i) {
        const Date start = benchDay(10, 6).addingSeconds(600.0 * i);
        const QString id = QStringLiteral("event-%1").arg(i);
        inputs.events.push_back(CalendarEventSnapshot{id, id, start, start.addingSeconds(1800), false, false, std::nullopt});
        inputs.stateRows.push_back(MacTimelineStateRow{i, id, std::nullopt, benchDay(10), start, std::int32_t(i * 3 % 37),
                                                       std::nullopt, false, EventSortOrderSync::synced});
    }
    inputs.eventsKnown = true;
    return inputs;
}

void BM_UncachedDayPreview(benchmark::State& state)
{
    const auto inputs = benchPreviewInputs();
    for (auto _ : state) {
        auto preview = MacTimelinePreviewComposer::compose(inputs, benchCalendar());
        benchmark::DoNotOptimize(preview.plan.size());
    }
}
BENCHMARK(BM_UncachedDayPreview)->Unit(benchmark::kMicrosecond);

void BM_SortOfThePreviewItems(benchmark::State& state)
{
    const auto inputs = benchPreviewInputs();
    struct Item {
        std::int64_t order;
        QString id;
    };
    std::vector<Item> items;
    for (const auto& todo : inputs.todos)
        items.push_back({todo.sortOrder, todo.id.uuidString()});
    for (size_t i = 0; i < inputs.events.size(); ++i)
        items.push_back({inputs.stateRows[i].sortOrder, inputs.events[i].identifier});
    for (auto _ : state) {
        auto sorted = items;
        std::sort(sorted.begin(), sorted.end(), [](const Item& a, const Item& b) {
            return a.order != b.order ? a.order < b.order : a.id < b.id;
        });
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_SortOfThePreviewItems)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithApplication(argc, argv);
}
