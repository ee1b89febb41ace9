// The day plan: a 200-line drop on a day of 2,000 to-dos against inserting the same rows in
// one loop, and a grab of 200 plan rows against a list view of 200 lines.
#include "BenchSupport.h"

#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Day/MacPlanRow.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/TodoStore.h"

#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace tev;

namespace {

struct PlanBenchStore : bench::ServicesOnDisk {
    Date day = *Calendar::current().date(2026, 12, 17);

    PlanBenchStore()
    {
        for (int i = 0; i < 2000; ++i)
            services->todos().insertTodo(todo(QStringLiteral("existing %1").arg(i), i));
    }
    Todo todo(const QString& title, std::int64_t order) const
    {
        Todo made;
        made.id = Uuid::create();
        made.title = title;
        made.dueDate = day;
        made.createdAt = made.lastModified = Date::now();
        made.sortOrder = order;
        return made;
    }
    void purge(const std::vector<Uuid>& ids)
    {
        for (const auto& id : ids)
            services->todos().purgeTodo(id, true);
        services->store().save(SaveOrigin::local);
    }
};

QStringList planBenchLines()
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines.append(QStringLiteral("  dropped line %1 \r\n").arg(i));
    return lines;
}

void BM_PlanDrop200LinesOn2000Todos(benchmark::State& state)
{
    PlanBenchStore bench;
    MacPlanActions::Dependencies deps;
    deps.todos = &bench.services->todos();
    deps.dayOrder = &bench.services->dayOrder();
    deps.track = [](const QString&, const QVariantMap&) {};
    MacPlanActions actions(deps);
    UndoManager undo;
    undo.setGroupsByEvent(false);
    actions.setUndoManager(&undo);
    const QStringList lines = planBenchLines();
    for (auto _ : state) {
        const auto made = actions.addTodos(lines, bench.day);
        state.PauseTiming();
        std::vector<Uuid> ids;
        for (const auto& todo : made)
            ids.push_back(todo.id);
        bench.purge(ids);
        undo.removeAllActions();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_PlanDrop200LinesOn2000Todos)->Unit(benchmark::kMillisecond);

void BM_PlanInsert200RowsInOneLoop(benchmark::State& state)
{
    PlanBenchStore bench;
    for (auto _ : state) {
        std::vector<Uuid> ids;
        for (int i = 0; i < 200; ++i) {
            const Todo todo = bench.todo(QStringLiteral("dropped line %1").arg(i), 2000 + i);
            bench.services->todos().insertTodo(todo);
            ids.push_back(todo.id);
        }
        state.PauseTiming();
        bench.purge(ids);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_PlanInsert200RowsInOneLoop)->Unit(benchmark::kMillisecond);

void BM_PlanGrab200Rows(benchmark::State& state)
{
    PlanBenchStore bench;
    MacPlanActions::Dependencies deps;
    deps.todos = &bench.services->todos();
    deps.dayOrder = &bench.services->dayOrder();
    MacPlanActions actions(deps);
    QWidget list;
    auto* layout = new QVBoxLayout(&list);
    layout->setSpacing(0);
    for (int i = 0; i < 200; ++i) {
        auto* row = new MacPlanRow(actions, DayItem::todo(bench.todo(QStringLiteral("Plan row %1").arg(i), i)), bench.day);
        row->setNumber(i + 1);
        row->setCompleted(i % 5 == 0);
        layout->addWidget(row);
    }
    list.resize(480, list.sizeHint().height());
    list.show();
    for (auto _ : state)
        benchmark::DoNotOptimize(list.grab());
}
BENCHMARK(BM_PlanGrab200Rows)->Unit(benchmark::kMillisecond);

void BM_PlanGrab200ListViewLines(benchmark::State& state)
{
    QStringList titles;
    for (int i = 0; i < 200; ++i)
        titles.append(QStringLiteral("%1. Plan row %1").arg(i + 1));
    QStringListModel model(titles);
    QListView view;
    view.setModel(&model);
    view.setUniformItemSizes(true);
    view.resize(480, 200 * view.sizeHintForRow(0) + 4);
    view.show();
    for (auto _ : state)
        benchmark::DoNotOptimize(view.grab());
}
BENCHMARK(BM_PlanGrab200ListViewLines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return tev::bench::runWithWidgetApplication(argc, argv); }
