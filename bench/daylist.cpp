// The Day list: reloading a 200-item day into a laid-out list, switching between two such days
// and painting the list while it scrolls, against a QListView of the same titles; a typed day
// phrase against one reused date parse.
#include "BenchSupport.h"

#include "Platform/Foundation/DateFormatting.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Day/MacDayPlanList.h"
#include "TevMac/Day/MacTypedDateRule.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/TodoStore.h"

#include <QLayout>
#include <QListView>
#include <QPixmap>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>

using namespace tev;

namespace {

struct DayListBench : bench::ServicesOnDisk {
    Date day = *Calendar::current().date(2026, 12, 17, 12);
    Date nextDay = *Calendar::current().date(2026, 12, 18, 12);
    QStringList titles;

    DayListBench()
    {
        for (int i = 0; i < 400; ++i) {
            Todo made;
            made.id = Uuid::create();
            made.title = QStringLiteral("Plan item %1").arg(i);
            made.dueDate = i < 200 ? day : nextDay;
            made.createdAt = made.lastModified = Date::now();
            made.sortOrder = i;
            services->todos().insertTodo(made);
            if (i < 200)
                titles.append(made.title);
        }
    }
    std::unique_ptr<MacDayPlanModel> model()
    {
        MacPlanActions::Dependencies deps;
        deps.todos = &services->todos();
        deps.dayOrder = &services->dayOrder();
        deps.track = [](const QString&, const QVariantMap&) {};
        return std::make_unique<MacDayPlanModel>(false, deps);
    }
    std::unique_ptr<MacDayPlanList> list(MacDayPlanModel& model)
    {
        MacDayPlanDriver::Dependencies deps;
        deps.dayOrder = &services->dayOrder();
        deps.eventStates = &services->eventStates();
        deps.todos = [this] { return services->todos().fetchTodos().value(); };
        deps.appDefaults = defaults.get();
        deps.separated = [] { return false; };
        deps.track = [](const QString&, const QVariantMap&) {};
        MacDayPlanList::Config config;
        config.defaults = defaults.get();
        config.reduceMotion = true;
        auto made = std::make_unique<MacDayPlanList>(model, deps, config);
        made->resize(600, 800);
        made->setDay(day);
        made->show();
        return made;
    }
};

void BM_DayListReloadLaidOut(benchmark::State& state)
{
    DayListBench bench;
    auto model = bench.model();
    auto list = bench.list(*model);
    for (auto _ : state) {
        list->driver().reload();
        QCoreApplication::processEvents();
        list->widget()->layout()->activate();
    }
}
BENCHMARK(BM_DayListReloadLaidOut)->Unit(benchmark::kMillisecond);

void BM_ListViewLoadLaidOut(benchmark::State& state)
{
    DayListBench bench;
    QStringListModel strings;
    QListView view;
    view.setModel(&strings);
    view.resize(600, 800);
    view.show();
    for (auto _ : state) {
        strings.setStringList(bench.titles);
        QCoreApplication::processEvents();
        view.doItemsLayout();
    }
}
BENCHMARK(BM_ListViewLoadLaidOut)->Unit(benchmark::kMillisecond);

// A switch to the other 200-item day, laid out and painted: what a page step costs the list.
void BM_DayListSwitchDayPainted(benchmark::State& state)
{
    DayListBench bench;
    auto model = bench.model();
    auto list = bench.list(*model);
    QCoreApplication::processEvents();
    QPixmap canvas(list->size());
    bool next = false;
    for (auto _ : state) {
        next = !next;
        list->setDay(next ? bench.nextDay : bench.day);
        QCoreApplication::processEvents();
        list->widget()->layout()->activate();
        list->render(&canvas);
    }
}
BENCHMARK(BM_DayListSwitchDayPainted)->Unit(benchmark::kMillisecond);

// The same switch in a QListView: new titles, laid out and painted.
void BM_ListViewSwitchPainted(benchmark::State& state)
{
    DayListBench bench;
    QStringList other;
    for (const QString& title : bench.titles)
        other.append(title + QStringLiteral(" tomorrow"));
    QStringListModel strings;
    QListView view;
    view.setModel(&strings);
    view.resize(600, 800);
    view.show();
    QCoreApplication::processEvents();
    QPixmap canvas(view.size());
    bool next = false;
    for (auto _ : state) {
        next = !next;
        strings.setStringList(next ? other : bench.titles);
        QCoreApplication::processEvents();
        view.doItemsLayout();
        view.render(&canvas);
    }
}
BENCHMARK(BM_ListViewSwitchPainted)->Unit(benchmark::kMillisecond);

template <class View>
void dayListPaintScrolling(benchmark::State& state, View& view, QScrollBar* bar)
{
    QPixmap canvas(view.size());
    int step = 0;
    for (auto _ : state) {
        bar->setValue((step++ * 40) % std::max(1, bar->maximum()));
        view.render(&canvas);
    }
}

void BM_DayListPaintScrolling(benchmark::State& state)
{
    DayListBench bench;
    auto model = bench.model();
    auto list = bench.list(*model);
    QCoreApplication::processEvents();
    dayListPaintScrolling(state, *list, list->verticalScrollBar());
}
BENCHMARK(BM_DayListPaintScrolling)->Unit(benchmark::kMicrosecond);

void BM_ListViewPaintScrolling(benchmark::State& state)
{
    DayListBench bench;
    QStringListModel strings(bench.titles);
    QListView view;
    view.setModel(&strings);
    view.resize(600, 800);
    view.show();
    QCoreApplication::processEvents();
    dayListPaintScrolling(state, view, view.verticalScrollBar());
}
BENCHMARK(BM_ListViewPaintScrolling)->Unit(benchmark::kMicrosecond);

const QStringList& dayListPhrases()
{
    static const QStringList phrases{"tomorrow", "fri", "next week", "in 3 days", "Oct 4", "March 14, 2026", "nonsense"};
    return phrases;
}

void BM_TypedDayPerPhrase(benchmark::State& state)
{
    const Calendar calendar = Calendar::current();
    const Locale locale(QStringLiteral("en_US"));
    const QStringList labels = MacTypedDateRule::dayLabels();
    const Date today = *calendar.date(2026, 12, 17, 12);
    for (auto _ : state)
        for (const QString& phrase : dayListPhrases())
            benchmark::DoNotOptimize(MacTypedDateRule::day(phrase, today, calendar, locale, labels, {}, {}, 1));
}
BENCHMARK(BM_TypedDayPerPhrase)->Unit(benchmark::kMicrosecond);

void BM_ReusedFormatterParsePerPhrase(benchmark::State& state)
{
    const Calendar calendar = Calendar::current();
    DateFormatter formatter = DateFormatter::withTemplate(QStringLiteral("yMMMMd"), Locale(QStringLiteral("en_US")),
                                                          calendar.timeZone());
    formatter.setLenient(false);
    for (auto _ : state)
        for (const QString& phrase : dayListPhrases())
            benchmark::DoNotOptimize(formatter.date(phrase));
}
BENCHMARK(BM_ReusedFormatterParsePerPhrase)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return tev::bench::runWithWidgetApplication(argc, argv);
}
