#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"
#include "TevMac/Goals/MacDayCountTileRule.h"
#include "TevMac/Goals/MacGoalEditorRule.h"
#include "TevMac/Goals/MacGoalSubjectRule.h"
#include "TevMac/Goals/MacGoalWords.h"
#include "TevMac/Goals/MacGoalsPane.h"
#include "TevMac/Goals/MacGoalsSheetOrder.h"
#include "TevMac/Kit/MacPageNames.h"

#include <gtest/gtest.h>

using namespace tev;

namespace {

using Face = MacDayCountTileRule::Face;

// A pinned zone and language: every day below is a day of this calendar.
struct GoalRules : ::testing::Test {
    ScopedLocaleOverride english {Locale("en_US")};
    ScopedTimeZoneOverride zone {*TimeZone::fromIdentifier(QStringLiteral("America/New_York"))};
    Calendar calendar = Calendar::current();

    Date day(int y, int m, int d, int hour = 0) const { return *calendar.date(y, m, d, hour); }
    Goal goal(GoalKind kind, Date eventDate, bool completed = false, std::optional<Date> completedAt = std::nullopt) const
    {
        Goal g;
        g.id = Uuid::create();
        g.title = QStringLiteral("Trip");
        g.kind = kind;
        g.eventDate = eventDate;
        g.createdAt = day(2026, 1, 1);
        g.isCompleted = completed;
        g.completedAt = completedAt;
        return g;
    }
};

} // namespace

TEST_F(GoalRules, TileFacesAndTheirSpokenWords)
{
    const Date today = day(2026, 3, 2);
    struct Case {
        const char* name;
        Goal item;
        Face face;
        QString spoken;
    };
    const Case cases[] = {
        {"tomorrow", goal(GoalKind::goal, day(2026, 3, 3)), Face::count(1), "1 day left"},
        {"two days", goal(GoalKind::goal, day(2026, 3, 4)), Face::count(2), "2 days left"},
        {"today", goal(GoalKind::goal, day(2026, 3, 2, 18)), Face::todayFace(), "Today"},
        {"yesterday", goal(GoalKind::countdown, day(2026, 3, 1)), Face::past(), "Past due"},
        {"done on 5 September, dated ahead", goal(GoalKind::goal, day(2026, 12, 1), true, day(2026, 9, 5, 14)),
         Face::date("SEPT", "5"), "Completed September 5, 2026"},
        {"done without a time: its own day", goal(GoalKind::goal, day(2026, 2, 20), true), Face::date("FEB", "20"),
         "Completed February 20, 2026"},
        // 8 March 2026 has 23 hours in New York: still whole days.
        {"across the clock change", goal(GoalKind::goal, day(2026, 3, 9)), Face::count(7), "7 days left"},
    };
    for (const Case& c : cases) {
        const Face face = MacDayCountTileRule::face(c.item, today, calendar);
        EXPECT_EQ(face, c.face) << c.name;
        EXPECT_EQ(MacDayCountTileRule::accessibilityValue(face, c.item), c.spoken) << c.name;
    }
    // The row speaks the kind with the tile's words.
    EXPECT_EQ(GoalWords::rowAccessibilityValue(goal(GoalKind::countdown, day(2026, 3, 2)), today, calendar),
              "Countdown, Today");
    EXPECT_EQ(GoalWords::rowAccessibilityValue(goal(GoalKind::countdown, day(2026, 3, 14)), today, calendar),
              "Countdown, 12 days left");
}

