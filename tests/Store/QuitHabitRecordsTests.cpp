#include "StoreTestSupport.h"

#include "TevMac/Store/HabitRepository.h"
#include "TevMac/Store/QuitHabitRecords.h"

#include <gtest/gtest.h>

using namespace tev;
using tev::storetest::StoreFixture;

namespace {

const Date t0 = Date::fromSecondsSince2001(800000000.25);

struct QuitFixture : StoreFixture {
    QuitHabitRecords records{*manager};
    Habit create(const QString& why = QStringLiteral("health"))
    {
        return records.createQuitHabit({QStringLiteral("  Smoking \n"), t0.addingSeconds(-86400), why}, t0);
    }
    Row<CDHabit> row(const Uuid& id) { return HabitRepository(*manager).habitRow(id).value(); }
};

} // namespace

TEST(QuitHabitRecords, CreateTrimsCutsToWholeSecondsAndNeverStartsInTheFuture)
{
    QuitFixture f;
    Habit habit = f.create(QStringLiteral("   "));
    EXPECT_EQ(habit.title, QStringLiteral("Smoking"));
    ASSERT_TRUE(habit.quit && habit.quit->since);
    EXPECT_EQ(habit.quit->since->at, t0.addingSeconds(-86400).roundedDownToSecond());
    EXPECT_EQ(habit.quit->since->set, t0.roundedDownToSecond());
    EXPECT_FALSE(habit.quit->whyWords) << "a blank why is no why";
    EXPECT_FALSE(habit.quit->whySet);
    EXPECT_TRUE(f.row(habit.id)->needsSync());

    Habit future = f.records.createQuitHabit({QStringLiteral("x"), t0.addingSeconds(3600), QStringLiteral("why")}, t0);
    EXPECT_EQ(future.quit->since->at, t0.roundedDownToSecond());
    ASSERT_TRUE(future.quit->whyWords && future.quit->whyWords->asText());
    EXPECT_EQ(*future.quit->whyWords->asText(), QStringLiteral("why"));
}

TEST(QuitHabitRecords, StartingOverStampsStrictlyLaterAndNeverBeforeTheAttempt)
{
    QuitFixture f;
    const Habit habit = f.create();
    auto first = f.records.startQuitHabitOver(habit.id, t0.addingSeconds(-10 * 86400), QStringLiteral(" tired "), t0);
    ASSERT_TRUE(first);
    auto second = f.records.startQuitHabitOver(habit.id, t0, std::nullopt, t0.addingSeconds(0.5));
    ASSERT_TRUE(second);
    const auto slips = second->first.quit->liveSlips();
    ASSERT_EQ(slips.size(), 2u);
    auto byId = [&](const Uuid& id) { return *std::find_if(slips.begin(), slips.end(), [&](const QuitSlip& s) { return s.id == id; }); };
    const QuitSlip a = byId(first->second);
    const QuitSlip b = byId(second->second);
    EXPECT_EQ(a.at, habit.quit->since->at) << "placed at the start of the attempt it ends";
    ASSERT_TRUE(a.lessonWords && a.lessonWords->asText());
    EXPECT_EQ(*a.lessonWords->asText(), QStringLiteral("tired"));
    EXPECT_EQ(b.atSet, a.atSet.addingSeconds(1)) << "same second: one second later";

    // An unreadable record blocks every record write.
    auto row = f.row(habit.id);
    row->setQuitJSON(QByteArray("[1,2]"));
    ASSERT_TRUE(f.manager->save(SaveOrigin::local));
    EXPECT_FALSE(f.records.startQuitHabitOver(habit.id, t0, std::nullopt, t0));
    EXPECT_FALSE(f.records.editQuitHabit(habit.id, {QStringLiteral("new"), std::nullopt, std::nullopt}, t0));
    EXPECT_EQ(row->quitJSON(), QByteArray("[1,2]"));
}

TEST(QuitHabitRecords, EditsWriteOnlyRealChanges)
{
    QuitFixture f;
    const Habit habit = f.create();
    auto row = f.row(habit.id);
    const auto stamped = row->lastModified();
    const Date later = t0.addingSeconds(100);

    f.records.editQuitHabit(habit.id, {QStringLiteral(" Smoking "), std::nullopt, std::nullopt}, later);
    EXPECT_EQ(row->lastModified(), stamped) << "same name after trimming: nothing written";

    f.records.editQuitHabit(habit.id, {QStringLiteral("Cigarettes"), std::nullopt, std::nullopt}, later);
    EXPECT_EQ(row->title(), QStringLiteral("Cigarettes"));
    EXPECT_EQ(row->lastModified(), later) << "a new name stores the record even when it is unchanged";

    auto over = f.records.startQuitHabitOver(habit.id, t0, QStringLiteral("lesson"), later);
    ASSERT_TRUE(over);
    const Uuid slip = over->second;
    const Date lessonTime = later.addingSeconds(50);
    auto same = f.records.writeQuitSlipLesson(habit.id, slip, QStringLiteral("lesson "), lessonTime);
    EXPECT_EQ(row->lastModified(), later) << "the same lesson writes nothing";
    auto cleared = f.records.writeQuitSlipLesson(habit.id, slip, std::nullopt, lessonTime);
    ASSERT_TRUE(cleared);
    const auto clearedSlip = cleared->quit->liveSlips().front();
    EXPECT_FALSE(clearedSlip.lessonWords);
    EXPECT_EQ(clearedSlip.lessonSet, lessonTime.roundedDownToSecond());
    const auto before = row->quitJSON();
    f.records.writeQuitSlipLesson(habit.id, Uuid::create(), QStringLiteral("nope"), lessonTime);
    EXPECT_EQ(row->quitJSON(), before) << "unknown slip: nothing changes";
    Q_UNUSED(same);
}

TEST(QuitHabitRecords, CalendarSeriesAndPulledStates)
{
    QuitFixture f;
    const Habit quit = f.create();
    EXPECT_FALSE(f.records.linkHabitCalendarSeries(quit.id, Uuid::create(), t0)) << "quit habits have no series";

    Habit old;
    old.id = Uuid::create();
    old.title = QStringLiteral("Read");
    old.createdAt = old.lastModified = t0;
    HabitRepository(*f.manager).insertHabit(old);
    const Uuid series = Uuid::create();
    ASSERT_TRUE(f.records.linkHabitCalendarSeries(old.id, series, t0));
    auto row = f.row(old.id);
    EXPECT_EQ(row->calendarSeries(), series);

    row->setNeedsSync(false);
    ASSERT_TRUE(f.manager->save(SaveOrigin::cloud));
    f.records.setCalendarSeries(series, Uuid::create(), old.id, false);
    EXPECT_TRUE(row->needsSync()) << "the resolved id is committed back";
    EXPECT_FALSE(row->hasChanges());

    // Merging pulled quit states.
    const auto local = QuitState::fromJson(f.row(quit.id)->quitJSON());
    ASSERT_TRUE(local);
    EXPECT_EQ(f.records.mergedQuitState(quit.id, std::nullopt, false), local) << "nothing pulled keeps the local record";
    const QuitState unreadable = *QuitState::fromJson(QByteArray("[\"x\"]"));
    EXPECT_EQ(f.records.mergedQuitState(quit.id, unreadable, true), local);
    EXPECT_EQ(f.records.mergedQuitState(quit.id, unreadable, false), unreadable);
}
