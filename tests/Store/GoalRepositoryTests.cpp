#include "TevMac/Store/GoalRepository.h"
#include "TevMac/Store/LateCheckoutHour.h"
#include "tests/Store/RepositoryTestSupport.h"

using namespace tev;

namespace {
struct Goals : repotest::RepositoryTest {
    GoalRepository repo{*store.manager};

    Goal goal(GoalKind kind = GoalKind::goal)
    {
        Goal g;
        g.id = Uuid::create();
        g.title = QStringLiteral("Run");
        g.eventDate = at(2026, 4, 1, 18);
        g.createdAt = g.lastModified = clock.now();
        g.kind = kind;
        return g;
    }
};
} // namespace

TEST_F(Goals, InsertStoresTheDayStartAndCompletionFollowsTheOpenDay)
{
    const Goal g = goal();
    repo.insertGoal(g);
    auto row = repo.goalRow(g.id).value();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->eventDate(), at(2026, 4, 1));
    EXPECT_EQ(row->kind(), QStringLiteral("goal"));

    // 01:30 with the late-checkout hour 4: the open day is yesterday, closed at 23:59:59.
    setLateCheckoutHour(4);
    clock.set(at(2026, 3, 10, 1, 30));
    repo.completeGoal(g.id, std::nullopt);
    EXPECT_EQ(row->completedAt(), at(2026, 3, 9, 23, 59, 59));
    const int before = saves;
    repo.completeGoal(g.id, at(2026, 3, 11, 9)); // already completed: nothing
    EXPECT_EQ(row->completedAt(), at(2026, 3, 9, 23, 59, 59));
    EXPECT_EQ(saves, before);

    repo.reopenGoal(g.id);
    clock.set(at(2026, 3, 10, 4, 0));
    repo.completeGoal(g.id, std::nullopt);
    EXPECT_EQ(row->completedAt(), clock.now());
    repo.setGoalCompletionDate(g.id, at(2026, 3, 12, 17));
    EXPECT_EQ(row->completedAt(), at(2026, 3, 12));
    setLateCheckoutHour(5);
}

TEST_F(Goals, RedatingWithinTheSameDayOnlyStamps)
{
    const Goal g = goal();
    repo.insertGoal(g);
    auto row = repo.goalRow(g.id).value();
    row->setNeedsSync(false);
    store.manager->save(SaveOrigin::cloud);
    clock.advance(60);
    repo.updateGoal(g.id, std::nullopt, at(2026, 4, 1, 22));
    EXPECT_EQ(row->eventDate(), at(2026, 4, 1));
    EXPECT_EQ(row->lastModified(), clock.now());
    EXPECT_TRUE(row->needsSync());
    repo.updateGoal(g.id, QString(), at(2026, 4, 2, 9));
    EXPECT_EQ(row->eventDate(), at(2026, 4, 2));
    EXPECT_EQ(row->title(), QString());
}

TEST_F(Goals, PulledGoalsKeepUnknownKindsDraftsAndReviveTombstones)
{
    Goal pulled = goal();
    pulled.kind = GoalKind::goal;
    pulled.unknownKind = QStringLiteral("Countdown");
    pulled.isCompleted = true;
    pulled.completedAt = clock.now();
    EXPECT_TRUE(repo.upsertGoal(pulled, 7, false, false).ok());
    EXPECT_EQ(repo.goalRow(pulled.id).value()->kind(), QStringLiteral("Countdown"));
    EXPECT_EQ(repo.completedGoalCount(GoalKind::goal).value(), 1);
    EXPECT_EQ(repo.completedGoalCount(GoalKind::countdown).value(), 0);
    ASSERT_EQ(repo.widgetGoals().value().size(), 1u);
    EXPECT_EQ(repo.widgetGoals().value().front().kind, GoalKind::goal);

    // A soft-deleted local row with a draft: revived, createdAt kept, draft kept.
    Goal local = goal();
    repo.insertGoal(local);
    repo.saveGoalNoteDraft(local.id, std::nullopt, QStringLiteral("half written"));
    auto row = repo.goalRow(local.id).value();
    const auto draft = row->updateDraftJSON();
    ASSERT_TRUE(draft);
    row->setMarkedAsDeleted(true);
    store.manager->save(SaveOrigin::local);
    Goal again = local;
    again.createdAt = at(2020, 1, 1);
    again.title = QStringLiteral("Renamed");
    EXPECT_TRUE(repo.upsertGoal(again, 3, true, false).ok());
    EXPECT_FALSE(row->markedAsDeleted());
    EXPECT_EQ(row->createdAt(), local.createdAt);
    EXPECT_EQ(row->updateDraftJSON(), draft);
    EXPECT_EQ(row->serverVersion(), 3);
    EXPECT_FALSE(row->needsSync());
}

TEST_F(Goals, ListsAndDuplicates)
{
    Goal g = goal();
    repo.insertGoal(g);
    Goal twin = g;
    twin.eventDate = at(2026, 5, 1);
    auto row = store.context().insert<CDGoal>();
    row->setId(g.id);
    row->setEventDate(twin.eventDate);
    row->setTitle(QStringLiteral("later twin"));
    auto noId = store.context().insert<CDGoal>();
    noId->setEventDate(at(2026, 6, 1));
    store.manager->save(SaveOrigin::cloud);

    const auto goals = repo.fetchGoals().value();
    EXPECT_EQ(std::count_if(goals.begin(), goals.end(), [&](const Goal& x) { return x.id == g.id; }), 1);
    EXPECT_EQ(goals.front().title, QStringLiteral("Run"));
    EXPECT_EQ(repo.widgetGoals().value().size(), 2u); // duplicates stay, the id-less row is left out
}

TEST_F(Goals, DraftsWriteOnlyOnChange)
{
    Goal g = goal();
    repo.insertGoal(g);
    const int before = saves;
    repo.saveGoalNoteDraft(g.id, std::nullopt, QStringLiteral("words"));
    repo.saveGoalNoteDraft(g.id, std::nullopt, QStringLiteral("words"));
    EXPECT_EQ(saves, before + 1);
    repo.saveGoalNoteDraft(g.id, std::nullopt, QStringLiteral("  \n"));
    EXPECT_FALSE(repo.goalRow(g.id).value()->updateDraftJSON().has_value());
    EXPECT_EQ(saves, before + 2);
}

TEST_F(Goals, DatedNotesAreAddedAndUnreadableNotesAreNeverOverwritten)
{
    Goal g = goal();
    repo.insertGoal(g);
    auto added = repo.addGoalUpdate(g.id, QStringLiteral("first"));
    ASSERT_TRUE(added);
    ASSERT_TRUE(added->updates);
    EXPECT_EQ(added->updates->size(), 1u);
    EXPECT_FALSE(repo.addGoalUpdate(Uuid::create(), QStringLiteral("x")));

    auto row = repo.goalRow(g.id).value();
    const QByteArray unreadable = "[{\"id\":42}]";
    row->setUpdatesJSON(unreadable);
    store.manager->save(SaveOrigin::cloud);
    auto failed = repo.addGoalUpdate(g.id, QStringLiteral("second"));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, QStringLiteral("habit_notes_unreadable"));
    EXPECT_EQ(row->updatesJSON(), unreadable);
    EXPECT_FALSE(store.context().hasChanges());
}
