// The notes store's search index and per-keystroke search at 10k notes of about 5 KB each,
// and per-folder note counts at 2k folders and 20k notes, each beside the plain scan it saves.
#include "bench/BenchSupport.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TextFolding.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Notes/NotesStore.h"
#include "TevMac/Store/NoteRepository.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

using namespace tev;

namespace {

constexpr int searchNoteCount = 10'000;

const QStringList& vocabulary()
{
    static const QStringList words = QStringLiteral(
        "garden meeting café budget travel recipe piano letter morning river project invoice weekend doctor "
        "school winter summer holiday groceries birthday résumé notebook coffee journey chapter window "
        "mountain kitchen library concert").split(QLatin1Char(' '));
    return words;
}

// About 5 KB of text: 25 paragraphs of about 200 characters.
RichTextDocument fiveKilobytes(int seed)
{
    RichTextDocument doc;
    std::mt19937 random(seed);
    const QStringList& words = vocabulary();
    for (int b = 0; b < 25; ++b) {
        QString line;
        while (line.size() < 200)
            line += words[int(random() % words.size())] + QLatin1Char(' ');
        doc.blocks.append(Block::make(BlockType::paragraph, {InlineSpan(line)}));
    }
    return doc;
}

struct SearchStore : bench::ServicesOnDisk {
    SearchStore()
    {
        NoteRepository& repo = services->notes();
        const Date at = Date::now();
        for (int i = 0; i < searchNoteCount; ++i) {
            Note note;
            note.id = Uuid::create();
            note.title = QStringLiteral("Note %1").arg(i);
            note.document = fiveKilobytes(i);
            note.createdAt = note.lastModified = at;
            (void)repo.insertNoteRow(note);
            if (i % 1000 == 999)
                services->store().save(SaveOrigin::cloud);
        }
        services->store().save(SaveOrigin::cloud);
        services->notesStore().reload();
    }

    static SearchStore& shared()
    {
        static SearchStore store;
        return store;
    }
    NotesStore& notes() { return services->notesStore(); }
};

// Building the index: fetch and fold every note's text.
void BM_SearchIndexBuild(benchmark::State& state)
{
    SearchStore& s = SearchStore::shared();
    for (auto _ : state) {
        s.notes().dropSearchIndex();
        benchmark::DoNotOptimize(s.notes().loadedSearchIndex().size());
    }
}
BENCHMARK(BM_SearchIndexBuild)->Unit(benchmark::kMillisecond);

// Baseline of the build: the fetch alone, without folding.
void BM_SearchTextFetch(benchmark::State& state)
{
    SearchStore& s = SearchStore::shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.services->notes().noteSearchTexts().value().size());
}
BENCHMARK(BM_SearchTextFetch)->Unit(benchmark::kMillisecond);

const QStringList& keystrokes()
{
    static const QStringList typed{QStringLiteral("c"), QStringLiteral("ca"), QStringLiteral("caf"), QStringLiteral("cafe"),
                                   QStringLiteral("cafe p"), QStringLiteral("cafe pi"), QStringLiteral("cafe pia"),
                                   QStringLiteral("cafe pian"), QStringLiteral("cafe piano")};
    return typed;
}

// One keystroke's search over every active note, the index built.
void BM_KeystrokeSearch(benchmark::State& state)
{
    SearchStore& s = SearchStore::shared();
    s.notes().loadedSearchIndex();
    const auto rows = s.notes().notes();
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.notes().search(keystrokes()[i++ % keystrokes().size()], rows).size());
}
BENCHMARK(BM_KeystrokeSearch)->Unit(benchmark::kMillisecond);

// Baseline: the same keystroke answered by folding every note's text as it is searched.
void BM_KeystrokePlainScan(benchmark::State& state)
{
    SearchStore& s = SearchStore::shared();
    const QHash<Uuid, QString> texts = s.services->notes().noteSearchTexts().value();
    const auto rows = s.notes().notes();
    const Locale locale = Locale::current();
    qsizetype i = 0;
    for (auto _ : state) {
        QStringList terms = NotesStore::searchTerms(keystrokes()[i++ % keystrokes().size()]);
        for (QString& term : terms)
            term = NoteSearchText::searchFolded(term);
        int found = 0;
        for (const NoteListItem& row : rows)
            found += NoteSearchText::containsEveryTerm(foldedForComparison(texts.value(row.id), allFoldingOptions, locale), terms);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_KeystrokePlainScan)->Unit(benchmark::kMillisecond);

// 2k folders in a random forest (some archived), 20k notes spread over them and the top.
struct CountsLibrary {
    NoteFolderTree tree;
    std::vector<NoteListItem> notes;

    CountsLibrary()
    {
        std::mt19937 random(7);
        std::vector<NoteFolder> folders;
        const Date at = Date::fromSecondsSince1970(1'800'000'000);
        for (int i = 0; i < 2000; ++i) {
            NoteFolder f;
            f.id = Uuid::create();
            f.name = QStringLiteral("Folder %1").arg(i);
            f.isArchived = i % 20 == 7;
            f.createdAt = f.lastModified = f.nameSet = f.pinSet = f.stateSet = at;
            if (i > 10)
                f.parent = NoteFiling{folders[random() % folders.size()].id, at};
            folders.push_back(f);
        }
        tree = NoteFolderTree(folders);
        for (int i = 0; i < 20'000; ++i) {
            NoteListItem n;
            n.id = Uuid::create();
            n.title = QStringLiteral("Note %1").arg(i);
            if (i % 5 != 0)
                n.folderId = folders[random() % folders.size()].id;
            notes.push_back(n);
        }
    }
    static CountsLibrary& shared()
    {
        static CountsLibrary library;
        return library;
    }
};

void BM_FolderCounts(benchmark::State& state)
{
    CountsLibrary& l = CountsLibrary::shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(NotesStore::folderNoteCounts(l.notes, l.tree, NoteFolderTree::Shelf::active).size());
}
BENCHMARK(BM_FolderCounts)->Unit(benchmark::kMillisecond);

// Baseline: every note walks up through its folders, adding one to each.
void BM_FolderCountsPlainScan(benchmark::State& state)
{
    CountsLibrary& l = CountsLibrary::shared();
    const auto shelf = NoteFolderTree::Shelf::active;
    for (auto _ : state) {
        QHash<Uuid, qint64> counts;
        for (const NoteListItem& note : l.notes)
            for (auto cursor = l.tree.place(note, shelf); cursor; cursor = l.tree.parentId(*cursor, shelf))
                ++counts[*cursor];
        benchmark::DoNotOptimize(counts.size());
    }
}
BENCHMARK(BM_FolderCountsPlainScan)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithApplication(argc, argv);
}
