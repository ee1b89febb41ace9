#include "TodoStoreTestSupport.h"

#include "Platform/Foundation/Iso8601.h"
#include "TevMac/Store/TodoLedgers.h"
#include "TevMac/Store/TodoRepeatBookkeeping.h"
#include "TevMac/Store/TodoStamps.h"

namespace tev::storetest {
namespace {

using TodoCloud = TodoStoreTest;
using Side = TodoStore::RowSide;

Date iso(const char* text)
{
    return Iso8601::parse(QString::fromLatin1(text)).value();
}

TEST(TodoCloudVerdict, SeriesSidesDecideBeforeTheClock)
{
    const Date created = iso("2025-03-05T09:00:00Z");
    const Side untouched{true, created.addingSeconds(-1), created, false, true};
    const Side edited{true, created.addingSeconds(60), created, false, true};
    Side untouchedDeleted = untouched;
    untouchedDeleted.isDeleted = true;
    const Side plainOld{false, iso("2025-03-05T10:00:00.0004Z"), created, false, true};
    const Side plainPulled{false, iso("2025-03-05T10:00:00.000Z"), created, false, true};
    const Side plainNewer{false, iso("2025-03-05T10:00:00.002Z"), created, false, true};
    const Side plainPulledOlder{false, iso("2025-03-05T10:00:00.001Z"), created, false, true};
    struct Case {
        const char* name;
        Side local;
        Side cloud;
        bool localIsNewer;
        bool cloudWins;
    };
    const Case cases[] = {
        {"untouched here, edited there", untouched, edited, true, true},
        {"edited here, untouched there", edited, untouched, false, false},
        {"deleted untouched copy stands", untouchedDeleted, untouched, false, false},
        {"equal at wire precision goes to the cloud", plainOld, plainPulled, false, true},
        {"later local stamp stays", plainNewer, plainPulledOlder, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TodoStore::cloudWins(c.local, c.cloud, c.localIsNewer), c.cloudWins) << c.name;
}

TEST(TodoCloudVerdict, RepeatKeysMergeByRulePrecedence)
{
    const Uuid series = Uuid::create();
    auto rule = [](qint64 stamp, const char* day) {
        return TodoRepeat::make(TodoRepeat::kindWeek, std::vector<std::int64_t>{2}, std::nullopt,
                                QString::fromLatin1(day), stamp);
    };
    using Keys = TodoStore::RepeatKeys;
    EXPECT_EQ(TodoStore::mergedRepeatKeys(Keys{series, rule(1000, "2025-03-01")}, Keys{series, rule(900, "2025-03-09")}, true).rule,
              rule(1000, "2025-03-01"));
    EXPECT_EQ(TodoStore::mergedRepeatKeys(Keys{series, rule(900, "2025-03-09")}, Keys{series, rule(900, "2025-03-01")}, true).rule,
              rule(900, "2025-03-09"));
    EXPECT_EQ(TodoStore::mergedRepeatKeys(Keys{series, rule(900, "2025-03-09")}, Keys{series, rule(900, "2025-03-09")}, true).rule,
              rule(900, "2025-03-09"));
    EXPECT_EQ(TodoStore::mergedRepeatKeys(Keys{series, rule(1, "2025-03-01")}, Keys{}, false).series, series);
    EXPECT_EQ(TodoStore::mergedRepeatKeys(Keys{series, rule(2000, "2025-03-01")}, Keys{series, rule(1, "2025-03-01")}, false).rule,
              rule(1, "2025-03-01"));
}

// A dirty, server-known, untouched occurrence and the pulled document of the same occurrence.
struct QuietPair {
    Row<CDTodo> row;
    Todo pulled;
};

QuietPair quietPair(StoreContext& context, const QString& localTitle, std::optional<QString> base,
                    const QString& pulledTitle)
{
    auto row = context.insert<CDTodo>();
    const Date created = Iso8601::parse(QStringLiteral("2025-03-05T09:00:00Z")).value();
    row->setId(Uuid::create());
    row->setTitle(localTitle);
    row->setQuietTitleBase(base);
    row->setRepeatSeries(Uuid::create());
    row->setIsRecurrenceCopy(true);
    row->setCreatedAt(created);
    row->setLastModified(created.addingSeconds(-1));
    row->setDueDate(created);
    row->setNeedsSync(true);
    row->setServerVersion(3);
    row->setSortOrder(5);
    Todo pulled = TodoStore::todoValue(*row);
    pulled.title = pulledTitle;
    pulled.lastModified = created.addingSeconds(-2);
    return {row, pulled};
}

TEST_F(TodoCloud, StayLocalMergeKeepsMovedTitlesAndRecordsBases)
{
    addTodo(QStringLiteral("seed"), at(2025, 3, 5, 9));
    auto [row, pulled] = quietPair(context(), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("A"));
    const auto stamp = row->lastModified();
    ASSERT_TRUE(store.mergeQuietTitleAndOrder(pulled));
    EXPECT_EQ(row->title(), QStringLiteral("B"));
    EXPECT_EQ(row->lastModified(), stamp);
    EXPECT_EQ(row->quietTitleBase(), QStringLiteral("A"));

    pulled.title = QStringLiteral("C");
    ASSERT_TRUE(store.mergeQuietTitleAndOrder(pulled));
    EXPECT_EQ(row->title(), QStringLiteral("B"));
    EXPECT_EQ(row->quietTitleBase(), QStringLiteral("C"));
}

TEST_F(TodoCloud, ApplyPathGivesQuietLocalChangesBack)
{
    addTodo(QStringLiteral("seed"), at(2025, 3, 5, 9));
    auto [row, pulled] = quietPair(context(), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("A"));
    row->setQuietOrderBase(3);
    pulled.sortOrder = 3;
    EXPECT_TRUE(store.upsertTodoFromCloud(pulled, 4, true).ok());
    EXPECT_EQ(row->title(), QStringLiteral("B"));
    EXPECT_EQ(row->quietTitleBase(), QStringLiteral("A"));
    EXPECT_EQ(row->sortOrder(), 5);
    EXPECT_EQ(row->quietOrderBase(), 3);
    EXPECT_TRUE(row->needsSync());
    EXPECT_EQ(Iso8601::stringWithFractionalSeconds(*row->lastModified()),
              Iso8601::stringWithFractionalSeconds(nextWireStamp(pulled.lastModified)));
    EXPECT_EQ(row->serverVersion(), 4);

    // Both sides moved: the pulled title stays and the bases clear.
    auto [other, pulledOther] = quietPair(context(), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C"));
    pulledOther.sortOrder = 4;
    other->setQuietOrderBase(3);
    EXPECT_TRUE(store.upsertTodoFromCloud(pulledOther, 4, true).ok());
    EXPECT_EQ(other->title(), QStringLiteral("C"));
    EXPECT_FALSE(other->quietTitleBase());
    EXPECT_EQ(other->sortOrder(), 4);
    EXPECT_FALSE(other->quietOrderBase());
}

TEST_F(TodoCloud, PulledDocumentWithoutSeriesFieldsKeepsThemAndStaysDirty)
{
    auto row = addTodo(QStringLiteral("R"), at(2025, 3, 5, 9));
    store.setRepeatRule(weekly({2}), *row->id());
    row->setNeedsSync(false);
    Todo pulled = TodoStore::todoValue(*row);
    pulled.repeatSeries.reset();
    pulled.repeatRuleInBlob.reset();
    pulled.title = QStringLiteral("R2");
    EXPECT_TRUE(store.upsertTodoFromCloud(pulled, 7, false).ok());
    EXPECT_EQ(row->repeatSeries(), row->id());
    EXPECT_TRUE(row->repeatJSON());
    EXPECT_TRUE(row->needsSync());
    EXPECT_EQ(row->title(), QStringLiteral("R2"));
}

TEST_F(TodoCloud, CollidingNeverSyncedTodoIsSetAsideAndResolvable)
{
    auto row = addTodo(QStringLiteral("mine"), at(2025, 3, 5, 9));
    const Uuid oldId = *row->id();
    Todo pulled = TodoStore::todoValue(*row);
    pulled.title = QStringLiteral("theirs");
    pulled.createdAt = row->createdAt()->addingSeconds(0.001);
    const Date openedBefore = clock.now().addingSeconds(-5);
    ASSERT_TRUE(store.setAsideCollidingTodo(pulled).value());
    EXPECT_NE(*row->id(), oldId);
    EXPECT_EQ(row->serverVersion(), 0);
    EXPECT_EQ(TodoSetAside::entry(oldId, defaults())->newId, *row->id());
    // A screen that took the to-do before the set-aside follows it to its new id; one that took
    // it later holds the pulled to-do, which keeps the old id.
    Todo held = TodoStore::todoValue(*row);
    held.id = oldId;
    EXPECT_EQ(store.resolveSetAsideTodo(held, openedBefore), *row->id());
    EXPECT_EQ(store.resolveSetAsideTodo(pulled, clock.now().addingSeconds(5)), oldId);

    // Equal creation at wire precision: nothing happens.
    auto other = addTodo(QStringLiteral("same"), at(2025, 3, 5, 9));
    Todo same = TodoStore::todoValue(*other);
    same.createdAt = other->createdAt()->addingSeconds(0.0001);
    EXPECT_FALSE(store.setAsideCollidingTodo(same).value());
}

TEST_F(TodoCloud, ReidentificationKeepsUnsentActsOnly)
{
    auto first = addTodo(QStringLiteral("R"), at(2025, 3, 5, 9));
    store.setRepeatRule(weekly({2}), *first->id());
    auto copy = seriesRows(*first->id())[1];
    const Uuid id = *copy->id();
    store.completeTodo(id);
    const Date act = *copy->unsentActAt();
    EXPECT_FALSE(store.reidentifyTodoIfNeeded(id, QHash<Uuid, Date>{{id, act}}).value());
    EXPECT_EQ(*copy->id(), id);
    saveActsAwaitingAnswer({{id, act.addingSeconds(-10)}}, defaults());
    EXPECT_TRUE(store.reidentifyTodoIfNeeded(id).value());
    EXPECT_NE(*copy->id(), id);
    EXPECT_FALSE(copy->repeatJSON());
    EXPECT_EQ(copy->repeatSeries(), first->id());
    EXPECT_FALSE(defaults().object(todoActsAwaitingAnswerKey).isValid());
}

TEST_F(TodoCloud, RepairDeletesCopiesOfALostOrReplacedRule)
{
    auto first = addTodo(QStringLiteral("R"), at(2025, 3, 5, 9));
    const Uuid series = *first->id();
    store.setRepeatRule(weekly({2, 5}), series); // 6th, 10th, 13th, 17th never synced
    auto rows = seriesRows(series);
    stampEdited(*rows[2], clock.now()); // the 10th was edited here
    fixture.manager->save(SaveOrigin::local);
    EXPECT_TRUE(store.hasNeverSyncedRecurrenceCopies());

    // Another device stopped the series from the 9th with a newer stamp; the server knows it on the 5th.
    const auto inForce = store.seriesRule(series)->rule;
    first->setRepeatJSON(TodoStore::ruleText(TodoRepeat::never(day(2025, 3, 5), inForce.setStamp() + 10, day(2025, 3, 9))));
    first->setServerVersion(2);
    fixture.manager->save(SaveOrigin::cloud);
    EXPECT_TRUE(store.repairRepeatSeries(true));
    EXPECT_TRUE(store.repeatSeriesRepairedForCommit());
    store.clearRepeatSeriesRepairedForCommit();
    EXPECT_EQ(seriesDays(series), (std::vector{day(2025, 3, 5), day(2025, 3, 6), day(2025, 3, 10)}));

    // A series that lost a to-do and has no server-known rule loses its untouched copies.
    auto other = addTodo(QStringLiteral("S"), at(2025, 3, 5, 9));
    store.setRepeatRule(weekly({2}), *other->id());
    auto edited = seriesRows(*other->id())[1];
    stampEdited(*edited, clock.now());
    const auto before = edited->lastModified();
    other->setRepeatJSON(std::nullopt); // only never-synced copies carry the rule
    fixture.manager->save(SaveOrigin::local);
    noteSeriesLostATodo(*other->id(), defaults());
    store.repairRepeatSeries(false);
    EXPECT_FALSE(edited->repeatJSON());
    EXPECT_EQ(Iso8601::stringWithFractionalSeconds(*edited->lastModified()),
              Iso8601::stringWithFractionalSeconds(nextWireStamp(*before)));
    EXPECT_EQ(seriesRows(*other->id()).size(), 2u); // the carrier (not a copy) and the stripped copy
}

TEST_F(TodoCloud, ReleasedNeverSyncedCopiesAreSpentAndDeleted)
{
    auto first = addTodo(QStringLiteral("R"), at(2025, 3, 5, 9));
    store.setRepeatRule(weekly({2}), *first->id());
    auto copy = seriesRows(*first->id())[1];
    const Uuid id = *copy->id();
    EXPECT_FALSE(store.releaseNeverSyncedCopies({*first->id()}, std::nullopt));
    EXPECT_TRUE(store.releaseNeverSyncedCopies({id}, std::nullopt));
    EXPECT_FALSE(store.todoRowIncludingDeleted(id).value());
    EXPECT_TRUE(spentRepeatIds(todoRepeatBookkeepingKey(TodoRepeatBookkeeping::spentIdsPrefix), defaults()).contains(id));
}

TEST_F(TodoCloud, WidgetRunsCountDoneRuleDays)
{
    clock.set(at(2025, 3, 10, 10)); // Monday
    auto first = addTodo(QStringLiteral("Run"), at(2025, 3, 3, 9)); // previous Monday
    const Uuid series = *first->id();
    store.setRepeatRule(weekly({2, 4}), series);
    auto wednesday = addTodo(QStringLiteral("Run"), at(2025, 3, 5, 9));
    wednesday->setRepeatSeries(series);
    first->setIsCompleted(true);
    wednesday->setIsCompleted(true);
    auto monday = addTodo(QStringLiteral("Run"), at(2025, 3, 10, 9));
    monday->setRepeatSeries(series);
    fixture.manager->save(SaveOrigin::local);
    auto runs = store.repeatRunsForWidget({monday}, day(2025, 3, 10));
    EXPECT_EQ(runs.value(*monday->id()), (TodoStore::RepeatRuns{2, 3}));
    wednesday->setIsCompleted(false);
    runs = store.repeatRunsForWidget({monday}, day(2025, 3, 10));
    EXPECT_EQ(runs.value(*monday->id()), (TodoStore::RepeatRuns{0, 1}));
    EXPECT_TRUE(store.repeatRunsForWidget({monday}, std::nullopt).isEmpty());
}

} // namespace
} // namespace tev::storetest
