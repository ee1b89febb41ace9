#include "TevMac/Store/HabitCompletionRepository.h"
#include "tests/Store/RepositoryTestSupport.h"

using namespace tev;

namespace {
struct CheckIns : repotest::RepositoryTest {
    HabitCompletionRepository repo{*store.manager};
    Uuid habit = Uuid::create();
};
} // namespace

TEST_F(CheckIns, CheckingInIsOnePerDayStoredAtTheDayStart)
{
    auto first = repo.addHabitCompletion(habit, at(2026, 3, 10, 23, 59));
    auto again = repo.addHabitCompletion(habit, at(2026, 3, 10, 8));
    EXPECT_EQ(first, again);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(first->date(), at(2026, 3, 10));
    EXPECT_TRUE(first->needsSync());
    repo.addHabitCompletion(habit, at(2026, 3, 11, 0, 1));
    EXPECT_EQ(repo.habitCompletionCount().value(), 2);
    EXPECT_EQ(repo.completionDates(habit).value(), (std::set<Date>{at(2026, 3, 10), at(2026, 3, 11)}));
    // The range ends at the start of the `to` day.
    EXPECT_TRUE(repo.habitCompletionRows(habit, at(2026, 3, 10, 1), at(2026, 3, 10, 23)).value().empty());
    EXPECT_EQ(repo.habitCompletionRows(habit, at(2026, 3, 10), at(2026, 3, 12)).value().size(), 2u);
}

TEST_F(CheckIns, CheckingOutSoftDeletesEveryRowOfTheDay)
{
    auto a = repo.addHabitCompletion(habit, at(2026, 3, 10));
    auto b = store.context().insert<CDHabitCompletion>();
    b->setId(Uuid::create());
    b->setHabitId(habit);
    b->setDate(at(2026, 3, 10));
    store.manager->save(SaveOrigin::cloud);
    const int before = saves;
    EXPECT_EQ(repo.removeHabitCompletion(habit, at(2026, 3, 11)), 0);
    EXPECT_EQ(saves, before);
    EXPECT_EQ(repo.removeHabitCompletion(habit, at(2026, 3, 10, 12)), 2);
    EXPECT_TRUE(a->markedAsDeleted() && a->needsSync() && b->markedAsDeleted());
    EXPECT_EQ(repo.pendingHabitCompletionDeletes().value().size(), 2u);

    // A new check-in beside the pending removal is a second, live row.
    auto c = repo.addHabitCompletion(habit, at(2026, 3, 10));
    EXPECT_NE(c, a);
    EXPECT_TRUE(a->markedAsDeleted());
}

TEST_F(CheckIns, PulledPagesRespectLocalChanges)
{
    const Uuid other = Uuid::create();
    auto removedHere = repo.addHabitCompletion(habit, at(2026, 3, 9));
    repo.removeHabitCompletion(habit, at(2026, 3, 9));
    auto dirty = repo.addHabitCompletion(habit, at(2026, 3, 10));
    auto clean = repo.addHabitCompletion(other, at(2026, 3, 10));
    clean->setNeedsSync(false);
    store.manager->save(SaveOrigin::cloud);

    auto index = HabitCompletionPageIndex::make(
        *store.manager, {{habit, at(2026, 3, 9)}, {habit, at(2026, 3, 10)}, {other, at(2026, 3, 10)}, {habit, at(2026, 3, 12)}});
    ASSERT_TRUE(index);
    EXPECT_FALSE(repo.insertHabitCompletion(habit, at(2026, 3, 9, 12), *index)); // local removal stands
    EXPECT_FALSE(repo.deleteHabitCompletionRows(habit, at(2026, 3, 10), *index)); // dirty row stays
    EXPECT_TRUE(repo.deleteHabitCompletionRows(other, at(2026, 3, 10), *index));  // clean row goes
    EXPECT_TRUE(clean->isDeleted() || !clean->context());
    // Checked in, then out, within one page: no row remains.
    EXPECT_TRUE(repo.insertHabitCompletion(habit, at(2026, 3, 12), *index));
    EXPECT_TRUE(repo.deleteHabitCompletionRows(habit, at(2026, 3, 12), *index));
    store.manager->save(SaveOrigin::cloud);
    EXPECT_TRUE(repo.habitCompletionRows(habit, at(2026, 3, 12)).value().empty());
    EXPECT_FALSE(dirty->isDeleted());
    EXPECT_TRUE(removedHere->markedAsDeleted());
}

TEST_F(CheckIns, DayBoundsFollowDaylightSaving)
{
    ScopedTimeZoneOverride berlin(TimeZone::fromIdentifier(QStringLiteral("Europe/Berlin")).value());
    const Calendar local = Calendar::current();
    const auto [start, end] = habitCompletionDayBounds(local.date(2026, 3, 29, 12).value());
    EXPECT_EQ(end.secondsSince(start), 23 * 3600.0);
}
