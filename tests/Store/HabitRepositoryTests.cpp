#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Store/HabitRepository.h"
#include "TevMac/Store/OldHabitCalendar.h"
#include "tests/Store/RepositoryTestSupport.h"

using namespace tev;

namespace {
struct Habits : repotest::RepositoryTest {
    HabitRepository repo{*store.manager};
    HabitCompletionRepository checkIns{*store.manager};

    Habit habit(qint32 order = 0)
    {
        Habit h;
        h.id = Uuid::create();
        h.title = QStringLiteral("Read");
        h.createdAt = h.lastModified = clock.now();
        h.sortOrder = order;
        return h;
    }
    Habit quitHabit()
    {
        Habit h = habit();
        QuitRecord record;
        record.since = QuitSince{at(2026, 1, 1), at(2026, 1, 1), {}};
        h.quit = record;
        return h;
    }
};
} // namespace

TEST_F(Habits, InsertKeepsOnlyWhatANewHabitHasAndTakesTheNextOrder)
{
    EXPECT_EQ(repo.nextHabitSortOrder(), 0);
    Habit h = quitHabit();
    h.notes = std::vector<HabitNote>{HabitNote{Uuid::create(), clock.now(), clock.now(), QStringLiteral("n"), std::nullopt}};
    h.slipDays = std::vector<HabitSlipDay>{HabitSlipDay{QStringLiteral("2026-03-01"), true, clock.now()}};
    h.targetDays = 3;
    repo.insertHabit(h);
    auto row = repo.habitRow(h.id).value();
    EXPECT_FALSE(row->notesJSON() || row->slipDays() || row->targetDays());
    EXPECT_TRUE(row->quitJSON());
    EXPECT_EQ(row->sortOrder(), 0);

    repo.insertHabit(habit(std::numeric_limits<qint32>::max()));
    EXPECT_EQ(repo.nextHabitSortOrder(), std::numeric_limits<qint32>::max());
}

TEST_F(Habits, UnarchivingMovesToTheEnd)
{
    Habit a = habit(5), b = habit(9);
    repo.insertHabit(a);
    repo.insertHabit(b);
    repo.archiveHabit(b.id, clock.now());
    EXPECT_TRUE(repo.habitRow(b.id).value()->isArchived());
    auto row = repo.unarchiveHabit(b.id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->sortOrder(), 10); // its own previous order takes part
    EXPECT_FALSE(row->archivedAt());
    EXPECT_FALSE(repo.unarchiveHabit(b.id));
}

TEST_F(Habits, PulledHabits)
{
    Habit pulled = habit(0);
    pulled.targetDays = 0;
    EXPECT_TRUE(repo.upsertHabit(pulled, 4, false, false, false, false).ok());
    auto row = repo.habitRowIncludingDeleted(pulled.id).value();
    EXPECT_FALSE(row->needsSync());
    EXPECT_EQ(row->sortOrder(), 0);
    EXPECT_FALSE(row->targetDays());

    row->setMarkedAsDeleted(true);
    store.manager->save(SaveOrigin::local);
    pulled.title = QStringLiteral("Again");
    EXPECT_TRUE(repo.upsertHabit(pulled, 5, true, true, false, false).ok());
    EXPECT_FALSE(row->markedAsDeleted());
    EXPECT_TRUE(row->needsSync()); // the merge kept local notes
    EXPECT_EQ(row->serverVersion(), 5);

    // A first pull has no local side to keep, whatever the merges said.
    const Habit fresh = habit(1);
    EXPECT_TRUE(repo.upsertHabit(fresh, 6, false, true, true, true).ok());
    EXPECT_FALSE(repo.habitRow(fresh.id).value()->needsSync());
}

TEST_F(Habits, CalendarSeriesResolution)
{
    Habit h = habit();
    const Uuid link0 = OldHabitCalendar::seriesId(h.id);
    const Uuid link1 = OldHabitCalendar::seriesId(h.id, link0);
    EXPECT_EQ(OldHabitCalendar::generation(link1, h.id), 1);
    EXPECT_EQ(OldHabitCalendar::generation(Uuid::create(), h.id), std::nullopt);

    EXPECT_EQ(repo.resolvedCalendarSeries(h.id, link0), link0); // no row: the pulled id
    h.calendarSeries = link1;
    repo.insertHabit(h);
    EXPECT_EQ(repo.resolvedCalendarSeries(h.id, std::nullopt), link1);
    EXPECT_EQ(repo.resolvedCalendarSeries(h.id, link0), link1); // higher generation wins
    const Uuid a = *Uuid::fromString(u"00000000-0000-4000-8000-000000000001");
    const Uuid b = *Uuid::fromString(u"FFFFFFFF-0000-4000-8000-000000000001");
    repo.habitRow(h.id).value()->setCalendarSeries(a);
    EXPECT_EQ(repo.resolvedCalendarSeries(h.id, b), b); // both outside the chain: text order
}

