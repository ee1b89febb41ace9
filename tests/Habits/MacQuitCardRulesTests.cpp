#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"
#include "TevMac/Habits/MacHabitsSheet.h"
#include "TevMac/Habits/MacQuitCardRules.h"
#include "support/QuitHabit.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace quitCardRulesTests {

using namespace tev;
using tev::testsupport::quitHabitFrom;
using Editor = MacQuitCardRules::Editor;

namespace {

struct QuitRules : ::testing::Test {
    ScopedLocaleOverride english {Locale("en_US")};
    ScopedTimeZoneOverride zone {TimeZone::fromIdentifier(QStringLiteral("Europe/Berlin")).value()};
    Calendar calendar = Calendar::current();
    Date now = calendar.date(2026, 3, 10, 12).value();

    Date at(int month, int day, int hour, int minute = 0, int second = 0)
    {
        DateComponents c;
        c.setValue(CalendarComponent::year, 2026);
        c.setValue(CalendarComponent::month, month);
        c.setValue(CalendarComponent::day, day);
        c.setValue(CalendarComponent::hour, hour);
        c.setValue(CalendarComponent::minute, minute);
        c.setValue(CalendarComponent::second, second);
        return calendar.date(c).value();
    }
};

} // namespace

TEST_F(QuitRules, TheStartIsBoundedByTheFloorAndNow)
{
    // The current try follows a slip on 5 March; the try before began on 1 March.
    const Habit h = quitHabitFrom(at(3, 1, 9), {{at(3, 5, 8), std::nullopt}});
    struct Case {
        const char* name;
        Date day;
        QString time;
        Date expected;
    };
    const Case cases[] = {
        {"before the previous try", at(2, 20, 0), QStringLiteral("7:00 AM"), at(3, 1, 9)},
        {"inside", at(3, 6, 0), QStringLiteral("7:45 PM"), at(3, 6, 19, 45)},
        {"later today", at(3, 10, 0), QStringLiteral("6:00 PM"), now},
    };
    for (const Case& c : cases) {
        Editor e = Editor::opening(h, std::nullopt, false, now, calendar);
        e.sinceDay = c.day;
        e.sinceTime = c.time;
        e.sinceTouched = true;
        EXPECT_EQ(e.since(now, calendar), c.expected) << c.name;
    }
    // One try: no floor.
    Editor single = Editor::opening(quitHabitFrom(at(3, 1, 9)), std::nullopt, false, now, calendar);
    EXPECT_FALSE(single.floor);
    // The clock set back: a floor after now wins over any start.
    Editor back = Editor::opening(h, std::nullopt, false, at(2, 1, 12), calendar);
    back.sinceDay = at(1, 30, 0);
    back.sinceTime = QStringLiteral("8:00 AM");
    back.sinceTouched = true;
    EXPECT_EQ(back.since(at(2, 1, 12), calendar), at(3, 1, 9));
    // An unreadable time gives no start and no draft.
    Editor bad = Editor::opening(h, std::nullopt, false, now, calendar);
    bad.sinceTime = QStringLiteral("half past");
    bad.sinceTouched = true;
    EXPECT_FALSE(bad.since(now, calendar));
    EXPECT_FALSE(bad.draft(now, calendar));
    EXPECT_FALSE(bad.committedTime(now, calendar));
}

TEST_F(QuitRules, DaylightSavingGapMovesOnAndARepeatedTimeTakesTheFirst)
{
    const Date later = at(11, 1, 12);
    Editor e = Editor::opening(std::nullopt, std::nullopt, false, later, calendar);
    e.isEarlier = true;
    e.sinceTouched = true;
    e.sinceDay = at(3, 29, 0);
    e.sinceTime = QStringLiteral("2:30 AM"); // skipped: clocks go from 2:00 to 3:00
    const Date gap = *e.since(later, calendar);
    EXPECT_EQ(calendar.startOfDay(gap), at(3, 29, 0));
    EXPECT_EQ(calendar.component(CalendarComponent::hour, gap), 3);
    e.sinceDay = at(10, 25, 0);
    e.sinceTime = QStringLiteral("2:30 AM"); // twice: first in summer time (UTC+2)
    EXPECT_EQ(*e.since(later, calendar), Date::fromSecondsSince1970(QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC).toSecsSinceEpoch()));
}

TEST_F(QuitRules, AStoredStartKeepsItsSecondsUntilTouched)
{
    const Habit h = quitHabitFrom(at(3, 2, 10, 15, 42));
    Editor e = Editor::opening(h, std::nullopt, false, now, calendar);
    EXPECT_TRUE(e.isEarlier);
    EXPECT_EQ(e.since(now, calendar), at(3, 2, 10, 15, 42));
    EXPECT_FALSE(e.hasChanges(now, calendar));
    EXPECT_EQ(e.commit(now, calendar), Editor::Commit::close);
    // Touching the time rebuilds it at whole minutes, a change even for the same minute.
    e.sinceTouched = true;
    EXPECT_EQ(e.since(now, calendar), at(3, 2, 10, 15));
    EXPECT_TRUE(e.hasChanges(now, calendar));
    // Switched to "Now": the edit moves the start to the moment of saving.
    Editor toNow = Editor::opening(h, std::nullopt, false, now, calendar);
    toNow.isEarlier = false;
    const Date saving = now.addingSeconds(90);
    ASSERT_TRUE(toNow.edit(saving, calendar));
    ASSERT_TRUE(toNow.edit(saving, calendar)->since);
    EXPECT_EQ(toNow.edit(saving, calendar)->since->to, saving);
    EXPECT_EQ(toNow.foot(true, saving, calendar).confirm, QStringLiteral("Save changes"));
}

