// Journal Rewind: one search keystroke over 20,000 answers across ten years (the store's search,
// the rule's grouping and order, the result rows measured and those in view laid out) against a
// plain case-insensitive QString::contains scan of the same texts; and the rebuild of the wheel's
// days, written days and figures from that store against one pass grouping the answers by
// QDate. Compare the ratios of one run.
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Journal/JournalStore.h"
#include "TevMac/Journal/MacJournalFormModel.h"
#include "TevMac/Journal/MacJournalPane.h"
#include "TevMac/Journal/MacJournalRewindResults.h"
#include "TevMac/Kit/MacLazyRows.h"
#include "TevMac/Models/JournalEntry.h"
#include "TevMac/RichText/RichTextDocument.h"
#include "TevMac/Store/JournalEntryRepository.h"
#include "bench/BenchSupport.h"

#include <QApplication>
#include <QLayout>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace tev;

namespace {

struct RewindInputs {
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<QWidget> window;
    MacJournalPane* pane = nullptr;

    RewindInputs()
    {
        defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
        AppServices::Options options;
        options.store.storeFolder = dir.filePath(QStringLiteral("store"));
        options.store.defaults = defaults.get();
        services = std::make_unique<AppServices>(std::move(options));
        const QStringList kinds = {QStringLiteral("hardest"), QStringLiteral("best"), QStringLiteral("differently"),
                                   QStringLiteral("forward"), QStringLiteral("grateful")};
        const QStringList words = {
            QStringLiteral("Missed the late train home and walked along the river in the rain"),
            QStringLiteral("Dinner with Ana at the café by the station, we talked about the summer"),
            QStringLiteral("A quiet morning, coffee on the balcony before anyone else was awake"),
            QStringLiteral("Finished the report at last; the meeting afterwards went better than feared"),
            QStringLiteral("Grateful for the long call with my sister and the walk in the park"),
        };
        const Calendar calendar = Calendar::current();
        const Date today = calendar.startOfDay(Clock::current().now());
        const int count = bench::sized(20000, 200);
        for (int i = 0; i < count; ++i) {
            JournalEntry entry;
            entry.id = Uuid::create();
            entry.date = calendar.date(CalendarComponent::day, -1 - (i % 3650), today).value_or(today);
            entry.createdAt = entry.lastModified = entry.date.addingSeconds(20 * 3600 + i % 600);
            entry.document = answerDocument(words[i % words.size()] + QStringLiteral(" (%1)").arg(i));
            entry.promptKind = kinds[(i / 7) % kinds.size()];
            entry.completedAt = entry.createdAt;
            services->journalEntries().insertJournalEntry(entry, true);
        }
        services->journal().reload();
        window = std::make_unique<QWidget>();
        window->resize(1200, 900);
        MacJournalPane::Dependencies deps;
        deps.store = &services->journal();
        deps.entries = &services->journalEntries();
        deps.manager = &services->store();
        deps.tipDismissed = [] { return true; };
        deps.boundaryHour = [] { return 5; };
        pane = new MacJournalPane(std::move(deps), {}, window.get());
        pane->resize(window->size());
        window->show();
        QApplication::processEvents();
    }

    // The result rows measured at the list's width and those in view bound.
    void layOutResults()
    {
        MacJournalRewindResults* list = pane->resultsList();
        if (QWidget* content = list->widget(); content && content->layout())
            content->layout()->activate();
        list->lazyRows()->heightForWidth(list->viewport()->width());
        list->lazyRows()->placeRows();
    }
};

// Made on first use, gone before the application object.
std::unique_ptr<RewindInputs>& madeInputs()
{
    static std::unique_ptr<RewindInputs> made;
    return made;
}

RewindInputs& inputs()
{
    if (!madeInputs())
        madeInputs() = std::make_unique<RewindInputs>();
    return *madeInputs();
}

void BM_SearchKeystroke(benchmark::State& state)
{
    RewindInputs& in = inputs();
    int at = 0;
    for (auto _ : state) {
        // One keystroke: the query grows or shrinks by a letter.
        in.pane->setQuery(at++ % 2 ? QStringLiteral("rive") : QStringLiteral("river"));
        in.layOutResults();
        benchmark::DoNotOptimize(in.pane->results().size());
    }
    state.counters["results"] = double(in.pane->results().size());
    in.pane->setQuery(QString());
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// The keystroke's parts: the store's search alone, then with the rule's order and grouping.
void BM_StoreSearchOnly(benchmark::State& state)
{
    RewindInputs& in = inputs();
    const Date now = Clock::current().now();
    for (auto _ : state)
        benchmark::DoNotOptimize(in.services->journal().pastEntries(QStringLiteral("river"), now, 5).size());
}
BENCHMARK(BM_StoreSearchOnly)->Unit(benchmark::kMillisecond);

void BM_StoreSearchAndRule(benchmark::State& state)
{
    RewindInputs& in = inputs();
    const Date now = Clock::current().now();
    const Calendar calendar = Calendar::current();
    for (auto _ : state) {
        const auto results = MacJournalRewindRule::searchResults(
            in.services->journal().pastEntries(QStringLiteral("river"), now, 5), in.pane->openDay(), calendar);
        benchmark::DoNotOptimize(MacJournalRewindRule::resultItems(results, calendar).size());
    }
}
BENCHMARK(BM_StoreSearchAndRule)->Unit(benchmark::kMillisecond);

void BM_PlainContainsScan(benchmark::State& state)
{
    RewindInputs& in = inputs();
    const std::vector<JournalEntryListItem>& entries = in.services->journal().entries();
    int at = 0;
    for (auto _ : state) {
        const QString query = at++ % 2 ? QStringLiteral("rive") : QStringLiteral("river");
        int found = 0;
        for (const JournalEntryListItem& item : entries)
            found += item.plainText.contains(query, Qt::CaseInsensitive) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainContainsScan)->Unit(benchmark::kMillisecond);

void BM_RefreshDays(benchmark::State& state)
{
    RewindInputs& in = inputs();
    for (auto _ : state) {
        in.pane->refreshDays();
        benchmark::DoNotOptimize(in.pane->days().size());
    }
}
BENCHMARK(BM_RefreshDays)->Unit(benchmark::kMillisecond);

void BM_GroupByDate(benchmark::State& state)
{
    RewindInputs& in = inputs();
    const std::vector<JournalEntryListItem>& entries = in.services->journal().entries();
    for (auto _ : state) {
        std::map<QDate, std::vector<const JournalEntryListItem*>> days;
        for (const JournalEntryListItem& item : entries)
            days[item.date.toQDateTime().date()].push_back(&item);
        benchmark::DoNotOptimize(days.size());
    }
}
BENCHMARK(BM_GroupByDate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tev::bench::runWithWidgetApplication(argc, argv, [] { madeInputs().reset(); });
}
