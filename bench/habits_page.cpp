// The Habits page at scale, over a real store of 300 quit habits and 200 old habits:
// - a 30-second timeline tick followed by a refresh() of the page, against a QListView whose
//   model takes the same 500 titles again; both paint into the same frame;
// - Select All then Archive of the 300 quit habits (one undo group, one reload), against the
//   300 store writes of the repository alone.
// Read each figure as a ratio against its baseline in the same run.
#include "BenchSupport.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Habits/MacHabitsPane.h"
#include "TevMac/Store/HabitRepository.h"
#include "TevMac/Store/QuitHabitRecords.h"

#include <QImage>
#include <QKeyEvent>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>

using namespace tev;

namespace {

struct HabitsPageBenchStore : bench::ServicesOnDisk {
    std::vector<Habit> cached;

    HabitsPageBenchStore()
    {
        QuitHabitRecords records(services->store());
        const Date now = Date::now();
        for (int i = 0; i < bench::sized(300, 10); ++i)
            records.createQuitHabit(QuitHabitDraft {QStringLiteral("Quit habit number %1").arg(i + 1),
                                                    now.addingSeconds(-3600.0 * (i + 1)), std::nullopt},
                                    now);
        for (int i = 0; i < bench::sized(200, 10); ++i) {
            Habit old;
            old.id = Uuid::create();
            old.title = QStringLiteral("Old habit number %1").arg(i + 1);
            old.createdAt = old.lastModified = now.addingSeconds(-86400.0 * (i + 1));
            services->habits().insertHabit(old);
        }
        reload();
    }

    // The coordinator's copy of the habits, read again after a change.
    void reload() { cached = services->habits().fetchHabits().valueOr({}); }

    std::unique_ptr<MacHabitsPane> pane(UndoManager& undo)
    {
        MacHabitsPane::Dependencies deps;
        deps.habits = [this] { return cached; };
        deps.reload = [this] { reload(); };
        deps.repository = &services->habits();
        deps.manager = &services->store();
        deps.undo = &undo;
        deps.presentSheet = [](QWidget*, MacSheet*, std::function<void()>) {};
        auto pane = std::make_unique<MacHabitsPane>(std::move(deps), MacHabitsPaneNav {});
        pane->resize(900, 800);
        pane->show();
        QApplication::processEvents();
        return pane;
    }

    std::vector<Uuid> quitIds() const
    {
        std::vector<Uuid> ids;
        for (const Habit& h : cached)
            if (h.isQuitHabit())
                ids.push_back(h.id);
        return ids;
    }
};

void BM_HabitsPageTickAndRefresh(benchmark::State& state)
{
    HabitsPageBenchStore bench;
    UndoManager undo;
    const std::unique_ptr<MacHabitsPane> pane = bench.pane(undo);
    QImage frame(pane->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        pane->tick();
        pane->refresh();
        QApplication::processEvents(); // the replaced rows go
        pane->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_HabitsPageTickAndRefresh)->Unit(benchmark::kMillisecond);

void BM_ListViewOfTitles(benchmark::State& state)
{
    HabitsPageBenchStore bench;
    QStringList titles;
    for (const Habit& h : bench.cached)
        titles << h.title;
    QStringListModel model;
    QListView view;
    view.setModel(&model);
    view.resize(900, 800);
    view.show();
    QApplication::processEvents();
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        model.setStringList(titles);
        view.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_ListViewOfTitles)->Unit(benchmark::kMillisecond);

void BM_SelectAllThenArchive(benchmark::State& state)
{
    HabitsPageBenchStore bench;
    UndoManager undo;
    undo.setGroupsByEvent(false);
    const std::unique_ptr<MacHabitsPane> pane = bench.pane(undo);
    const std::vector<Uuid> ids = bench.quitIds();
    for (auto _ : state) {
        pane->handleListKey(QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a")));
        pane->runMenuItem(*pane->selection().lead, QStringLiteral("Archive"));
        state.PauseTiming();
        for (const Uuid& id : ids)
            bench.services->habits().unarchiveHabit(id);
        undo.removeAllActions();
        bench.reload();
        pane->refresh();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectAllThenArchive)->Unit(benchmark::kMillisecond);

void BM_ArchiveWritesAlone(benchmark::State& state)
{
    HabitsPageBenchStore bench;
    const std::vector<Uuid> ids = bench.quitIds();
    HabitRepository& habits = bench.services->habits();
    for (auto _ : state) {
        const Date now = Date::now();
        for (const Uuid& id : ids)
            habits.archiveHabit(id, now);
        state.PauseTiming();
        for (const Uuid& id : ids)
            habits.unarchiveHabit(id);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ArchiveWritesAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithWidgetApplication(argc, argv);
}