TEST_F(QuitRules, DraftNamesReasonsAndEdits)
{
    struct Case {
        QString name;
        QString why;
        std::optional<QString> draftName;
        std::optional<QString> draftWhy;
    };
    const Case cases[] = {
        {QStringLiteral("  Late-night\nsnacks \n"), QStringLiteral("  Sleep\nbetter \n"), QStringLiteral("Late-night snacks"),
         QStringLiteral("Sleep\nbetter")},
        {QStringLiteral(" \n "), QString(), std::nullopt, std::nullopt},
        {QStringLiteral("Sugar"), QStringLiteral(" \n\t"), QStringLiteral("Sugar"), std::nullopt},
    };
    for (const Case& c : cases) {
        Editor e = Editor::opening(std::nullopt, std::nullopt, false, now, calendar);
        e.name = c.name;
        e.why = c.why;
        const std::optional<QuitHabitDraft> d = e.draft(now, calendar);
        EXPECT_EQ(d.has_value(), c.draftName.has_value()) << c.name.toStdString();
        if (d) {
            EXPECT_EQ(d->name, *c.draftName);
            EXPECT_EQ(d->why, c.draftWhy);
            EXPECT_EQ(d->since, now); // "Now" is the moment of reading
        }
        EXPECT_EQ(e.commit(now, calendar), d ? Editor::Commit::start : Editor::Commit::beep);
    }
    // Clearing a stored reason sends a cleared reason.
    Editor cleared = Editor::opening(quitHabitFrom(at(3, 1, 9), {}, QStringLiteral("Teeth")), std::nullopt, false, now, calendar);
    cleared.why = QStringLiteral("  ");
    const QuitHabitEdit edit = *cleared.edit(now, calendar);
    EXPECT_FALSE(edit.name);
    EXPECT_FALSE(edit.since);
    ASSERT_TRUE(edit.why);
    EXPECT_FALSE(*edit.why);
}

TEST_F(QuitRules, FeetOfNewUnchangedAndChangedHabits)
{
    using Foot = Editor::Foot;
    Editor fresh = Editor::opening(std::nullopt, std::nullopt, false, now, calendar);
    EXPECT_EQ(fresh.foot(false, now, calendar), (Foot {std::nullopt, "Cancel", QStringLiteral("Start"), false}));
    fresh.name = QStringLiteral("Sugar");
    EXPECT_TRUE(fresh.foot(false, now, calendar).confirmEnabled);
    EXPECT_TRUE(fresh.holdsUnsavedWords(now, calendar));

    Editor stored = Editor::opening(quitHabitFrom(at(3, 1, 9)), std::nullopt, false, now, calendar);
    EXPECT_EQ(stored.foot(true, now, calendar), (Foot {QStringLiteral("Archive habit"), "Close", std::nullopt, true}));
    EXPECT_FALSE(stored.holdsUnsavedWords(now, calendar));
    stored.name = QStringLiteral("Sweets");
    EXPECT_EQ(stored.foot(true, now, calendar),
              (Foot {std::nullopt, "Cancel changes", QStringLiteral("Save changes"), true}));
    EXPECT_EQ(stored.commit(now, calendar), Editor::Commit::save);
    EXPECT_TRUE(stored.holdsUnsavedWords(now, calendar));

    // A habit whose record this version cannot read: nothing to compare, Close only.
    Habit unreadable = quitHabitFrom(at(3, 1, 9));
    unreadable.quit.reset();
    unreadable.unreadableQuit = JSONValue::fromString(QStringLiteral("?"));
    Editor odd = Editor::opening(unreadable, std::nullopt, false, now, calendar);
    EXPECT_EQ(odd.name, QString());
    EXPECT_EQ(odd.foot(true, now, calendar), (Foot {QStringLiteral("Archive habit"), "Close", std::nullopt, false}));
}