TEST_F(Habits, DatedNotesOnlyOnQuitHabitsAndUnreadableNotesAreKept)
{
    Habit old = habit();
    repo.insertHabit(old);
    EXPECT_FALSE(repo.addHabitNote(old.id, QStringLiteral("x")));
    EXPECT_FALSE(repo.habitRow(old.id).value()->notesJSON());

    Habit q = quitHabit();
    repo.insertHabit(q);
    auto added = repo.addHabitNote(q.id, QStringLiteral("day one"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->notes->size(), 1u);

    const QByteArray unreadable = "{not json";
    repo.habitRow(q.id).value()->setNotesJSON(unreadable);
    store.manager->save(SaveOrigin::cloud);
    EXPECT_FALSE(repo.editHabitNotes(q.id, [](const std::optional<std::vector<HabitNote>>&) { return std::vector<HabitNote>{}; }));
    EXPECT_EQ(repo.habitRow(q.id).value()->notesJSON(), unreadable);
}

TEST_F(Habits, RestoreRevivesOnlyTheCheckInsItsDeleteRemoved)
{
    Habit h = habit();
    repo.insertHabit(h);
    auto earlier = checkIns.addHabitCompletion(h.id, at(2026, 3, 8));
    checkIns.removeHabitCompletion(h.id, at(2026, 3, 8)); // checked out before the delete
    auto kept = checkIns.addHabitCompletion(h.id, at(2026, 3, 9));

    ASSERT_TRUE(repo.deleteHabit(h.id));
    EXPECT_TRUE(kept->markedAsDeleted());
    EXPECT_FALSE(repo.restoreHabit(Uuid::create()));
    EXPECT_TRUE(repo.restoreHabit(h.id));
    EXPECT_FALSE(repo.habitRow(h.id).value()->markedAsDeleted());
    EXPECT_FALSE(kept->markedAsDeleted());
    EXPECT_TRUE(earlier->markedAsDeleted());
    EXPECT_FALSE(repo.restoreHabit(h.id)); // live: nothing to restore
}

TEST_F(Habits, PurgeRemovesTheHabitAndItsCheckIns)
{
    Habit h = habit();
    repo.insertHabit(h);
    checkIns.addHabitCompletion(h.id, at(2026, 3, 8));
    EXPECT_TRUE(repo.purgeHabit(h.id, false));
    EXPECT_EQ(repo.habitRowIncludingDeleted(h.id).value(), nullptr);
    EXPECT_EQ(checkIns.habitCompletionCount().value(), 0);
    EXPECT_FALSE(repo.purgeHabit(h.id, false));
}

TEST_F(Habits, ScheduleRepairAndLegacyKeys)
{
    UserDefaults& defaults = *store.defaults;
    defaults.set(QStringLiteral("TevBreakHabitKeptSince.abc"), 1);
    EXPECT_EQ(repo.repairHabitSchedules(defaults), std::nullopt);
    EXPECT_TRUE(defaults.object(QStringLiteral("TevBreakHabitKeptSince.abc")).isValid()); // no sweep

    defaults.set(QStringLiteral("TevBreakHabitKeptSinceLegacyFolded"), true);
    repo.repairHabitSchedules(defaults);
    EXPECT_FALSE(defaults.object(QStringLiteral("TevBreakHabitKeptSinceLegacyFolded")).isValid());
    EXPECT_FALSE(defaults.object(QStringLiteral("TevBreakHabitKeptSince.abc")).isValid());

    Habit a = habit(), b = habit();
    a.scheduledWeekdays = std::vector<int>{2, 4};
    b.scheduledWeekdays = std::vector<int>{2, 4};
    repo.insertHabit(a);
    repo.insertHabit(b);
    repo.habitRow(a.id).value()->setTargetDays(3);
    repo.habitRow(b.id).value()->setTargetDays(0);
    store.manager->save(SaveOrigin::cloud);
    clock.advance(10);
    EXPECT_EQ(repo.repairHabitSchedules(defaults), 2);
    auto ra = repo.habitRow(a.id).value(), rb = repo.habitRow(b.id).value();
    EXPECT_FALSE(ra->scheduledWeekdays() || ra->targetDays());
    EXPECT_TRUE(rb->scheduledWeekdays().has_value());
    EXPECT_FALSE(rb->targetDays());
    EXPECT_EQ(ra->lastModified(), rb->lastModified());
    EXPECT_TRUE(ra->needsSync() && rb->needsSync());
}

TEST_F(Habits, DraftsAndLists)
{
    Habit h = habit(3);
    repo.insertHabit(h);
    const int before = saves;
    repo.saveHabitNoteDraft(h.id, std::nullopt, QStringLiteral("w"));
    repo.saveHabitNoteDraft(h.id, std::nullopt, QStringLiteral("w"));
    EXPECT_EQ(saves, before + 1);
    const auto habits = repo.fetchHabits().value();
    ASSERT_EQ(habits.size(), 1u);
    EXPECT_EQ(habits.front().id, h.id);
    EXPECT_EQ(habits.front().sortOrder, 3);
}

TEST_F(Habits, ACalendarSeriesThatNeverReachedTheBackendHoldsTheHabitBack)
{
    Habit h = habit();
    h.calendarSeries = Uuid::create();
    repo.insertHabit(h);
    auto row = repo.habitRow(h.id).value();
    EXPECT_EQ(repo.pendingCalendarSeries(*row), std::nullopt); // no such to-do

    auto todo = store.context().insert<CDTodo>();
    todo->setId(*h.calendarSeries);
    EXPECT_EQ(repo.pendingCalendarSeries(*row), h.calendarSeries);
    todo->setServerVersion(1);
    EXPECT_EQ(repo.pendingCalendarSeries(*row), std::nullopt);
}
