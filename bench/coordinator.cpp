// The coordinator's content reload over a large planner: 2,000 to-dos (40 repeating series),
// 300 habits and 200 goals, unchanged and after one edit, beside the three bare fetches it
// is built on.
#include "bench/BenchSupport.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Security/InMemoryKeychainStore.h"
#include "TevCore/TodoRepeat.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppCoordinatorLinks.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Store/GoalRepository.h"
#include "TevMac/Store/HabitRepository.h"
#include "TevMac/Store/TodoStore.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tev;

namespace {

struct CoordinatorFixture : bench::ServicesOnDisk {
    AppCoordinatorLinks links;
    std::unique_ptr<AppCoordinator> coordinator;
    std::vector<std::pair<Uuid, Date>> plainTodos;

    CoordinatorFixture() : bench::ServicesOnDisk(bench::BenchKeychain::inMemory)
    {
        const Date now = Date::now();
        TodoStore& todos = services->todos();
        for (int s = 0; s < 40; ++s) {
            Todo todo;
            todo.id = Uuid::create();
            todo.title = QStringLiteral("Series %1").arg(s);
            todo.dueDate = now;
            todo.createdAt = todo.lastModified = now;
            todos.insertTodo(todo);
            todos.setRepeatRule(TodoRepeat::weekly({1 + s % 7}, *TodoRepeatDay::make(2025, 1, 1)), todo.id);
        }
        const int laidDown = int(todos.fetchTodos().value().size());
        for (int i = laidDown; i < 2000; ++i) {
            Todo todo;
            todo.id = Uuid::create();
            todo.title = QStringLiteral("To-do %1").arg(i);
            todo.dueDate = now.addingSeconds(double(i % 60 - 30) * 86400);
            todo.createdAt = todo.lastModified = now;
            todo.sortOrder = i;
            todos.insertTodo(todo);
            plainTodos.emplace_back(todo.id, todo.dueDate);
        }
        for (int i = 0; i < 300; ++i) {
            Habit habit;
            habit.id = Uuid::create();
            habit.title = QStringLiteral("Habit %1").arg(i);
            habit.createdAt = habit.lastModified = now;
            habit.sortOrder = i;
            services->habits().insertHabit(habit);
        }
        for (int i = 0; i < 200; ++i) {
            Goal goal;
            goal.id = Uuid::create();
            goal.title = QStringLiteral("Goal %1").arg(i);
            goal.createdAt = goal.lastModified = now;
            services->goals().insertGoal(goal);
        }
        AppCoordinator::Options coordinatorOptions;
        coordinatorOptions.applyThemeChrome = [](const AppTheme&) {};
        coordinatorOptions.analyticsClient = AnalyticsIdentity::Client{};
        coordinator = std::make_unique<AppCoordinator>(*services, links, std::move(coordinatorOptions));
        coordinator->loadAllData();
    }
};

CoordinatorFixture& fixture()
{
    static CoordinatorFixture f;
    return f;
}

void BM_BareFetches(benchmark::State& state)
{
    CoordinatorFixture& f = fixture();
    for (auto _ : state) {
        auto goals = f.services->goals().fetchGoals().value();
        auto habits = f.services->habits().fetchHabits().value();
        auto todos = f.services->todos().fetchTodos().value();
        benchmark::DoNotOptimize(goals.size() + habits.size() + todos.size());
    }
    state.counters["todos"] = double(f.services->todos().fetchTodos().value().size());
}
BENCHMARK(BM_BareFetches)->Unit(benchmark::kMillisecond);

void BM_ReloadUnchanged(benchmark::State& state)
{
    CoordinatorFixture& f = fixture();
    for (auto _ : state)
        f.coordinator->reloadContent();
}
BENCHMARK(BM_ReloadUnchanged)->Unit(benchmark::kMillisecond);

void BM_ReloadAfterOneEdit(benchmark::State& state)
{
    CoordinatorFixture& f = fixture();
    int edit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto& [id, due] = f.plainTodos[size_t(edit) % f.plainTodos.size()];
        f.services->todos().updateTodo(id, QStringLiteral("Edited %1").arg(edit++), std::nullopt, due);
        state.ResumeTiming();
        f.coordinator->reloadContent();
    }
}
BENCHMARK(BM_ReloadAfterOneEdit)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tev::bench::runWithWidgetApplication(argc, argv);
}
