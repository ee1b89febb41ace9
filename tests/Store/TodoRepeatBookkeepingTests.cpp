#include "TodoStoreTestSupport.h"

#include "TevMac/Store/TodoRepeatBookkeeping.h"

namespace tev::storetest {
namespace {

using Bookkeeping = TodoStoreTest;
using namespace TodoRepeatBookkeeping;

TEST_F(Bookkeeping, KeysNameTheStoresProfileAndFallBackToUnattributed)
{
    const auto own = fixture.manager->userProfile()->id();
    ASSERT_TRUE(own);
    EXPECT_EQ(todoRepeatBookkeepingKey(spentIdsPrefix), QStringLiteral("TodoRepeat.spentIds.") + own->uuidString());
    fixture.close(); // no services, no profile to name
    EXPECT_EQ(todoRepeatBookkeepingKey(spentIdsPrefix), QStringLiteral("TodoRepeat.spentIds._unattributed"));
    const Uuid profile = Uuid::create();
    EXPECT_EQ(todoRepeatBookkeepingKey(clearedDaysPrefix, profile),
              QStringLiteral("TodoRepeat.clearedDays.") + profile.uuidString());
}

TEST_F(Bookkeeping, OneMalformedEntryDoesNotEmptyTheMaps)
{
    const Uuid good = Uuid::create();
    const Uuid series = Uuid::create();
    const QString spentKey = todoRepeatBookkeepingKey(spentIdsPrefix);
    const QString clearedKey = todoRepeatBookkeepingKey(clearedDaysPrefix);
    defaults().set(spentKey, QVariantMap{{good.uuidString(), QStringLiteral("2025-03-10")},
                                         {Uuid::create().uuidString(), 7},
                                         {QStringLiteral("not-a-uuid"), QStringLiteral("2025-03-10")}});
    defaults().set(clearedKey, QVariantMap{{series.uuidString(), QVariantMap{{QStringLiteral("2025-03-10"), 5},
                                                                             {QStringLiteral("2025-03-11"), QStringLiteral("x")}}},
                                           {Uuid::create().uuidString(), QStringLiteral("garbage")}});
    const auto spent = spentRepeatIds(spentKey, defaults());
    EXPECT_EQ(spent.size(), 1);
    EXPECT_EQ(spent.value(good), QStringLiteral("2025-03-10"));
    const auto cleared = clearedRepeatDays(clearedKey, defaults());
    ASSERT_EQ(cleared.size(), 1);
    EXPECT_EQ(cleared.value(series).at(day(2025, 3, 10)), 5);

    // A later write keeps what was readable.
    recordSpentId(Uuid::create(), day(2025, 3, 12), defaults());
    EXPECT_EQ(spentRepeatIds(spentKey, defaults()).size(), 2);
}

TEST_F(Bookkeeping, PruningWritesOnlyWhenItDrops)
{
    const QString key = todoRepeatBookkeepingKey(spentIdsPrefix);
    const Uuid id = Uuid::create();
    recordSpentId(id, day(2025, 3, 10), defaults());
    pruneSpentRepeatIds(day(2025, 3, 10), defaults());
    EXPECT_EQ(spentRepeatIds(key, defaults()).size(), 1);
    pruneSpentRepeatIds(day(2025, 3, 11), defaults());
    EXPECT_FALSE(defaults().object(key).isValid());

    const Uuid series = Uuid::create();
    recordClearedDay(series, day(2025, 3, 10), at(2025, 3, 5, 10), defaults());
    recordClearedDay(series, day(2025, 3, 10), at(2025, 3, 5, 9), defaults());
    const QString clearedKey = todoRepeatBookkeepingKey(clearedDaysPrefix);
    EXPECT_EQ(clearedRepeatDays(clearedKey, defaults()).value(series).at(day(2025, 3, 10)),
              millisecondsSince1970Rounded(at(2025, 3, 5, 10)));
    pruneClearedRepeatDays(day(2025, 3, 11), defaults());
    EXPECT_FALSE(defaults().object(clearedKey).isValid());
}

TEST_F(Bookkeeping, LostSeriesListIsTakenOnce)
{
    const QString key = todoRepeatBookkeepingKey(lostSeriesPrefix);
    const Uuid series = Uuid::create();
    noteSeriesLostATodo(series, defaults());
    noteSeriesLostATodo(series, defaults());
    EXPECT_EQ(defaults().stringArray(key)->size(), 1);
    EXPECT_EQ(takeSeriesThatLostATodo(defaults()), QSet<Uuid>{series});
    EXPECT_TRUE(takeSeriesThatLostATodo(defaults()).isEmpty());
    defaults().set(key, QStringList{QStringLiteral("junk")});
    EXPECT_TRUE(takeSeriesThatLostATodo(defaults()).isEmpty());
    EXPECT_FALSE(defaults().object(key).isValid());
}

TEST_F(Bookkeeping, MovingOnSignInMergesWithTheDestinationWinning)
{
    const Uuid account = Uuid::create();
    const Uuid shared = Uuid::create();
    const Uuid only = Uuid::create();
    const QString source = todoRepeatBookkeepingKey(spentIdsPrefix);
    const QString destination = todoRepeatBookkeepingKey(spentIdsPrefix, account);
    defaults().set(source, QVariantMap{{shared.uuidString(), QStringLiteral("2025-03-01")},
                                       {only.uuidString(), QStringLiteral("2025-03-02")}});
    defaults().set(destination, QVariantMap{{shared.uuidString(), QStringLiteral("2025-03-09")}});
    const QString lostSource = todoRepeatBookkeepingKey(lostSeriesPrefix);
    const QString lostDestination = todoRepeatBookkeepingKey(lostSeriesPrefix, account);
    defaults().set(lostSource, QStringList{QStringLiteral("C"), QStringLiteral("A")});
    defaults().set(lostDestination, QStringList{QStringLiteral("B"), QStringLiteral("A")});

    moveTodoRepeatBookkeeping(std::nullopt, account, defaults());
    const auto merged = spentRepeatIds(destination, defaults());
    EXPECT_EQ(merged.value(shared), QStringLiteral("2025-03-09"));
    EXPECT_EQ(merged.value(only), QStringLiteral("2025-03-02"));
    EXPECT_FALSE(defaults().object(source).isValid());
    EXPECT_EQ(*defaults().stringArray(lostDestination), (QStringList{"A", "B", "C"}));

    // Same suffix on both sides: nothing moves.
    moveTodoRepeatBookkeeping(account, account, defaults());
    EXPECT_EQ(spentRepeatIds(destination, defaults()).size(), 2);
}

TEST_F(Bookkeeping, ClearingRemovesEveryProfileButKeepsTheBuildTime)
{
    const qint64 built = todoRepeatWindowBuildSince(clock.now(), defaults());
    EXPECT_EQ(todoRepeatWindowBuildSince(clock.now().addingSeconds(500), defaults()), built);
    recordSpentId(Uuid::create(), day(2025, 3, 10), defaults());
    defaults().set(todoRepeatBookkeepingKey(clearedDaysPrefix, Uuid::create()), QVariantMap{});
    defaults().set(todoRepeatBookkeepingKey(lostSeriesPrefix, Uuid::create()), QStringList{});
    clearTodoRepeatBookkeeping(defaults());
    EXPECT_EQ(defaults().keys(QStringLiteral("TodoRepeat.")), QStringList{windowBuildSinceKey});
}

} // namespace
} // namespace tev::storetest
