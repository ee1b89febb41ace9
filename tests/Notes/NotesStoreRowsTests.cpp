#include "NotesTestSupport.h"

#include "Platform/Foundation/TextFolding.h"

namespace NotesStoreRowsTests {
using namespace tev;
using namespace tev::notestest;

NoteListItem rowTitled(const QString& title, qint64 pinOrder = 0)
{
    NoteListItem row;
    row.id = Uuid::create();
    row.title = title;
    row.pinOrder = pinOrder;
    row.isPinned = pinOrder != 0;
    return row;
}

TEST(NoteRows, TitleOrderReadsNumbersByValueAndPutsEqualTitlesBehind)
{
    std::vector<NoteListItem> rows{rowTitled("Note 1"), rowTitled("Note 3"), rowTitled("Note 10")};
    EXPECT_EQ(NotesStore::titleInsertionIndex(QStringLiteral("Note 2"), rows), 1);
    EXPECT_EQ(NotesStore::titleInsertionIndex(QStringLiteral("Note 3"), rows), 2);
    EXPECT_EQ(NotesStore::titleInsertionIndex(QStringLiteral("A"), {}), 0);

    std::vector<NoteListItem> am{rowTitled("A"), rowTitled("M")};
    NoteListItem renamed = am[0];
    renamed.title = QStringLiteral("Z");
    NotesStore::placeRowByTitle(renamed, am);
    EXPECT_EQ(NotesFixture::titles(am), (std::vector<QString>{"M", "Z"}));
    renamed.isLocked = true;
    NotesStore::placeRowByTitle(renamed, am);
    EXPECT_EQ(am.size(), 2u);
    EXPECT_TRUE(am[1].isLocked) << "an unchanged title keeps its index";
}

TEST(NoteRows, TitleSortIsTheTitleOrderAndKeepsEqualTitlesInPlace)
{
    std::vector<NoteListItem> rows{rowTitled("Note 10"), rowTitled("zebra"), rowTitled("Note 2"),
                                   rowTitled("Apfel"),   rowTitled("Note 2"), rowTitled("")};
    const Uuid firstTwo = rows[2].id;
    NotesStore::sortByTitle(rows);
    EXPECT_EQ(NotesFixture::titles(rows), (std::vector<QString>{"", "Apfel", "Note 2", "Note 2", "Note 10", "zebra"}));
    EXPECT_EQ(rows[2].id, firstTwo);

    // Whatever the locale, the sort agrees with the title comparison.
    std::vector<NoteListItem> mixed{rowTitled("äpfel"), rowTitled("Zebra"), rowTitled("apfel"), rowTitled("Äpfel"),
                                    rowTitled("ａ"),     rowTitled("a"),     rowTitled("file9"), rowTitled("file10")};
    NotesStore::sortByTitle(mixed);
    for (std::size_t i = 1; i < mixed.size(); ++i)
        EXPECT_LE(localizedStandardCompare(mixed[i - 1].title, mixed[i].title), 0)
            << mixed[i - 1].title.toStdString() << " before " << mixed[i].title.toStdString();
}

TEST(NoteRows, PinnedOrderIsTotal)
{
    std::vector<NoteListItem> rows{rowTitled("B", 2), rowTitled("Z", 0), rowTitled("A", 0)};
    NotesStore::sortByPinnedOrder(rows);
    EXPECT_EQ(NotesFixture::titles(rows), (std::vector<QString>{"A", "Z", "B"}));
    NoteListItem x = rowTitled("same", 1);
    NoteListItem y = rowTitled("same", 1);
    EXPECT_NE(NotesStore::precedesInPinnedOrder(x, y), NotesStore::precedesInPinnedOrder(y, x));
    EXPECT_EQ(NotesStore::precedesInPinnedOrder(x, y), x.id.uuidString() < y.id.uuidString());
    EXPECT_FALSE(NotesStore::precedesInPinnedOrder(x, x));
}

TEST(NoteRows, SplitKeepsTheFirstOfRepeatedIds)
{
    NoteListItem a = rowTitled("a");
    NoteListItem twin = a;
    twin.title = QStringLiteral("twin");
    const NoteListItem b = rowTitled("b");
    auto [kept, removed] = NotesStore::splitRows({a, b, twin}, {a.id});
    EXPECT_EQ(NotesFixture::titles(kept), std::vector<QString>{"b"});
    EXPECT_EQ(removed.value(a.id).title, QStringLiteral("a"));
    EXPECT_EQ(NotesStore::splitRows({a, b}, {}).first.size(), 2u);
    EXPECT_EQ(NotesStore::uniqueIds({a.id, b.id, a.id}), (std::vector<Uuid>{a.id, b.id}));
}

TEST(NoteRows, PinOrdersReusePreferredFreeOrdersAndNeverPassTheColumn)
{
    const Uuid first = Uuid::create();
    const Uuid second = Uuid::create();
    struct Case {
        const char* name;
        QHash<Uuid, qint64> preferred;
        std::vector<qint64> inUse;
        std::optional<std::pair<qint64, qint64>> expected;
    };
    const std::vector<Case> cases{
        {"empty", {}, {}, std::pair<qint64, qint64>{0, 1}},
        {"free preferred", {{first, 7}}, {0, 1, 2}, std::pair<qint64, qint64>{7, 8}},
        {"taken preferred", {{first, 1}}, {0, 1, 2}, std::pair<qint64, qint64>{3, 4}},
        {"out of range", {{first, 40000}, {second, -1}}, {0}, std::pair<qint64, qint64>{1, 2}},
        {"full", {}, {32767}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = NotesStore::assignPinOrders({first, second}, c.preferred, c.inUse);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(got->value(first), c.expected->first) << c.name;
            EXPECT_EQ(got->value(second), c.expected->second) << c.name;
        }
    }
}

TEST(NoteRows, ListEditsPublishOnlyRealChanges)
{
    NotesFixture f;
    const Note note = f.created(QStringLiteral("A"));
    f.created(QStringLiteral("B"));
    ListSpies spies(f.notes);
    NoteListItem dated = *f.notes.activeItem(note.id);
    dated.lastModified = dated.lastModified.addingSeconds(60);
    f.notes.replaceRow(0, dated, NotesStore::List::notes);
    f.notes.upsertRow(dated, NotesStore::List::notes);
    f.notes.removeRow(Uuid::create(), NotesStore::List::notes);
    f.notes.setLockedInRows(Uuid::create(), true);
    EXPECT_EQ(spies.total(), 0);

    f.notes.setLockedInRows(note.id, true);
    EXPECT_EQ(spies.notes.count(), 1);
    EXPECT_EQ(spies.total(), 1);
    EXPECT_TRUE(f.notes.activeItem(note.id)->isLocked);
}

TEST(NoteRows, RenumberingRewritesOnlyRowsOutOfPlace)
{
    NotesFixture f;
    const Note a = f.created(QStringLiteral("a"), QStringLiteral("x"), true, 5);
    const Note b = f.created(QStringLiteral("b"), QStringLiteral("x"), true, 9);
    for (const Uuid& id : {a.id, b.id})
        f.row(id)->setNeedsSync(false);
    ASSERT_TRUE(f.store.manager->save(SaveOrigin::cloud));
    f.clock.advance(10);
    f.notes.renumberPins();
    EXPECT_EQ(f.notes.pinnedNotes()[0].pinOrder, 0);
    EXPECT_EQ(f.notes.pinnedNotes()[1].pinOrder, 1);
    for (const auto& [id, order] : {std::pair{a.id, 0}, std::pair{b.id, 1}}) {
        EXPECT_EQ(f.row(id)->pinOrder(), order);
        EXPECT_TRUE(f.row(id)->needsSync());
        EXPECT_EQ(f.row(id)->lastModified(), f.now());
    }
    f.row(a.id)->setNeedsSync(false);
    ASSERT_TRUE(f.store.manager->save(SaveOrigin::cloud));
    f.notes.renumberPins();
    EXPECT_FALSE(f.row(a.id)->needsSync()) << "rows already in place are not touched";
}

} // namespace NotesStoreRowsTests
