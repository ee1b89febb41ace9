#include "TevMac/RichText/RichTextDocumentSerializer.h"
#include "TevMac/Store/JournalEntryRepository.h"
#include "tests/Store/RepositoryTestSupport.h"

using namespace tev;

namespace {
struct Journal : repotest::RepositoryTest {
    JournalEntryRepository& repo = store.services->journalEntries();
    std::vector<std::pair<Uuid, qint64>> gateCalls;

    Journal()
    {
        repo.setUnreadableReportGate([this](const Uuid& id, qint64 version) {
            const bool first = std::find(gateCalls.begin(), gateCalls.end(), std::make_pair(id, version)) == gateCalls.end();
            gateCalls.emplace_back(id, version);
            return first;
        });
    }

    JournalEntry entry(const QString& words)
    {
        JournalEntry e;
        e.id = Uuid::create();
        e.date = at(2026, 3, 10, 15, 30);
        e.createdAt = e.lastModified = clock.now();
        e.document = RichTextDocument::empty();
        e.document.blocks.first().spans = {InlineSpan(words)};
        e.promptKind = QStringLiteral("mind");
        return e;
    }
};
} // namespace

TEST_F(Journal, InsertStoresTheDayStartAndPlainTextWhilePulledEntriesKeepTheirDate)
{
    const JournalEntry e = entry(QStringLiteral("Grateful for tea"));
    ASSERT_TRUE(repo.insertJournalEntry(e, false));
    auto row = repo.journalEntryRow(e.id).value();
    EXPECT_EQ(row->date(), at(2026, 3, 10));
    EXPECT_EQ(row->plainText(), QStringLiteral("Grateful for tea"));
    EXPECT_TRUE(row->needsSync());
    EXPECT_EQ(row->schemaVersion(), 1);
    const auto [value, unreadable] = repo.toJournalEntry(*row);
    EXPECT_FALSE(unreadable);
    EXPECT_EQ(value.document.plainText(), QStringLiteral("Grateful for tea"));

    JournalEntry pulled = entry(QStringLiteral("from elsewhere"));
    EXPECT_TRUE(repo.upsertJournalEntry(pulled, 2, false).ok());
    EXPECT_EQ(repo.journalEntryRow(pulled.id).value()->date(), pulled.date);
    EXPECT_EQ(repo.journalEntryCount().value(), 2);
}

TEST_F(Journal, CompletionWritesOnlyOnChange)
{
    const JournalEntry e = entry(QStringLiteral("x"));
    repo.insertJournalEntry(e, true);
    const int before = saves;
    EXPECT_TRUE(repo.setJournalEntryCompleted(e.id, std::nullopt, clock.now())); // none → none
    EXPECT_EQ(saves, before);
    EXPECT_TRUE(repo.setJournalEntryCompleted(e.id, clock.now(), clock.now()));
    EXPECT_TRUE(repo.setJournalEntryCompleted(e.id, clock.now(), clock.now()));
    EXPECT_EQ(saves, before + 1);
    EXPECT_FALSE(repo.setJournalEntryCompleted(Uuid::create(), clock.now(), clock.now()));
}

TEST_F(Journal, UnreadableDocumentsOpenEmptyAreAskedAboutOncePerVersionAndAreNotTouched)
{
    const JournalEntry e = entry(QStringLiteral("x"));
    repo.insertJournalEntry(e, false);
    auto row = repo.journalEntryRow(e.id).value();
    const QByteArray future = R"({"blocks":[],"metadata":{"schemaVersion":2}})";
    row->setDocumentJSON(future);
    row->setServerVersion(4);

    auto [doc, unreadable] = repo.decodedDocument(*row);
    EXPECT_TRUE(unreadable);
    EXPECT_EQ(doc.blocks.size(), 1);
    EXPECT_EQ(doc.plainText(), QString());
    repo.decodedDocument(*row);
    EXPECT_EQ(gateCalls.size(), 2u);
    EXPECT_EQ(gateCalls[0], gateCalls[1]); // the second ask is refused by the ledger
    EXPECT_EQ(row->documentJSON(), future);

    row->setDocumentJSON(std::nullopt);
    EXPECT_FALSE(repo.decodedDocument(*row).second);
    EXPECT_EQ(gateCalls.size(), 2u);
    EXPECT_EQ(repo.journalEntryDocument(Uuid::create()).value().blocks.size(), 1);
}

TEST_F(Journal, PulledEntryRevivesATombstoneClean)
{
    const JournalEntry e = entry(QStringLiteral("x"));
    repo.insertJournalEntry(e, false);
    auto row = repo.journalEntryRow(e.id).value();
    row->setMarkedAsDeleted(true);
    store.manager->save(SaveOrigin::local);
    EXPECT_EQ(repo.pendingJournalEntryDeletes().value().size(), 1u);
    JournalEntry pulled = e;
    pulled.completedAt = clock.now();
    EXPECT_TRUE(repo.upsertJournalEntry(pulled, 9, false).ok());
    EXPECT_FALSE(row->markedAsDeleted());
    EXPECT_FALSE(row->needsSync());
    EXPECT_EQ(row->serverVersion(), 9);
    EXPECT_TRUE(repo.purgeJournalEntry(e.id, false));
    EXPECT_FALSE(repo.purgeJournalEntry(e.id, false));
}

TEST_F(Journal, ListItemsComeFromStoredFieldsNewestFirst)
{
    JournalEntry older = entry(QStringLiteral("older"));
    repo.insertJournalEntry(older, false);
    clock.advance(60);
    JournalEntry newer = entry(QStringLiteral("newer"));
    repo.insertJournalEntry(newer, false);
    auto bare = store.context().insert<CDJournalEntry>();
    bare->setId(Uuid::create());
    bare->setCreatedAt(at(2020, 1, 1));
    store.manager->save(SaveOrigin::cloud);

    const auto items = repo.journalListItems().value();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].plainText, QStringLiteral("newer"));
    EXPECT_EQ(items[2].plainText, QString()); // missing plainText lists as empty
    EXPECT_EQ(items[2].date, clock.now());    // missing date reads as now

    auto keys = std::make_shared<QStringList>(QStringList{QStringLiteral("id"), QStringLiteral("plainText")});
    EXPECT_FALSE(journalListItem(FetchedValues(keys, {StoreValue(QStringLiteral("not-a-uuid")), StoreValue(QStringLiteral("t"))})));
}