TEST_F(GoalRules, FiguresAndDateLinesByKindAndYear)
{
    const Date today = day(2026, 9, 1);
    struct Case {
        const char* name;
        Goal item;
        GoalFigure figure;
        QString words; // the count with its unit, or the word
        QString dateLine;
    };
    const Case cases[] = {
        {"goal tomorrow", goal(GoalKind::goal, day(2026, 9, 2)), GoalFigure::days(1, true), "1 day to go",
         "Wednesday, September 2"},
        {"countdown tomorrow", goal(GoalKind::countdown, day(2026, 9, 2)), GoalFigure::days(1, false), "1 day",
         "Wednesday, September 2"},
        {"goal in 12 days", goal(GoalKind::goal, day(2026, 9, 13)), GoalFigure::days(12, true), "12 days to go",
         "Sunday, September 13"},
        {"countdown in 23 days", goal(GoalKind::countdown, day(2026, 9, 24)), GoalFigure::days(23, false), "23 days",
         "Thursday, September 24"},
        {"due today", goal(GoalKind::goal, day(2026, 9, 1)), GoalFigure::of(GoalFigure::Word::today), "Today",
         "Tuesday, September 1"},
        {"past", goal(GoalKind::goal, day(2026, 8, 31)), GoalFigure::of(GoalFigure::Word::past), "Past",
         "Monday, August 31"},
        {"completed goal", goal(GoalKind::goal, day(2026, 9, 30), true, day(2026, 8, 18, 9)),
         GoalFigure::of(GoalFigure::Word::done), "Done", "Completed Tuesday, August 18"},
        {"completed countdown: past, the date alone", goal(GoalKind::countdown, day(2026, 9, 30), true, day(2026, 8, 18)),
         GoalFigure::of(GoalFigure::Word::past), "Past", "Tuesday, August 18"},
        {"completed goal without a time", goal(GoalKind::goal, day(2026, 7, 4), true), GoalFigure::of(GoalFigure::Word::done),
         "Done", "Completed Saturday, July 4"},
        {"completed in an earlier year", goal(GoalKind::goal, day(2025, 7, 4), true, day(2025, 7, 3)),
         GoalFigure::of(GoalFigure::Word::done), "Done", "Completed Thursday, July 3, 2025"},
        {"next year", goal(GoalKind::countdown, day(2027, 1, 2)), GoalFigure::days(123, false), "123 days",
         "Saturday, January 2, 2027"},
    };
    for (const Case& c : cases) {
        const GoalFigure figure = GoalWords::figure(c.item, today, calendar);
        EXPECT_EQ(figure, c.figure) << c.name;
        const QString words = figure.count ? QString::number(*figure.count) + ' '
                                                 + GoalWords::figureUnit(*figure.count, figure.isGoal)
                                           : GoalWords::figureWord(figure.word);
        EXPECT_EQ(words, c.words) << c.name;
        EXPECT_EQ(GoalWords::dateLine(c.item, today, calendar), c.dateLine) << c.name;
    }
}

TEST_F(GoalRules, KindWordsAndTheNewItemTooltip)
{
    EXPECT_EQ(GoalKindWords::editItemLabel(GoalKind::countdown), "Edit countdown");
    EXPECT_EQ(GoalKindWords::completionDatePrompt(GoalKind::countdown), "When did it happen?");
    EXPECT_EQ(GoalKindWords::newItemTooltip(GoalKind::goal, true), "New goal (Ctrl+N)");
    EXPECT_EQ(GoalKindWords::newItemTooltip(GoalKind::countdown, false), "New countdown");
    EXPECT_EQ(GoalKindWords::completionActTitle(GoalKind::countdown, true), "Uncomplete countdown");
}

