#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/TimeZone.h"
#include "TevMac/Journal/JournalStore.h"
#include "TevMac/Store/JournalEntryRepository.h"
#include "tests/Store/StoreTestSupport.h"
#include "tests/Store/WriteRefusingVfs.h"

#include <gtest/gtest.h>

using namespace tev;

namespace {

struct JournalStoreTest : ::testing::Test {
    storetest::StoreFixture fixture;
    TimeZone zone = TimeZone::fromSecondsFromGMT(7200);
    ScopedTimeZoneOverride zoneOverride{zone};
    Calendar calendar{zone, Locale::posix()};
    TestClock clock{calendar.date(2026, 3, 10, 15, 30).value()};
    ScopedClockOverride clockOverride{clock};
    JournalStore& store = fixture.services->journal();

    Date at(int y, int m, int d, int h = 0, int min = 0) { return calendar.date(y, m, d, h, min).value(); }
    JournalEntry entry(Date day, Date createdAt, const QString& words, const QString& kind = QStringLiteral("mind"))
    {
        JournalEntry e;
        e.id = Uuid::create();
        e.date = calendar.startOfDay(day);
        e.createdAt = e.lastModified = createdAt;
        e.document = RichTextDocument::empty();
        e.document.blocks.first().spans = {InlineSpan(words)};
        e.promptKind = kind;
        return e;
    }
    std::vector<QString> texts(const std::vector<JournalEntryListItem>& items)
    {
        std::vector<QString> out;
        for (const auto& i : items)
            out.push_back(i.plainText);
        return out;
    }
};

} // namespace

TEST_F(JournalStoreTest, ReloadPublishesOnceAndThenOnlyOnChange)
{
    store.reload();
    EXPECT_TRUE(store.entries().empty());
    EXPECT_EQ(store.generation(), 1);
    EXPECT_TRUE(store.hasLoadedThisSession());
    store.reload();
    EXPECT_EQ(store.generation(), 1);

    JournalEntryRepository(*fixture.manager).insertJournalEntry(entry(at(2026, 3, 9), at(2026, 3, 9, 20), "pulled in"), false);
    store.reload();
    EXPECT_EQ(store.generation(), 2);
    EXPECT_EQ(store.entries(at(2026, 3, 9, 8)).size(), 1u);
}

TEST_F(JournalStoreTest, CreateKeepsBothOrdersAndEqualTimesGoAfter)
{
    store.reload();
    const Date t = at(2026, 3, 10, 9);
    ASSERT_TRUE(store.createEntry(entry(t, t, "a"), false));
    ASSERT_TRUE(store.createEntry(entry(t, t, "b"), false));
    ASSERT_TRUE(store.createEntry(entry(t, at(2026, 3, 10, 11), "c"), false));
    EXPECT_EQ(texts(store.entries()), (std::vector<QString>{"c", "a", "b"}));
    EXPECT_EQ(texts(store.entries(t)), (std::vector<QString>{"a", "b", "c"}));
    EXPECT_EQ(store.latestEntry(t, "mind")->plainText, QStringLiteral("c"));
    EXPECT_FALSE(store.latestEntry(t, "other"));
    EXPECT_EQ(store.generation(), 4);
}

TEST_F(JournalStoreTest, DeletingAndConfirmationTexts)
{
    store.reload();
    const auto only = entry(at(2026, 3, 8), at(2026, 3, 8, 9), "only");
    const auto one = entry(at(2026, 3, 9), at(2026, 3, 9, 9), "one");
    const auto two = entry(at(2026, 3, 9), at(2026, 3, 9, 10), "two");
    for (const auto& e : {only, one, two})
        ASSERT_TRUE(store.createEntry(e, false));
    const QString longText = QStringLiteral("This entry will be permanently erased. This day will appear as if nothing was written.");
    EXPECT_EQ(store.deleteConfirmation(only.id), longText);
    EXPECT_EQ(store.deleteConfirmation(one.id), QStringLiteral("This entry will be permanently erased."));
    EXPECT_EQ(store.deleteConfirmation(std::nullopt), longText);

    EXPECT_TRUE(store.markEntryDeleted(only.id));
    EXPECT_EQ(store.dayIndex().count(at(2026, 3, 8)), 0u);
    EXPECT_TRUE(JournalEntryRepository(*fixture.manager).journalEntryRowIncludingDeleted(only.id).value()->markedAsDeleted());
    const auto generation = store.generation();
    EXPECT_FALSE(store.markEntryDeleted(Uuid::create()));
    EXPECT_EQ(store.generation(), generation);
}

TEST_F(JournalStoreTest, SavingAnAnswerWhoseRowVanishedDropsItsItem)
{
    store.reload();
    const auto e = entry(at(2026, 3, 10), at(2026, 3, 10, 9), "draft");
    ASSERT_TRUE(store.createEntry(e, false));
    clock.advance(30);
    auto doc = e.document;
    doc.blocks.first().spans = {InlineSpan(QStringLiteral("final words"))};
    auto saved = store.saveAnswer(e.id, doc, false);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved.value());
    EXPECT_EQ(store.entry(e.id)->plainText, QStringLiteral("final words"));
    EXPECT_EQ(store.entries(at(2026, 3, 10)).front().lastModified, clock.now());

    // A pull removed the row.
    JournalEntryRepository(*fixture.manager).purgeJournalEntry(e.id, false);
    auto gone = store.saveAnswer(e.id, doc, false);
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone.value());
    EXPECT_FALSE(store.entry(e.id));
    EXPECT_TRUE(store.dayIndex().empty());
}

