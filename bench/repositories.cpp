// Journal load: the list items of 20,000 entries, and the journal store's first reload
// (list fetch plus day index) over them.
#include "bench/BenchSupport.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Journal/JournalStore.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/JournalEntryRepository.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tev;

namespace {

constexpr int kEntries = 20000;

struct JournalFixture : bench::ServicesOnDisk {
    JournalFixture()
    {
        auto& context = manager->viewContext();
        const Date base = Date::fromSecondsSince2001(790000000);
        for (int i = 0; i < kEntries; ++i) {
            auto row = context.insert<CDJournalEntry>();
            row->setId(Uuid::create());
            const Date at = base.addingSeconds(i * 3600.0);
            row->setDate(at);
            row->setCreatedAt(at);
            row->setLastModified(at);
            row->setSchemaVersion(1);
            row->setPromptKind(QStringLiteral("mind"));
            row->setPlainText(QStringLiteral("Entry %1: a few words about the day, long enough to look like an answer.").arg(i));
            row->setDocumentJSON(QByteArray(400, 'x'));
            if (i % 500 == 499)
                manager->save(SaveOrigin::cloud);
        }
        manager->save(SaveOrigin::cloud);
    }
};

JournalFixture& fixture()
{
    static JournalFixture f;
    return f;
}

void BM_JournalListItems(benchmark::State& state)
{
    JournalEntryRepository& repo = fixture().services->journalEntries();
    for (auto _ : state) {
        auto items = repo.journalListItems().value();
        benchmark::DoNotOptimize(items);
        if (items.size() != size_t(kEntries))
            state.SkipWithError("wrong count");
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_JournalListItems)->Unit(benchmark::kMillisecond);

void BM_JournalStoreFirstReload(benchmark::State& state)
{
    for (auto _ : state) {
        JournalStore store(fixture().services->journalEntries());
        store.reload();
        benchmark::DoNotOptimize(store.dayIndex().size());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_JournalStoreFirstReload)->Unit(benchmark::kMillisecond);

void BM_JournalStoreUnchangedReload(benchmark::State& state)
{
    JournalStore store(fixture().services->journalEntries());
    store.reload();
    for (auto _ : state)
        store.reload();
}
BENCHMARK(BM_JournalStoreUnchangedReload)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tev::bench::runWithApplication(argc, argv);
}
