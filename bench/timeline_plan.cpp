// Timeline plan column benchmark: one step of the needle during a turn on a 200-item day (the
// day's preview composed uncached, drawn into the still picture and painted) against reloading
// and painting the live Day list for a 200-item day. Compare the ratio of one run.
#include "BenchSupport.h"

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Calendar/MacTimelineDayPreview.h"
#include "TevMac/Calendar/MacTimelinePlanPreview.h"
#include "TevMac/Day/MacDayPlanList.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/TodoStore.h"

#include <QLayout>
#include <QPixmap>
#include <QTemporaryDir>

using namespace tev;

namespace {

constexpr int planBenchItems = 200;
const QSize planBenchSize(600, 800);

Date planBenchDay(int offset, int hour = 12)
{
    return Calendar::current().date(2026, 12, 17, hour).value_or(Date()).addingSeconds(86400.0 * offset);
}

std::vector<Todo> planBenchTodos(Date due)
{
    std::vector<Todo> todos;
    for (int i = 0; i < planBenchItems; ++i) {
        Todo todo;
        todo.id = Uuid::create();
        todo.title = QStringLiteral("Plan item %1").arg(i);
        todo.dueDate = due;
        todo.createdAt = todo.lastModified = Date::now();
        todo.sortOrder = i;
        todo.isCompleted = i % 5 == 0;
        todos.push_back(std::move(todo));
    }
    return todos;
}

// A needle step: the new day's preview is composed (nothing cached), the picture draws it and
// is painted.
void BM_NeedleStepPreview(benchmark::State& state)
{
    std::vector<MacTimelinePreviewInputs> days(2);
    for (int i = 0; i < 2; ++i) {
        days[size_t(i)].day = Calendar::current().startOfDay(planBenchDay(i));
        days[size_t(i)].todos = planBenchTodos(planBenchDay(i));
        days[size_t(i)].eventsKnown = true;
    }
    QTemporaryDir dir;
    auto defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
    MacTimelinePlanPreview::Config config;
    config.defaults = defaults.get();
    MacTimelinePlanPreview preview(config);
    preview.resize(planBenchSize);
    preview.show();
    QPixmap canvas(planBenchSize);
    int step = 0;
    for (auto _ : state) {
        const auto& inputs = days[size_t(step % 2)];
        MacTimelinePlanPreview::Content content;
        content.preview = MacTimelinePreviewComposer::compose(inputs, Calendar::current());
        content.generation = ++step;
        preview.setContent(std::move(content));
        preview.render(&canvas);
    }
}
BENCHMARK(BM_NeedleStepPreview)->Unit(benchmark::kMillisecond);

// The live list reloading a 200-item day (the other of two) and painting it.
void BM_LiveListReloadPainted(benchmark::State& state)
{
    QTemporaryDir dir;
    auto defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
    AppServices::Options options;
    options.store.storeFolder = dir.filePath(QStringLiteral("store"));
    options.store.defaults = defaults.get();
    auto services = std::make_unique<AppServices>(std::move(options));
    for (int i = 0; i < 2; ++i)
        for (const Todo& todo : planBenchTodos(planBenchDay(i)))
            services->todos().insertTodo(todo);
    MacPlanActions::Dependencies actions;
    actions.todos = &services->todos();
    actions.dayOrder = &services->dayOrder();
    actions.track = [](const QString&, const QVariantMap&) {};
    MacDayPlanModel model(false, actions);
    MacDayPlanDriver::Dependencies deps;
    deps.dayOrder = &services->dayOrder();
    deps.eventStates = &services->eventStates();
    deps.todos = [&services] { return services->todos().fetchTodos().value(); };
    deps.appDefaults = defaults.get();
    deps.separated = [] { return false; };
    deps.track = [](const QString&, const QVariantMap&) {};
    MacDayPlanList::Config config;
    config.defaults = defaults.get();
    config.reduceMotion = true;
    MacDayPlanList list(model, deps, config);
    list.resize(planBenchSize);
    list.setDay(planBenchDay(0));
    list.show();
    QCoreApplication::processEvents();
    QPixmap canvas(planBenchSize);
    int step = 0;
    for (auto _ : state) {
        list.setDay(planBenchDay(++step % 2));
        QCoreApplication::processEvents();
        list.widget()->layout()->activate();
        list.render(&canvas);
    }
}
BENCHMARK(BM_LiveListReloadPainted)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithWidgetApplication(argc, argv);
}