TEST(GoalSubjectRule, WhatStandsBesideTheListAndEscape)
{
    const Uuid a = Uuid::create(), b = Uuid::create(), c = Uuid::create(), gone = Uuid::create();
    const std::vector<Uuid> rows {a, b, c};
    using Shown = MacGoalSubjectRule::Shown;
    MacGoalSelection none;
    EXPECT_EQ(MacGoalSubjectRule::shown(none, rows), Shown::item(a)) << "nothing selected: the first row";
    EXPECT_EQ(MacGoalSubjectRule::shown(none, {}), Shown::nothing());
    EXPECT_EQ(MacGoalSubjectRule::shown(MacGoalSelection::only(gone), rows), Shown::item(a)) << "a deleted selection";
    MacGoalSelection three;
    three.apply(MacRowClick::plain, c, rows);
    three.apply(MacRowClick::toggle, a, rows);
    three.apply(MacRowClick::toggle, b, rows);
    EXPECT_EQ(MacGoalSubjectRule::shown(three, rows), Shown::set({a, b, c})) << "in list order, not clicking order";
    EXPECT_EQ(MacGoalSubjectRule::shown(MacGoalSelection::only(b), rows), Shown::item(b));

    EXPECT_FALSE(MacGoalSubjectRule::selectionAfterEscape(none, true)) << "nothing to take";
    EXPECT_EQ(MacGoalSubjectRule::selectionAfterEscape(three, false), MacGoalSelection {}) << "no page: clears";
    EXPECT_FALSE(MacGoalSubjectRule::selectionAfterEscape(MacGoalSelection::only(b), true)) << "one: not taken";
    EXPECT_EQ(MacGoalSubjectRule::selectionAfterEscape(three, true), MacGoalSelection::only(b)) << "the lead alone";
    MacGoalSelection leadless = three;
    leadless.lead.reset();
    EXPECT_FALSE(MacGoalSubjectRule::selectionAfterEscape(leadless, true));
}

TEST(SetPageNames, SixAreListedSevenTakeAMoreLine)
{
    const QStringList six {"a", "b", "c", "d", "e", "f"};
    EXPECT_EQ(setPageNames(six), (MacPageNames {six, 0}));
    EXPECT_EQ(setPageNames(six + QStringList {"g"}), (MacPageNames {six, 1}));
    EXPECT_EQ(setPageNames({}), (MacPageNames {{}, 0}));
}

TEST_F(GoalRules, EditorTitlesAreCleanedAndComparedAsText)
{
    struct Case {
        QString typed;
        QString stored;
        QString cleaned;
        bool changed;
    };
    const Case cases[] = {
        {"Trip\r\nto Oslo", "Trip to Oslo", "Trip to Oslo", false},
        {"Trip\u2028to\u2029Oslo", "Trip to Oslo", "Trip to Oslo", false},
        {"Trip\n\nto", "Trip to", "Trip  to", true}, // two breaks leave two spaces
        {"Trip  ", "Trip", "Trip", false},
        {"  Caf\u00e9 ", "Cafe\u0301", "Caf\u00e9", false}, // composed and decomposed é
        {"Trips", "Trip", "Trips", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MacGoalEditorRule::cleanTitle(c.typed), c.cleaned) << c.typed.toStdString();
        const MacGoalEditorRule::Stored stored {c.stored, day(2026, 5, 1), false};
        EXPECT_EQ(MacGoalEditorRule::titleChanged(c.typed, stored), c.changed) << c.typed.toStdString();
    }
    EXPECT_FALSE(MacGoalEditorRule::titleChanged("anything", std::nullopt)) << "a new item never counts as changed";
}

