// Applying a pulled page of notes and listing a large notes library, on a real SQLite store.
#include "bench/BenchSupport.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/NoteRepository.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tev;

namespace {

struct NoteStore : bench::ServicesOnDisk {
    NoteRepository* repo = nullptr;

    NoteStore()
    {
        repo = &services->notes();
    }
};

Note pulledNote(int i, Date at)
{
    Note note;
    note.id = Uuid::create();
    note.title = QStringLiteral("Note %1").arg(i);
    for (int b = 0; b < 5; ++b)
        note.document.blocks.append(Block::make(BlockType::paragraph, {InlineSpan(QStringLiteral("Paragraph %1 of note %2 with some words").arg(b).arg(i))}));
    note.createdAt = at;
    note.lastModified = at;
    note.isPinned = i % 17 == 0;
    note.pinOrder = i % 17 == 0 ? i : 0;
    return note;
}

// One pull page: 500 notes, half new and half replacing rows that exist, saved once.
void BM_ApplyPulledPage(benchmark::State& state)
{
    NoteStore store;
    const Date at = Date::now();
    std::vector<Note> existing;
    for (int i = 0; i < 250; ++i) {
        existing.push_back(pulledNote(i, at));
        (void)store.repo->upsertNote(existing.back(), 1, true, true);
    }
    store.manager->save(SaveOrigin::cloud);
    qint64 version = 2;
    for (auto _ : state) {
        for (int i = 0; i < 250; ++i) {
            Note n = existing[size_t(i)];
            n.title += QLatin1Char('.');
            (void)store.repo->upsertNote(n, version, true, true);
            (void)store.repo->upsertNote(pulledNote(1000 + i, at), version, true, true);
        }
        store.manager->save(SaveOrigin::cloud);
        ++version;
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_ApplyPulledPage)->Unit(benchmark::kMillisecond);

// The notes store's reload: active, archived and trash lists of a 10k-note library.
void BM_ListTenThousandNotes(benchmark::State& state)
{
    NoteStore store;
    const Date at = Date::now();
    for (int i = 0; i < 10000; ++i) {
        Note n = pulledNote(i, at);
        n.isArchived = i % 10 == 0;
        if (i % 25 == 0)
            n.deletedAt = at;
        (void)store.repo->upsertNote(n, 1, true, false);
    }
    store.manager->save(SaveOrigin::cloud);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.repo->noteListItems(false).value());
        benchmark::DoNotOptimize(store.repo->noteListItems(true).value());
        benchmark::DoNotOptimize(store.repo->trashedNoteListItems().value());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ListTenThousandNotes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tev::bench::runWithApplication(argc, argv);
}
