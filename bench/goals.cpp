// The Goals page's views at scale: scrolling a column of 1,000 goal list cards (laid out all
// at once, and in the column's view, which makes only the cards in reach) against a QListView
// of the same titles; one scrub step on a road of 1,000 stops (find the stop, redraw the road)
// against 1,000 QPainter::drawEllipse calls; and Select All then Complete on 200 goals through
// the column (each completion reloads the coordinator) against the 200 store writes alone.
// Read the figures as ratios against their baseline in the same run.
#include "BenchSupport.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Security/InMemoryKeychainStore.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppCoordinatorLinks.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Goals/MacGoalsCards.h"
#include "TevMac/Goals/MacGoalsColumn.h"
#include "TevMac/Goals/MacGoalsColumnView.h"
#include "TevMac/Goals/MacGoalsPane.h"
#include "TevMac/Kit/MacLazyRows.h"
#include "TevMac/Models/GoalsRoad.h"
#include "TevMac/Store/GoalRepository.h"

#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace tev;

namespace {

Calendar utc()
{
    return Calendar(TimeZone::utc(), Locale("en_US"));
}

std::vector<Goal> goals(int count, Date today)
{
    std::vector<Goal> out;
    for (int i = 0; i < count; ++i) {
        Goal g;
        g.id = Uuid::create();
        g.title = QStringLiteral("Goal number %1 with a title of some length").arg(i + 1);
        g.kind = i % 3 == 0 ? GoalKind::countdown : GoalKind::goal;
        g.eventDate = today.addingSeconds(86400.0 * (1 + i % 400));
        g.createdAt = today.addingSeconds(-86400.0 * 10);
        out.push_back(g);
    }
    return out;
}

void scroll(benchmark::State& state, QAbstractScrollArea& area)
{
    area.resize(480, 640);
    area.show();
    QApplication::processEvents();
    QImage frame(area.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = area.verticalScrollBar();
    int offset = 0;
    for (auto _ : state) {
        offset = (offset + 97) % std::max(1, bar->maximum());
        bar->setValue(offset);
        area.viewport()->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void BM_ScrollGoalListCards(benchmark::State& state)
{
    const Date today = *utc().date(2026, 12, 16);
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* column = new QWidget;
    auto* rows = new QVBoxLayout(column);
    rows->setSpacing(4);
    for (const Goal& goal : goals(bench::sized(1000, 20), today))
        rows->addWidget(new MacGoalListCard({goal, false, false, false, today, 0}, {}));
    area.setWidget(column);
    scroll(state, area);
}

void BM_ScrollGoalsColumnView(benchmark::State& state)
{
    const Date today = *utc().date(2026, 12, 16);
    MacGoalsColumnView view({});
    MacGoalsColumnView::Content content;
    content.today = today;
    content.rows = goals(bench::sized(1000, 20), today);
    view.setContent(std::move(content));
    view.resize(480, 640);
    view.show();
    QApplication::processEvents();
    scroll(state, *view.scrollArea());
    state.counters["made"] = view.rows()->madeRows();
}

void BM_ScrollListViewOfTitles(benchmark::State& state)
{
    const Date today = *utc().date(2026, 12, 16);
    QStringList titles;
    for (const Goal& goal : goals(bench::sized(1000, 20), today))
        titles << goal.title;
    QStringListModel model(titles);
    QListView view;
    view.setModel(&model);
    scroll(state, view);
}

GoalsRoad thousandStops()
{
    const Calendar calendar = utc();
    const Date today = *calendar.date(2026, 12, 16);
    std::optional<GoalsRoad> road = GoalsRoad::make(goals(bench::sized(1000, 20), today), today, calendar);
    return *road;
}

void BM_RoadScrubStep(benchmark::State& state)
{
    const GoalsRoad road = thousandStops();
    QImage frame(600, int(MacGoalsRoadGeometry::height), QImage::Format_ARGB32_Premultiplied);
    double x = 6.5;
    for (auto _ : state) {
        x = x > 590 ? 6.5 : x + 7;
        const double f = *MacGoalsRoadGeometry::fraction(x, 600, road.reachesBeyond);
        const int selected = road.nearestStopIndex(f);
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        macPaintGoalsRoad(p, road, 600, selected, QStringLiteral("Today"), Qt::black, Qt::gray);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void BM_ThousandEllipses(benchmark::State& state)
{
    const int count = bench::sized(1000, 20);
    QImage frame(600, int(MacGoalsRoadGeometry::height), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (int i = 0; i < count; ++i)
            p.drawEllipse(QPointF(6.5 + (i % 587), 25), 3.25, 3.25);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

// The Goals page turning from one column to the other, each of 1,000 items, up to the new
// column's first paint.
void BM_GoalsToCountdownsFirstPaint(benchmark::State& state)
{
    const Date today = *utc().date(2026, 12, 16);
    std::vector<Goal> all = goals(bench::sized(2000, 40), today);
    for (size_t i = 0; i < all.size(); ++i)
        all[i].kind = i % 2 ? GoalKind::countdown : GoalKind::goal;
    MacGoalsPane::Dependencies deps;
    deps.goals = [&all] { return all; };
    deps.views.openDay = [today] { return today; };
    deps.presentSheet = [](QWidget*, MacSheet*, std::function<void()>) {};
    MacGoalsPane pane(std::move(deps), MacGoalsPaneNav {});
    pane.resize(900, 700);
    pane.show();
    QApplication::processEvents();
    QImage frame(pane.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        pane.showColumn(pane.shown() == GoalKind::goal ? GoalKind::countdown : GoalKind::goal);
        pane.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void BM_ListViewOfTitlesFirstPaint(benchmark::State& state)
{
    const Date today = *utc().date(2026, 12, 16);
    QStringList titles;
    for (const Goal& goal : goals(bench::sized(1000, 20), today))
        titles << goal.title;
    QImage frame(900, 700, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QStringListModel model(titles);
        QListView view;
        view.setModel(&model);
        view.resize(900, 700);
        view.show();
        view.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

// 200 open goals in a real store under the app's services and coordinator.
struct CompleteFixture : bench::ServicesOnDisk {
    AppCoordinatorLinks links;
    std::unique_ptr<AppCoordinator> coordinator;
    std::vector<Uuid> ids;

    CompleteFixture() : bench::ServicesOnDisk(bench::BenchKeychain::inMemory)
    {
        const Date now = Date::now();
        for (int i = 0; i < bench::sized(200, 5); ++i) {
            Goal goal;
            goal.id = Uuid::create();
            goal.title = QStringLiteral("Goal %1").arg(i);
            goal.eventDate = now.addingSeconds(86400.0 * (2 + i));
            goal.createdAt = goal.lastModified = now;
            services->goals().insertGoal(goal);
            ids.push_back(goal.id);
        }
        AppCoordinator::Options coordinatorOptions;
        coordinatorOptions.applyThemeChrome = [](const AppTheme&) {};
        coordinatorOptions.analyticsClient = AnalyticsIdentity::Client {};
        coordinator = std::make_unique<AppCoordinator>(*services, links, std::move(coordinatorOptions));
        coordinator->loadAllData();
    }
    void reopenAll()
    {
        for (const Uuid& id : ids)
            services->goals().reopenGoal(id);
        coordinator->reloadContent();
    }
};

void BM_SelectAllThenCompleteThroughTheColumn(benchmark::State& state)
{
    CompleteFixture f;
    UndoManager undo;
    MacGoalSelection selection;
    MacGoalsColumn::Dependencies d;
    d.store = &f.services->goals();
    d.manager = &f.services->store();
    d.undo = &undo;
    d.goals = [&f] { return f.coordinator->goals(); };
    d.openDay = [] { return Date::now(); };
    d.rowIds = [&f] { return f.ids; };
    d.selection = [&selection] { return selection; };
    d.setSelection = [&selection](const MacGoalSelection& s) { selection = s; };
    d.reload = [&f] { f.coordinator->reloadContent(); };
    d.after = [](double, std::function<void()>) {};
    MacGoalsColumn column(std::move(d), GoalKind::goal);
    for (auto _ : state) {
        state.PauseTiming();
        f.reopenAll();
        undo.removeAllActions();
        state.ResumeTiming();
        selection.selectAll(f.ids);
        const std::vector<Goal> chosen = column.selectedGoals();
        column.toggleSet(chosen, chosen.front());
    }
}

void BM_TwoHundredCompletionWritesAlone(benchmark::State& state)
{
    CompleteFixture f;
    for (auto _ : state) {
        state.PauseTiming();
        f.reopenAll();
        state.ResumeTiming();
        for (const Uuid& id : f.ids)
            f.services->goals().completeGoal(id, std::nullopt);
    }
}

} // namespace

BENCHMARK(BM_ScrollGoalListCards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollGoalsColumnView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GoalsToCountdownsFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListViewOfTitlesFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAllThenCompleteThroughTheColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoHundredCompletionWritesAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollListViewOfTitles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoadScrubStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThousandEllipses)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return bench::runWithWidgetApplication(argc, argv);
}