TEST_F(JournalStoreTest, CompletionIsWrittenOnce)
{
    store.reload();
    const auto e = entry(at(2026, 3, 10), at(2026, 3, 10, 9), "x");
    ASSERT_TRUE(store.createEntry(e, false));
    EXPECT_TRUE(store.markCompleted(e.id));
    const auto done = store.entry(e.id)->completedAt;
    ASSERT_TRUE(done);
    clock.advance(100);
    EXPECT_TRUE(store.markCompleted(e.id));
    EXPECT_EQ(JournalEntryRepository(*fixture.manager).journalEntryRow(e.id).value()->completedAt(), done);
    EXPECT_FALSE(store.markCompleted(Uuid::create()));
}

TEST_F(JournalStoreTest, OpenAnswerEndsOnlyForItsOwnEditor)
{
    const Uuid editor = Uuid::create();
    store.beginAnswer(editor, [] {});
    EXPECT_TRUE(store.isAnswerOpen());
    store.endAnswer(Uuid::create());
    EXPECT_TRUE(store.isAnswerOpen());
    store.endAnswer(editor);
    EXPECT_FALSE(store.isAnswerOpen());
    EXPECT_FALSE(store.openAnswer());
}

TEST_F(JournalStoreTest, PastEntriesLeaveOutTheOpenDay)
{
    store.reload();
    ASSERT_TRUE(store.createEntry(entry(at(2026, 3, 9), at(2026, 3, 9, 9), "Caf\u00e9 with Ana"), false));
    ASSERT_TRUE(store.createEntry(entry(at(2026, 3, 10), at(2026, 3, 10, 9), "cafe today"), false));
    ASSERT_TRUE(store.createEntry(entry(at(2026, 3, 8), at(2026, 3, 8, 9), "walk"), false));
    // 01:30 with the boundary at 4: the open day is the 9th.
    const Date now = at(2026, 3, 10, 1, 30);
    EXPECT_EQ(texts(store.pastEntries("   ", now, 4)), (std::vector<QString>{"cafe today", "walk"}));
    EXPECT_EQ(texts(store.pastEntries("CAFE", at(2026, 3, 10, 12), 4)), (std::vector<QString>{"Caf\u00e9 with Ana"}));
}

TEST_F(JournalStoreTest, DayIndexFollowsATimeZoneChange)
{
    store.reload();
    const Date late = at(2026, 3, 10, 23, 30);
    ASSERT_TRUE(store.createEntry(entry(late, late, "late"), false));
    auto& e = store.entries();
    ASSERT_EQ(e.size(), 1u);
    // The stored day is midnight at UTC+2, which is the evening of the 9th at UTC-10.
    const auto generation = store.generation();
    ScopedTimeZoneOverride westward(TimeZone::fromSecondsFromGMT(-10 * 3600));
    NotificationCenter::defaultCenter().post(kSystemTimeZoneDidChangeNotification);
    EXPECT_EQ(store.generation(), generation + 1);
    const Calendar west = Calendar::current();
    ASSERT_EQ(store.dayIndex().size(), 1u);
    EXPECT_EQ(store.dayIndex().begin()->first, west.startOfDay(e.front().date));
    EXPECT_NE(store.dayIndex().begin()->first, calendar.startOfDay(e.front().date));
}

namespace {

// A store whose disk can refuse reads (the file system is installed before the store opens).
struct JournalFailedReads : ::testing::Test {
    storetest::WriteRefusingVfs& vfs = storetest::WriteRefusingVfs::instance();
    TestClock clock{Date::fromSecondsSince1970(1'760'000'000)};
    ScopedClockOverride clockOverride{clock};
    storetest::StoreFixture fixture;
    JournalStore& store = fixture.services->journal();
    ~JournalFailedReads() override { vfs.setRefusingReads(false); }

    JournalEntry answer(const QString& words)
    {
        JournalEntry e;
        e.id = Uuid::create();
        e.date = Calendar::current().startOfDay(clock.now());
        e.createdAt = e.lastModified = clock.now();
        e.document = RichTextDocument::empty();
        e.document.blocks.first().spans = {InlineSpan(words)};
        e.promptKind = QStringLiteral("mind");
        return e;
    }
    // What the answer field does with typed words: save into the day's answer, else start one.
    bool type(JournalStore& into, const QString& words)
    {
        JournalEntry typed = answer(words);
        if (auto existing = into.latestEntry(clock.now(), QStringLiteral("mind")))
            return into.saveAnswer(existing->id, typed.document, false).ok();
        return into.createEntry(typed, false).ok();
    }
    qint64 rows() { return storetest::rowsOnDisk(fixture.storePath(), QStringLiteral("CDJournalEntry")); }
};

} // namespace

TEST_F(JournalFailedReads, AFailedReloadKeepsTheAnswersAndTypingMakesNoSecondEntry)
{
    ASSERT_TRUE(type(store, QStringLiteral("first words")));
    store.reload();
    ASSERT_EQ(store.entries().size(), 1u);
    {
        storetest::WriteRefusingVfs::ReadScope failing;
        store.reload();
        EXPECT_TRUE(store.lastReloadFailed());
        EXPECT_EQ(store.entries().size(), 1u) << "the last good answers stay";
        EXPECT_FALSE(type(store, QStringLiteral("more words"))) << "an unread row takes no words";

        // A store whose very first read failed knows no answer: it must not start a second one.
        JournalStore fresh(fixture.services->journalEntries());
        fresh.reload();
        EXPECT_TRUE(fresh.entries().empty());
        EXPECT_FALSE(type(fresh, QStringLiteral("other words")));
    }
    EXPECT_EQ(rows(), 1);
    store.reload();
    EXPECT_FALSE(store.lastReloadFailed());
    EXPECT_TRUE(type(store, QStringLiteral("more words")));
    ASSERT_TRUE(fixture.manager->save(SaveOrigin::local));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(store.entries().front().plainText, QStringLiteral("more words"));
}