TEST_F(GoalRules, EditorFootByState)
{
    using S = MacGoalEditorRule::State;
    using Foot = MacGoalEditorRule::Foot;
    struct Case {
        const char* name;
        GoalKind kind;
        bool isNew, changed, completed;
        QString title;
        Foot foot;
    };
    const Case cases[] = {
        {"new goal", GoalKind::goal, true, false, false, "Run", {S::fresh, std::nullopt, "Cancel", "Create goal", true, true}},
        {"new countdown, blank", GoalKind::countdown, true, false, false, "   ",
         {S::fresh, std::nullopt, "Cancel", "Create countdown", false, true}},
        {"changed", GoalKind::goal, false, true, false, "Run",
         {S::changed, std::nullopt, "Cancel changes", "Save changes", true, true}},
        {"changed to blank", GoalKind::goal, false, true, false, " ",
         {S::changed, std::nullopt, "Cancel changes", "Save changes", false, true}},
        {"open goal", GoalKind::goal, false, false, false, "Run",
         {S::unchanged, QString("Delete goal"), "Close", "Complete goal", true, false}},
        {"completed countdown", GoalKind::countdown, false, false, true, "Run",
         {S::unchanged, QString("Delete countdown"), "Close", "Uncomplete countdown", true, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacGoalEditorRule::foot(c.kind, c.isNew, c.changed, c.completed, c.title), c.foot) << c.name;

    using Submit = MacGoalEditorRule::Submit;
    EXPECT_EQ(MacGoalEditorRule::submit(true, false, "Run"), Submit::create);
    EXPECT_EQ(MacGoalEditorRule::submit(true, false, "  "), Submit::nothing);
    EXPECT_EQ(MacGoalEditorRule::submit(false, true, "Run"), Submit::save);
    EXPECT_EQ(MacGoalEditorRule::submit(false, false, "Run"), Submit::nothing) << "Return never completes";
}

TEST_F(GoalRules, EditorSelectableDaysOpenDayAndKeptWords)
{
    const Date today = day(2026, 3, 10);
    using Days = MacGoalEditorRule::SelectableDays;
    EXPECT_EQ(MacGoalEditorRule::selectableDays(std::nullopt, today, calendar), (Days {today, std::nullopt}));
    const MacGoalEditorRule::Stored pastDue {"Run", day(2026, 2, 28), false};
    EXPECT_EQ(MacGoalEditorRule::selectableDays(pastDue, today, calendar), (Days {day(2026, 2, 28), std::nullopt}));
    const MacGoalEditorRule::Stored ahead {"Run", day(2026, 4, 1), false};
    EXPECT_EQ(MacGoalEditorRule::selectableDays(ahead, today, calendar), (Days {today, std::nullopt}));
    const MacGoalEditorRule::Stored done {"Run", day(2026, 3, 1), true};
    EXPECT_EQ(MacGoalEditorRule::selectableDays(done, today, calendar), (Days {std::nullopt, today}));

    // Tuesday 02:00 with the boundary at 5: Monday is the open day, the new item's day and
    // its first selectable day.
    const MacGoalEditorRule::Opening opening =
        MacGoalEditorRule::opening(std::nullopt, std::nullopt, day(2026, 3, 10, 2), 5, calendar);
    EXPECT_EQ(opening.today, day(2026, 3, 9));
    EXPECT_EQ(opening.day, day(2026, 3, 9));
    EXPECT_EQ(opening.title, "");
    EXPECT_EQ(opening.visibleMonth, day(2026, 3, 1));
    EXPECT_EQ(MacGoalEditorRule::openDay(day(2026, 3, 10, 5), 5, calendar), day(2026, 3, 10));

    // Kept words come first at opening.
    Goal stored = goal(GoalKind::goal, day(2026, 6, 1));
    MacKeptGoalWords kept {GoalKind::goal, stored.id, QString("Run far"), std::nullopt};
    const MacGoalEditorRule::Opening restored =
        MacGoalEditorRule::opening(stored, kept, day(2026, 3, 10, 12), 5, calendar);
    EXPECT_EQ(restored.title, "Run far");
    EXPECT_EQ(restored.day, day(2026, 6, 1));

    // What the lock keeps: an existing item's changed parts only; a new item's both.
    EXPECT_EQ(MacGoalEditorRule::keptWords(GoalKind::goal, stored.id, false, "Run far", true, day(2026, 6, 1), false),
              (MacKeptGoalWords {GoalKind::goal, stored.id, QString("Run far"), std::nullopt}));
    EXPECT_EQ(MacGoalEditorRule::keptWords(GoalKind::countdown, std::nullopt, true, "Gig", false, day(2026, 6, 2), false),
              (MacKeptGoalWords {GoalKind::countdown, std::nullopt, QString("Gig"), day(2026, 6, 2)}));

    // A new item left open across the boundary moves to the new open day; a later day stays.
    EXPECT_EQ(MacGoalEditorRule::dayAfterOpenDayChange(true, day(2026, 3, 9), day(2026, 3, 10), calendar), day(2026, 3, 10));
    EXPECT_EQ(MacGoalEditorRule::dayAfterOpenDayChange(true, day(2026, 3, 20), day(2026, 3, 10), calendar), day(2026, 3, 20));
    EXPECT_EQ(MacGoalEditorRule::dayAfterOpenDayChange(false, day(2026, 3, 1), day(2026, 3, 10), calendar), day(2026, 3, 1));
}

TEST_F(GoalRules, AStoredChangeIsMergedIntoTheEditor)
{
    using Stored = MacGoalEditorRule::Stored;
    using Words = MacGoalEditorRule::Words;
    const Stored before {"Trip", day(2026, 5, 1), false};
    // Renamed elsewhere: an untouched title follows, an edited one stays.
    const Stored renamed {"Trip to Oslo", day(2026, 5, 1), false};
    EXPECT_EQ(MacGoalEditorRule::merged({"Trip", day(2026, 5, 1)}, before, renamed, calendar),
              (Words {"Trip to Oslo", day(2026, 5, 1)}));
    EXPECT_EQ(MacGoalEditorRule::merged({"Trip!", day(2026, 5, 1)}, before, renamed, calendar),
              (Words {"Trip!", day(2026, 5, 1)}));
    // Moved elsewhere: an untouched day follows, a picked one stays.
    const Stored moved {"Trip", day(2026, 5, 9), false};
    EXPECT_EQ(MacGoalEditorRule::merged({"Trip", day(2026, 5, 1)}, before, moved, calendar).day, day(2026, 5, 9));
    EXPECT_EQ(MacGoalEditorRule::merged({"Trip", day(2026, 5, 3)}, before, moved, calendar).day, day(2026, 5, 3));
    // Completed elsewhere: the day now means the completion day, whatever was picked.
    const Stored completed {"Trip", day(2026, 4, 20), true};
    EXPECT_EQ(MacGoalEditorRule::merged({"Trip", day(2026, 5, 3)}, before, completed, calendar).day, day(2026, 4, 20));
}

TEST_F(GoalRules, CardFiguresAndTheWaitedBar)
{
    const Date today = day(2026, 3, 10);
    // Created ten days before its day, four days ago: 40 % waited.
    Goal concert = goal(GoalKind::countdown, day(2026, 3, 16), false);
    concert.createdAt = day(2026, 3, 6);
    EXPECT_DOUBLE_EQ(*concert.cardFigure(today, calendar).progress, 0.4);
    concert.eventDate = today;
    EXPECT_DOUBLE_EQ(*concert.cardFigure(today, calendar).progress, 1.0) << "on its day: full";
    concert.eventDate = day(2026, 3, 20);
    concert.createdAt = day(2026, 3, 20);
    EXPECT_DOUBLE_EQ(*concert.cardFigure(today, calendar).progress, 0.0) << "made on its day: empty until then";
    EXPECT_FALSE(goal(GoalKind::goal, day(2026, 3, 16)).cardFigure(today, calendar).progress) << "a goal has no bar";
}

TEST_F(GoalRules, RowOrdersAndOrderEquality)
{
    Goal a = goal(GoalKind::goal, day(2026, 5, 3));
    Goal b = goal(GoalKind::goal, day(2026, 5, 1));
    Goal c = goal(GoalKind::goal, day(2026, 5, 1));
    Goal countdown = goal(GoalKind::countdown, day(2026, 4, 1));
    Goal doneA = goal(GoalKind::goal, day(2026, 6, 1), true, day(2026, 6, 2));
    Goal doneB = goal(GoalKind::goal, day(2026, 6, 4), true);
    Goal doneC = goal(GoalKind::goal, day(2026, 6, 1), true, day(2026, 6, 5));
    const auto ids = [](const std::vector<Goal>& goals) {
        std::vector<Uuid> out;
        for (const Goal& g : goals)
            out.push_back(g.id);
        return out;
    };
    const std::vector<Goal> all {a, doneA, b, countdown, doneB, c, doneC};
    EXPECT_EQ(ids(MacGoalsRowRule::activeRows(all, GoalKind::goal, {})), (std::vector<Uuid> {b.id, c.id, a.id}));
    EXPECT_EQ(ids(MacGoalsRowRule::historyRows(all, GoalKind::goal, {})),
              (std::vector<Uuid> {doneC.id, doneB.id, doneA.id}));
    // A lingering completed goal stays in the active list and not in History.
    EXPECT_EQ(ids(MacGoalsRowRule::activeRows(all, GoalKind::goal, {doneB.id})),
              (std::vector<Uuid> {b.id, c.id, a.id, doneB.id}));
    EXPECT_EQ(ids(MacGoalsRowRule::historyRows(all, GoalKind::goal, {doneB.id})), (std::vector<Uuid> {doneC.id, doneA.id}));
    EXPECT_EQ(ids(MacGoalsRowRule::activeRows(all, GoalKind::countdown, {doneB.id})), (std::vector<Uuid> {countdown.id}));
    // Equal completion instants keep their input order.
    Goal sameA = goal(GoalKind::goal, day(2026, 1, 1), true, day(2026, 6, 5));
    Goal sameB = goal(GoalKind::goal, day(2026, 1, 2), true, day(2026, 6, 5));
    EXPECT_EQ(ids(MacGoalsRowRule::historyRows({sameA, sameB}, GoalKind::goal, {})), (std::vector<Uuid> {sameA.id, sameB.id}));

    using O = MacGoalsSheetOrder;
    const Uuid id = Uuid::create();
    const O first {Uuid::create(), GoalKind::goal, O::Toggle {id, false}};
    O second = first;
    EXPECT_EQ(first, second);
    second.id = Uuid::create();
    EXPECT_NE(first, second) << "orders differing only in id";
    EXPECT_NE((O::Act {O::Save {id, std::nullopt, std::nullopt}}), (O::Act {O::Save {id, QString(), std::nullopt}}))
        << "an absent title is not an empty one";
    EXPECT_NE((O::Act {O::Toggle {id, false}}), (O::Act {O::Toggle {id, true}}));
    EXPECT_EQ((O::Act {O::QuietNotice {}}), (O::Act {O::QuietNotice {}}));
    EXPECT_NE((O::Act {O::QuietNotice {}}), (O::Act {O::ToggleSelection {}}));
    EXPECT_EQ(O::goalId(O::CompleteOn {id, day(2026, 1, 1)}), id);
    EXPECT_FALSE(O::goalId(O::ConfirmDeleteSelection {}));
}

TEST(GoalsOrderHandOver, TakesOneKindInQueueOrderAndLeavesTheOther)
{
    using O = MacGoalsSheetOrder;
    const Uuid id = Uuid::create();
    std::vector<O> queue {
        {Uuid::create(), GoalKind::goal, O::Toggle {id, false}},
        {Uuid::create(), GoalKind::countdown, O::QuietNotice {}},
        {Uuid::create(), GoalKind::goal, O::Toggle {id, false}}, // the same act twice stays twice
        {Uuid::create(), GoalKind::countdown, O::ConfirmDeleteSelection {}},
    };
    const std::vector<O> original = queue;
    const std::vector<O> taken = MacGoalsPane::takeOrders(queue, GoalKind::goal);
    EXPECT_EQ(taken, (std::vector<O> {original[0], original[2]}));
    EXPECT_EQ(queue, (std::vector<O> {original[1], original[3]}));
    EXPECT_TRUE(MacGoalsPane::takeOrders(queue, GoalKind::goal).empty());
    EXPECT_EQ(MacGoalsPane::takeOrders(queue, GoalKind::countdown).size(), 2u);
    EXPECT_TRUE(queue.empty());
}

TEST(GoalWordsInGerman, DateLinesFollowTheLocale)
{
    ScopedLocaleOverride german {Locale("de_DE")};
    ScopedTimeZoneOverride zone {*TimeZone::fromIdentifier(QStringLiteral("Europe/Berlin"))};
    const Calendar calendar = Calendar::current();
    Goal g;
    g.kind = GoalKind::countdown;
    g.eventDate = *calendar.date(2026, 9, 2);
    EXPECT_EQ(GoalWords::dateLine(g, *calendar.date(2026, 9, 1), calendar), "Mittwoch, 2. September");
    g.eventDate = *calendar.date(2027, 1, 2);
    EXPECT_EQ(GoalWords::dateLine(g, *calendar.date(2026, 9, 1), calendar), "Samstag, 2. Januar 2027");
}
