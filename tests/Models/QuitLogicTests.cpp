#include "TevMac/Models/Habit.h"
#include "TevMac/Models/QuitHabitEdit.h"
#include "TevMac/Models/QuitLogic.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace quitLogicTests {

using namespace tev;

namespace {

const Uuid idA = *Uuid::fromString(u"AAAAAAAA-0000-4000-8000-000000000001");
const Uuid idB = *Uuid::fromString(u"BBBBBBBB-0000-4000-8000-000000000002");
const Uuid idC = *Uuid::fromString(u"CCCCCCCC-0000-4000-8000-000000000003");
constexpr double day = 86400;

Date t(double seconds) { return Date::fromSecondsSince1970(seconds); }

Calendar utc() { return Calendar(TimeZone::utc(), Locale("en_US")); }

QuitSlip slip(Uuid id, double at, double atSet)
{
    QuitSlip s;
    s.id = id;
    s.at = t(at);
    s.atSet = t(atSet);
    return s;
}

QuitRecord record(std::vector<QuitSlipEntry> entries, std::optional<double> since)
{
    QuitRecord r;
    if (since)
        r.since = QuitSince{t(*since), t(*since), {}};
    r.slips = std::move(entries);
    return r;
}

} // namespace

TEST(QuitLogic, attemptsNumberLiveSlipsOnly)
{
    QuitSlip deleted = slip(idC, 500, 500);
    deleted.deleted = true;
    QuitSlip rawDeleted = slip(*Uuid::fromString(u"DDDDDDDD-0000-4000-8000-000000000004"), 600, 600);
    rawDeleted.extras["deleted"] = TodoRepeatExtra::string("yes");
    QuitSlip lessoned = slip(idB, 300, 300);
    lessoned.lessonWords = QuitWords::text("sleep more");
    const QuitRecord r = record({{slip(idA, 300, 200)},
                                 {QuitForeignSlip::fromRaw(TodoRepeatExtra::string("newer"))},
                                 {lessoned}, {deleted}, {rawDeleted}, {slip(idC, -10, 1)}},
                                100);
    // The slip before the start ends a try of zero length there.
    const std::vector<QuitLogic::Attempt> all = QuitLogic::attempts(r, t(0));
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].start, t(100));
    EXPECT_EQ(all[0].end, t(100));
    EXPECT_EQ(all[1].id, idA); // same moment: earlier atSet first
    EXPECT_EQ(all[2].id, idB);
    EXPECT_EQ(all[2].lesson, QString("sleep more"));
    EXPECT_EQ(all[2].start, t(300));
    EXPECT_EQ(all[3].number, 4);
    EXPECT_TRUE(all[3].id.isNull());
    EXPECT_FALSE(all[3].end);
}

TEST(QuitLogic, boundariesAndPreviousTry)
{
    const QuitRecord none = record({}, std::nullopt);
    EXPECT_EQ(QuitLogic::attempts(none, t(42)).front().start, t(42));
    EXPECT_TRUE(QuitLogic::lastBoundary(none).isSince());
    EXPECT_FALSE(QuitLogic::previousTryStart(none, t(42)));
    const QuitRecord one = record({{slip(idA, 900, 900)}}, 100);
    EXPECT_EQ(QuitLogic::lastBoundary(one), QuitLogic::Boundary::ofSlip(idA));
    EXPECT_EQ(QuitLogic::previousTryStart(one, t(42)), t(100));
}

TEST(QuitLogic, wholeDaysAndHabitFreeDays)
{
    const Calendar cal = utc();
    const double evening = 1704144600; // 2024-01-01 21:30 UTC
    EXPECT_EQ(QuitLogic::wholeDaysBetween(t(evening), t(evening + 11.5 * 3600), cal), 0);
    EXPECT_EQ(QuitLogic::wholeDaysBetween(t(evening), t(evening + day), cal), 1);
    EXPECT_EQ(QuitLogic::wholeDaysBetween(t(evening + day), t(evening), cal), 0);

    Habit archived;
    archived.createdAt = t(0);
    archived.isArchived = true;
    archived.archivedAt = t(evening + 10 * day);
    archived.quit = record({}, evening);
    Habit future = archived;
    future.archivedAt = t(evening + 1000 * day);
    Habit plain;
    Habit unreadable;
    unreadable.unreadableQuit = TodoRepeatExtra::integer(1);
    EXPECT_EQ(QuitLogic::habitFreeDays({archived, plain, unreadable}, t(evening + 400 * day), cal), 10);
    EXPECT_EQ(QuitLogic::habitFreeDays({future}, t(evening + 20 * day), cal), 20);
}

TEST(QuitLogic, captions)
{
    ScopedLocaleOverride english(Locale("en_US"));
    EXPECT_EQ(QuitLogic::untilNextDayCaption(59), "1 minute to go");
    EXPECT_EQ(QuitLogic::untilNextDayCaption(-5), "1 minute to go");
    EXPECT_EQ(QuitLogic::untilNextDayCaption(61 * 60), "1 hour and 1 minute to go");
    EXPECT_EQ(QuitLogic::untilNextDayCaption(3 * 3600), "3 hours to go");
    EXPECT_EQ(QuitLogic::untilNextDayCaption(4 * 3600 + 39 * 60 + 59), "4 hours and 39 minutes to go");
    EXPECT_EQ(QuitLogic::currentTryCaption(1200, 5), "Try 1,200 · 5 days so far");
    EXPECT_EQ(QuitLogic::endedTryCaption(2, 9), "Try 2 · 9 days");
}

TEST(QuitHabitEdit, differencesOnly)
{
    const QuitHabitDraft opened{"Smoking", t(100), QString("health")};
    const auto boundary = QuitLogic::Boundary::since();
    EXPECT_TRUE(QuitHabitEdit::between(opened, opened, boundary).isEmpty());
    QuitHabitDraft cleared = opened;
    cleared.why.reset();
    const QuitHabitEdit clearing = QuitHabitEdit::between(opened, cleared, boundary);
    EXPECT_FALSE(clearing.isEmpty());
    ASSERT_TRUE(clearing.why);
    EXPECT_FALSE(*clearing.why);
    QuitHabitDraft renamed = opened;
    renamed.name = " Smoking ";
    renamed.since = t(50);
    const QuitHabitEdit edit = QuitHabitEdit::between(opened, renamed, boundary);
    EXPECT_EQ(edit.name, QString(" Smoking "));
    EXPECT_EQ(edit.since, (QuitLogic::BoundaryMove{boundary, t(50)}));
    EXPECT_FALSE(edit.why);
}

TEST(QuitStartOverFlow, choiceNeedsACarriedMoment)
{
    QuitStartOverFlow flow;
    flow.words = "  \n ";
    EXPECT_FALSE(flow.choice());
    flow.carried = t(5);
    flow.happenedEarlier = true;
    EXPECT_EQ(flow.choice(), (QuitStartOver{t(5), std::nullopt, true}));
    flow.words = " walk ";
    EXPECT_EQ(flow.choice()->lesson, QString("walk"));
}

} // namespace quitLogicTests
