// A habit's month popover over a store holding 3,000 check-ins of the habit, built and read
// to its first paint, against a QCalendarWidget of the same size; and 200 plan rows showing
// run marks against 200 QLabels, built and painted. Read the figures as ratios within a run.
#include "BenchSupport.h"

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Day/MacPlanRow.h"
#include "TevMac/Habits/MacHabitMonthPopover.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/HabitCompletionRepository.h"
#include "TevMac/Store/HabitRepository.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace tev;

namespace {

struct HabitMonthBenchStore : bench::ServicesOnDisk {
    Habit habit;

    HabitMonthBenchStore()
    {
        habit.id = Uuid::create();
        habit.title = QStringLiteral("Stretch");
        habit.createdAt = habit.lastModified = Date::now();
        services->habits().insertHabit(habit);
        // One check-in a day back from today, saved once.
        const Calendar calendar = Calendar::current();
        const Date today = calendar.startOfDay(Date::now());
        StoreContext& context = services->store().viewContext();
        for (int i = 0; i < bench::sized(3000, 30); ++i) {
            auto row = context.insert<CDHabitCompletion>();
            row->setId(Uuid::create());
            row->setHabitId(habit.id);
            row->setDate(calendar.date(CalendarComponent::day, -i, today).value_or(today));
            row->setCreatedAt(Date::now());
            row->setNeedsSync(false);
            row->setMarkedAsDeleted(false);
        }
        services->store().save(SaveOrigin::local);
    }
};

void BM_HabitMonthPopoverFirstPaint(benchmark::State& state)
{
    HabitMonthBenchStore bench;
    HabitCompletionRepository& checkIns = bench.services->habitCompletions();
    for (auto _ : state) {
        MacHabitMonthPopover popover(bench.habit, std::nullopt,
                                     [&](const Uuid& id) { return checkIns.completionDates(id); }, {});
        popover.placeMonth();
        popover.adjustSize();
        benchmark::DoNotOptimize(popover.grab());
    }
}
BENCHMARK(BM_HabitMonthPopoverFirstPaint)->Unit(benchmark::kMillisecond);

void BM_CalendarWidgetFirstPaint(benchmark::State& state)
{
    HabitMonthBenchStore bench; // the same process state, unused
    for (auto _ : state) {
        QCalendarWidget calendar;
        calendar.setFixedSize(MacHabitMonthPopover::bodyWidth, 300);
        benchmark::DoNotOptimize(calendar.grab());
    }
}
BENCHMARK(BM_CalendarWidgetFirstPaint)->Unit(benchmark::kMillisecond);

void BM_PlanRowsWithRunMarks200(benchmark::State& state)
{
    HabitMonthBenchStore bench;
    MacPlanActions::Dependencies deps;
    deps.todos = &bench.services->todos();
    deps.dayOrder = &bench.services->dayOrder();
    MacPlanActions actions(deps);
    const Date day = Calendar::current().startOfDay(Date::now());
    for (auto _ : state) {
        QWidget list;
        auto* layout = new QVBoxLayout(&list);
        layout->setSpacing(0);
        for (int i = 0; i < 200; ++i) {
            Todo todo;
            todo.id = Uuid::create();
            todo.title = QStringLiteral("Plan row %1").arg(i);
            todo.dueDate = day;
            auto* row = new MacPlanRow(actions, DayItem::todo(todo), day);
            row->setNumber(i + 1);
            row->setRun(i % 40);
            layout->addWidget(row);
        }
        list.resize(480, list.sizeHint().height());
        benchmark::DoNotOptimize(list.grab());
    }
}
BENCHMARK(BM_PlanRowsWithRunMarks200)->Unit(benchmark::kMillisecond);

void BM_Labels200(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget list;
        auto* layout = new QVBoxLayout(&list);
        layout->setSpacing(0);
        for (int i = 0; i < 200; ++i)
            layout->addWidget(new QLabel(QStringLiteral("%1. Plan row %1   %2").arg(i + 1).arg(i % 40)));
        list.resize(480, list.sizeHint().height());
        benchmark::DoNotOptimize(list.grab());
    }
}
BENCHMARK(BM_Labels200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return tev::bench::runWithWidgetApplication(argc, argv); }