TEST_F(QuitRules, KeptWordsReopenWhereTheyWere)
{
    // A new habit with an earlier start: reopens on "Earlier" with the kept moment.
    Editor fresh = Editor::opening(std::nullopt, std::nullopt, false, now, calendar);
    fresh.name = QStringLiteral("Sugar");
    fresh.isEarlier = true;
    fresh.sinceTouched = true;
    fresh.sinceDay = at(3, 8, 0);
    fresh.sinceTime = QStringLiteral("9:30 PM");
    const MacKeptHabitWords kept = fresh.keptWords(now, calendar);
    EXPECT_FALSE(kept.habitId);
    EXPECT_EQ(kept.since, at(3, 8, 21, 30));
    const Editor back = Editor::opening(std::nullopt, kept, false, now, calendar);
    EXPECT_TRUE(back.isEarlier);
    EXPECT_TRUE(back.sinceTouched);
    EXPECT_EQ(back.name, QStringLiteral("Sugar"));
    EXPECT_EQ(back.since(now, calendar), at(3, 8, 21, 30));
    // Without a kept start: "Now".
    fresh.isEarlier = false;
    EXPECT_FALSE(Editor::opening(std::nullopt, fresh.keptWords(now, calendar), false, now, calendar).isEarlier);

    // A stored habit: only what changed is kept; a cleared reason comes back empty.
    const Habit h = quitHabitFrom(at(3, 1, 9), {}, QStringLiteral("Teeth"));
    Editor stored = Editor::opening(h, std::nullopt, true, now, calendar);
    stored.why = QString();
    const MacKeptHabitWords storedKept = stored.keptWords(now, calendar);
    EXPECT_EQ(storedKept.habitId, h.id);
    EXPECT_FALSE(storedKept.title);
    EXPECT_EQ(storedKept.why, QString());
    EXPECT_TRUE(storedKept.returnsToCard);
    const Editor reopened = Editor::opening(h, storedKept, true, now, calendar);
    EXPECT_EQ(reopened.name, QStringLiteral("Sugar"));
    EXPECT_EQ(reopened.why, QString());
}

TEST_F(QuitRules, StartOverMomentStaysInsideTheCurrentTry)
{
    const Date tryStart = at(3, 5, 8);
    struct Case {
        const char* name;
        Date day;
        QString time;
        std::optional<Date> expected;
    };
    const Case cases[] = {
        {"before the try", at(3, 1, 0), QStringLiteral("10:00 AM"), tryStart},
        {"inside", at(3, 7, 0), QStringLiteral("10:00 AM"), at(3, 7, 10)},
        {"after now", at(3, 10, 0), QStringLiteral("11:00 PM"), now},
        {"unreadable", at(3, 7, 0), QStringLiteral("soon"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacQuitCardRules::startOverMoment(c.day, c.time, tryStart, now, calendar), c.expected) << c.name;
    // A try that starts after now: the moment is its start.
    EXPECT_EQ(MacQuitCardRules::startOverMoment(at(3, 10, 0), QStringLiteral("9:00 AM"), at(3, 11, 8), now, calendar),
              at(3, 11, 8));
}

TEST_F(QuitRules, WritingOpensWithStoredWordsAndCountsOnlyRealChanges)
{
    Habit h = quitHabitFrom(at(3, 1, 9), {{at(3, 5, 8), QStringLiteral("Walk instead")}}, QStringLiteral("Teeth"));
    const Uuid slip = h.quit->slips.front().slip()->id;
    EXPECT_EQ(MacQuitCardRules::openedWords(h, MacQuitWriting::why()), QStringLiteral("Teeth"));
    EXPECT_EQ(MacQuitCardRules::openedWords(h, MacQuitWriting::ofLesson(slip)), QStringLiteral("Walk instead"));
    EXPECT_EQ(MacQuitCardRules::openedWords(h, MacQuitWriting::ofLesson(Uuid::create())), QString());
    h.quit->whyWords = QuitWords::raw(JSONValue::fromString(QStringLiteral("?")));
    EXPECT_EQ(MacQuitCardRules::openedWords(h, MacQuitWriting::why()), QString());

    struct Case {
        QString opened, words;
        bool changed;
    };
    const Case cases[] = {
        {"Teeth", "Teeth \n", false}, {"", "   ", false}, {"Teeth", "", true}, {"", "Sleep", true}, {"Teeth", "Teeth!", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacQuitCardRules::writingChanged(c.opened, c.words), c.changed)
            << c.opened.toStdString() << "|" << c.words.toStdString();
}

TEST_F(QuitRules, SheetIdentities)
{
    const Habit h = quitHabitFrom(at(3, 1, 9));
    const MacHabitsSheet first = MacQuitHabitSheetRequest {Uuid::create(), h};
    const MacHabitsSheet second = MacQuitHabitSheetRequest {Uuid::create(), h};
    EXPECT_TRUE(macHabitsSheetId(first).startsWith(QStringLiteral("habit.")));
    EXPECT_NE(macHabitsSheetId(first), macHabitsSheetId(second));
    EXPECT_EQ(macHabitsSheetId(MacHabitsSheet {h}), QStringLiteral("old.") + h.id.uuidString());
    EXPECT_EQ(macHabitsSheetId(MacHabitsSheet {h}), macHabitsSheetId(MacHabitsSheet {h}));
    const MacHabitsSheet writing = MacQuitWritingRequest {Uuid::create(), h, MacQuitWriting::why(), std::nullopt};
    EXPECT_TRUE(macHabitsSheetId(writing).startsWith(QStringLiteral("writing.")));
    EXPECT_EQ(macHabitsSheetHabit(writing), h.id);
    EXPECT_FALSE(macHabitsSheetHabit(MacQuitHabitEditorRequest {Uuid::create(), std::nullopt, MacQuitEditFocus::name,
                                                                 std::nullopt, now}));
}

} // namespace quitCardRulesTests
