#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Day/EntryLines.h"
#include "TevMac/Day/EventTimeWording.h"
#include "TevMac/Day/MacEventChoices.h"
#include "TevMac/Day/MacEventDraft.h"
#include "TevMac/Day/MacEventTimes.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace PopupRulesTests {
using namespace tev;

Date berlin(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return Calendar::current().date(year, month, day, hour, minute, second).value();
}

class PopupRules : public ::testing::Test {
protected:
    TestClock clock { Date::fromSecondsSince1970(1797500000) };
    ScopedCurrentOverride pinned { clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US") };
    Calendar calendar = Calendar::current();

    CalendarEvent event(Date start, Date end, bool allDay = false)
    {
        CalendarEvent e;
        e.id = QStringLiteral("e");
        e.startDate = start;
        e.endDate = end;
        e.isAllDay = allDay;
        return e;
    }
    MacEventDraft timed(Date start, Date end)
    {
        MacEventDraft d;
        d.title = QStringLiteral("Lunch");
        d.start = start;
        d.end = end;
        return d;
    }
};

TEST_F(PopupRules, AllDaySpansCountWholeDays)
{
    const Date start = berlin(2027, 1, 4);
    const struct {
        double span;
        const char* text;
    } cases[] = {
        { 86399, "All day" },          { 86401, "All day" },          { 172799, "All day" },
        { 172800, "All day · 2 days" }, { 259199, "All day · 2 days" }, { 259200, "All day · 3 days" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(allDayEventText(event(start, start.addingSeconds(c.span), true)), QString::fromUtf8(c.text)) << c.span;
    // A timed event is never counted in days.
    EXPECT_EQ(allDayEventText(event(start, start.addingSeconds(400000))), QStringLiteral("All day"));
}

TEST_F(PopupRules, EventTimeOnADay)
{
    const Date day = berlin(2027, 1, 6);
    EXPECT_EQ(eventTimeText(event(berlin(2027, 1, 5, 22), berlin(2027, 1, 6, 2)), day), QStringLiteral("Until 2am"));
    EXPECT_EQ(eventTimeText(event(berlin(2027, 1, 5, 22), berlin(2027, 1, 7)), day), QStringLiteral("All day"));
    EXPECT_EQ(eventTimeText(event(berlin(2027, 1, 6, 9, 30), berlin(2027, 1, 6, 10)), day), QStringLiteral("9:30am"));
}

TEST_F(PopupRules, EventTimeRanges)
{
    EXPECT_EQ(eventTimeRangeText(event(berlin(2027, 1, 4, 9), berlin(2027, 1, 5, 9))),
              QString::fromUtf8("Mon, Jan 4 · 9am – Tue, Jan 5 · 9am"));
    EXPECT_EQ(eventTimeRangeText(event(berlin(2027, 1, 4, 22), berlin(2027, 1, 5))), QString::fromUtf8("10pm – 12am"));
    EXPECT_EQ(eventTimeRangeText(event(berlin(2027, 1, 4, 22), berlin(2027, 1, 5, 0, 0, 1))).count(u'·'), 2);
    // An end before the start stays a same-day range.
    EXPECT_EQ(eventTimeRangeText(event(berlin(2027, 1, 4, 10), berlin(2027, 1, 3, 9))), QString::fromUtf8("10am – 9am"));
}

TEST_F(PopupRules, ClockReadings)
{
    const struct {
        const char* text;
        bool twelve;
        int hour; // -1: reads as nothing
        int minute;
        bool guessed;
    } cases[] = {
        { "Noon", true, 12, 0, false },     { "  MIDDAY \n", true, 12, 0, false }, { "midnight", false, 0, 0, false },
        { "7", true, 19, 0, true },         { "9", true, 9, 0, true },            { "12", true, 12, 0, true },
        { "0", true, 0, 0, false },         { "13", true, 13, 0, false },         { "24", true, -1, 0, false },
        { "7", false, 7, 0, false },        { "7pm", true, 19, 0, false },        { "7 PM", true, 19, 0, false },
        { "7p", true, 19, 0, false },       { "7 p.m.", false, 19, 0, false },    { "12am", true, 0, 0, false },
        { "12pm", true, 12, 0, false },     { "0am", true, -1, 0, false },        { "13pm", true, -1, 0, false },
        { "930", false, 9, 30, false },     { "0930", false, 9, 30, false },      { "12345", false, -1, 0, false },
        { "9:5", false, -1, 0, false },     { "9:60", false, -1, 0, false },      { "123:00", false, -1, 0, false },
        { "9:30:00", false, -1, 0, false }, { "9:30pm", true, 21, 30, false },    { "9h30", false, 9, 30, false },
        { "9.30", false, 9, 30, false },    { "9 30", false, 9, 30, false },      { "", true, -1, 0, false },
        { "   ", true, -1, 0, false },      { "\uFF19", false, -1, 0, false },    { "nine", true, -1, 0, false },
    };
    for (const auto& c : cases) {
        const auto reading = readClockTime(QString::fromUtf8(c.text), c.twelve, QStringLiteral("AM"), QStringLiteral("PM"));
        if (c.hour < 0) {
            EXPECT_FALSE(reading) << c.text;
            continue;
        }
        ASSERT_TRUE(reading) << c.text;
        EXPECT_EQ(*reading, (ClockReading { c.hour, c.minute, c.guessed })) << c.text;
    }
    // A locale's own symbols come first; the Latin markers still read after them.
    EXPECT_EQ(readClockTime(QString::fromUtf8("7 下午"), true, QString::fromUtf8("上午"), QString::fromUtf8("下午")),
              (ClockReading { 19, 0, false }));
    EXPECT_EQ(readClockTime(QStringLiteral("7pm"), true, QString::fromUtf8("上午"), QString::fromUtf8("下午")),
              (ClockReading { 19, 0, false }));
}

TEST_F(PopupRules, PreferenceStringsReadOnlyChoicesOfTheKind)
{
    const struct {
        const char* text;
        bool allDay;
        std::optional<MacEventAlert> alert;
    } cases[] = {
        { "none", false, MacEventAlert::none() },      { "-300", false, MacEventAlert::at(-300) },
        { "-300", true, std::nullopt },                { "32400", true, MacEventAlert::at(32400) },
        { "+32400", true, MacEventAlert::at(32400) },  { "-0", false, MacEventAlert::at(0) },
        { "None", false, std::nullopt },               { " -300", false, std::nullopt },
        { "-300.0", false, std::nullopt },             { "-", false, std::nullopt },
        { "", false, std::nullopt },                   { "99999999999999999999", false, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MacEventDefaultAlert::alert(QString::fromUtf8(c.text), c.allDay), c.alert) << c.text;
    EXPECT_EQ(MacEventDefaultAlert::preferenceString(MacEventAlert::at(-299.6)), QStringLiteral("-300"));
    EXPECT_EQ(MacEventDefaultAlert::preferenceString(MacEventAlert::custom()), QStringLiteral("none"));
    EXPECT_EQ(MacEventAlert::timedTitle(-900), QStringLiteral("15 minutes before"));
    EXPECT_EQ(MacEventAlert::allDayTitle(-900), QStringLiteral("Custom"));
}

TEST_F(PopupRules, StoredDefaultsReadOnlyTheirKindsChoices)
{
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> stored = UserDefaults::atPath(dir.filePath(QStringLiteral("d.json")));
    UserDefaults& defaults = *stored;
    defaults.set(MacEventDefaultAlert::allDayKey, -600.0);
    defaults.set(MacEventDefaultAlert::timedKey, -600.0);
    EXPECT_EQ(MacEventDefaultAlert::stored(true, defaults), MacEventAlert::none());
    EXPECT_EQ(MacEventDefaultAlert::stored(false, defaults), MacEventAlert::at(-600));
    defaults.set(MacEventDefaultAlert::timedKey, QStringLiteral("-600"));
    EXPECT_EQ(MacEventDefaultAlert::stored(false, defaults), MacEventAlert::none());
    MacEventDefaultAlert::store(MacEventAlert::custom(), false, defaults);
    EXPECT_FALSE(defaults.object(MacEventDefaultAlert::timedKey).isValid());
}

TEST_F(PopupRules, AlertAcrossKindChanges)
{
    const MacEventAlert::Defaults defaults { MacEventAlert::at(-900), MacEventAlert::at(32400) };
    // A new event still on its default follows the defaults both ways.
    const MacEventAlert toAllDay = MacEventAlert::kindChangeAlert(MacEventAlert::at(-900), true, std::nullopt, defaults);
    EXPECT_EQ(toAllDay, MacEventAlert::at(32400));
    EXPECT_EQ(MacEventAlert::kindChangeAlert(toAllDay, false, MacEventAlert::at(-900), defaults), MacEventAlert::at(-900));
    // An existing event gets the kind's first offset, then what it left behind.
    const MacEventAlert existing = MacEventAlert::kindChangeAlert(MacEventAlert::at(-600), true, std::nullopt, std::nullopt);
    EXPECT_EQ(existing, MacEventAlert::at(32400));
    EXPECT_EQ(MacEventAlert::kindChangeAlert(existing, false, MacEventAlert::at(-600), std::nullopt), MacEventAlert::at(-600));
    EXPECT_EQ(MacEventAlert::kindChangeAlert(MacEventAlert::custom(), true, std::nullopt, std::nullopt), MacEventAlert::custom());
    EXPECT_EQ(MacEventAlert::kindChangeAlert(MacEventAlert::none(), true, std::nullopt, defaults), MacEventAlert::none());
    const MacEventAlert::Defaults noneTimed { MacEventAlert::none(), MacEventAlert::at(-54000) };
    EXPECT_EQ(MacEventAlert::kindChangeAlert(MacEventAlert::none(), true, std::nullopt, noneTimed), MacEventAlert::at(-54000));
    EXPECT_EQ(MacEventAlert::menu(MacEventAlert::custom(), false).back(), MacEventAlert::custom());
    EXPECT_EQ(MacEventAlert::menu(MacEventAlert::none(), true).size(), 5u);
}

TEST_F(PopupRules, TitlesAndSaveRule)
{
    MacEventDraft d = timed(berlin(2027, 1, 4, 9), berlin(2027, 1, 4, 9));
    d.title = QStringLiteral("  Team\r\nlunch ");
    EXPECT_EQ(d.normalisedTitle(), QStringLiteral("Team lunch"));
    d.title = QStringLiteral("a\n\nb");
    EXPECT_EQ(d.normalisedTitle(), QStringLiteral("a  b"));
    EXPECT_TRUE(d.isSavable(std::nullopt)); // end equal to start
    d.end = d.start.addingSeconds(-60);
    EXPECT_FALSE(d.isSavable(std::nullopt));
    MacEventDraft blank = timed(d.start, d.start.addingSeconds(60));
    blank.title = QStringLiteral(" \n ");
    EXPECT_FALSE(blank.isSavable(std::nullopt));
    EXPECT_FALSE(blank.isSavable(timed(d.start, d.start)));
    MacEventDraft untitled = blank;
    untitled.title.clear();
    EXPECT_TRUE(blank.isSavable(untitled));
}

TEST_F(PopupRules, Links)
{
    const struct {
        const char* typed;
        const char* url; // nullptr: no URL
    } cases[] = {
        { "example.com/path", "https://example.com/path" },
        { "example.com/?u=https://a.b", "https://example.com/?u=https://a.b" },
        { "HTTP://example.com", "http://example.com" },
        { "MAILTO:ann@example.com", "MAILTO:ann@example.com" },
        { "Tel:+4930123", "Tel:+4930123" },
        { "two words.com", nullptr },
        { "localhost", nullptr },
        { "   ", nullptr },
    };
    for (const auto& c : cases) {
        MacEventDraft d;
        d.link = QString::fromUtf8(c.typed);
        const auto url = d.linkURL();
        if (!c.url) {
            EXPECT_FALSE(url) << c.typed;
            continue;
        }
        ASSERT_TRUE(url) << c.typed;
        EXPECT_EQ(url->toString().toLower(), QString::fromUtf8(c.url).toLower()) << c.typed;
    }
    MacEventDraft blank;
    blank.link = QStringLiteral("   ");
    EXPECT_FALSE(blank.hasUnusableLink(std::nullopt));
    MacEventDraft word;
    word.link = QStringLiteral("notalink");
    EXPECT_TRUE(word.hasUnusableLink(std::nullopt));
    EXPECT_FALSE(word.hasUnusableLink(word)); // unchanged: nothing is written
}

TEST_F(PopupRules, ReadingRulesAndAlarms)
{
    CalendarStoreEvent e;
    e.title = QStringLiteral("Standup");
    e.start = berlin(2027, 1, 4, 9); // a Monday
    e.end = berlin(2027, 1, 4, 10);
    const struct {
        const char* rule;
        MacEventRepeat repeat;
    } rules[] = {
        { "FREQ=DAILY", MacEventRepeat::daily },
        { "FREQ=DAILY;INTERVAL=3", MacEventRepeat::custom },
        { "FREQ=WEEKLY;BYDAY=MO", MacEventRepeat::weekly },
        { "FREQ=WEEKLY;BYDAY=MO,TU", MacEventRepeat::custom },
        { "FREQ=WEEKLY;BYDAY=TU", MacEventRepeat::custom },
        { "FREQ=WEEKLY;INTERVAL=2", MacEventRepeat::biweekly },
        { "FREQ=DAILY;UNTIL=20270301T000000Z", MacEventRepeat::custom },
        { "FREQ=MONTHLY;BYMONTHDAY=4", MacEventRepeat::monthly },
        { "FREQ=MONTHLY;BYDAY=1MO", MacEventRepeat::custom },
        { "FREQ=YEARLY;BYMONTH=1", MacEventRepeat::yearly },
        { "FREQ=YEARLY;BYSETPOS=1", MacEventRepeat::custom },
    };
    for (const auto& r : rules) {
        e.recurrenceRule = QString::fromUtf8(r.rule);
        EXPECT_EQ(MacEventDraft::of(e).repeats, r.repeat) << r.rule;
    }
    e.recurrenceRule.reset();
    EXPECT_EQ(MacEventDraft::of(e).repeats, MacEventRepeat::never);

    e.alarmOffsets = { -600 };
    EXPECT_EQ(MacEventDraft::of(e).alert, MacEventAlert::at(-600));
    e.isAllDay = true;
    EXPECT_EQ(MacEventDraft::of(e).alert, MacEventAlert::custom());
    e.isAllDay = false;
    e.alarmOffsets = { -600, -300 };
    EXPECT_EQ(MacEventDraft::of(e).alert, MacEventAlert::custom());
    e.alarmOffsets = {};
    e.otherAlarmCount = 1; // an alarm at a date or a place
    EXPECT_EQ(MacEventDraft::of(e).alert, MacEventAlert::custom());
}

TEST_F(PopupRules, ApplyWritesOnlyChangedFields)
{
    CalendarStoreEvent e;
    e.title = QStringLiteral("Standup");
    e.start = berlin(2027, 1, 4, 9);
    e.end = berlin(2027, 1, 4, 10);
    e.calendarId = QStringLiteral("work");
    e.url = QStringLiteral("https://old.example");
    e.recurrenceRule = QStringLiteral("FREQ=WEEKLY;BYDAY=MO,WE");
    e.alarmOffsets = { -600, -300 };
    const std::vector<CalendarInfo> calendars { { QStringLiteral("work"), QStringLiteral("Work"), {}, {}, true },
                                                { QStringLiteral("home"), QStringLiteral("Home"), {}, {}, true } };
    const MacEventDraft original = MacEventDraft::of(e);
    MacEventDraft d = original;
    d.notes = QStringLiteral("  bring slides \n");
    EXPECT_EQ(d.changedFields(original, CalendarSpan::thisEvent), MacEventDraftRule::Fields { MacEventDraftRule::Field::notes });
    CalendarEventFields fields = CalendarEventFields::of(e);
    const CalendarEventFields before = fields;
    d.apply(fields, original, CalendarSpan::thisEvent, calendars, true);
    EXPECT_EQ(fields.notes, QStringLiteral("bring slides"));
    fields.notes = before.notes;
    EXPECT_EQ(fields.url, before.url);
    EXPECT_EQ(fields.recurrenceRule, before.recurrenceRule);
    EXPECT_EQ(fields.alarmOffsets, before.alarmOffsets);
    EXPECT_FALSE(fields.replacesAlarms);
    EXPECT_EQ(fields.calendarId, before.calendarId);

    // A new event writes every field; never and none clear; an unknown calendar is not taken.
    MacEventDraft fresh = timed(e.start, e.end);
    fresh.calendarId = QStringLiteral("gone");
    CalendarEventFields made;
    made.recurrenceRule = QStringLiteral("FREQ=DAILY");
    made.alarmOffsets = { 60 };
    fresh.apply(made, std::nullopt, CalendarSpan::thisEvent, calendars, true);
    EXPECT_EQ(made.title, QStringLiteral("Lunch"));
    EXPECT_FALSE(made.recurrenceRule);
    EXPECT_TRUE(made.alarmOffsets.empty());
    EXPECT_TRUE(made.calendarId.isEmpty());
    fresh.calendarId = QStringLiteral("home");
    fresh.repeats = MacEventRepeat::biweekly;
    fresh.alert = MacEventAlert::at(-900);
    fresh.apply(made, std::nullopt, CalendarSpan::thisEvent, calendars, true);
    EXPECT_EQ(made.calendarId, QStringLiteral("home"));
    EXPECT_EQ(made.recurrenceRule, QStringLiteral("FREQ=WEEKLY;INTERVAL=2"));
    EXPECT_EQ(made.alarmOffsets, std::vector<int> { -900 });
}

TEST_F(PopupRules, MovingAWeeklyEventReanchorsOnlyForFutureEvents)
{
    MacEventDraft original = timed(berlin(2027, 1, 4, 9), berlin(2027, 1, 4, 10));
    original.repeats = MacEventRepeat::weekly;
    const MacEventDraft moved = movingStart(original, berlin(2027, 1, 5), calendar);
    EXPECT_TRUE(moved.changedFields(original, CalendarSpan::futureEvents).contains(MacEventDraftRule::Field::repeats));
    EXPECT_FALSE(moved.changedFields(original, CalendarSpan::thisEvent).contains(MacEventDraftRule::Field::repeats));
    MacEventDraft daily = original;
    daily.repeats = MacEventRepeat::daily;
    EXPECT_FALSE(movingStart(daily, berlin(2027, 1, 5), calendar)
                     .changedFields(daily, CalendarSpan::futureEvents)
                     .contains(MacEventDraftRule::Field::repeats));
}

TEST_F(PopupRules, TypedEndTimesLandAfterTheStart)
{
    const struct {
        int startHour;
        int hour;
        bool guessed;
        Date expected;
    } cases[] = {
        { 10, 15, true, berlin(2027, 1, 4, 15) },  // a bare 3 on a 12-hour clock
        { 22, 11, true, berlin(2027, 1, 4, 23) },  // a bare 11 after 22:00
        { 23, 1, false, berlin(2027, 1, 5, 1) },   // 1am after 23:00
        { 9, 8, false, berlin(2027, 1, 5, 8) },    // 8:00 on a 24-hour clock
    };
    for (const auto& c : cases) {
        const MacEventDraft d = timed(berlin(2027, 1, 4, c.startHour), berlin(2027, 1, 4, c.startHour).addingSeconds(3600));
        EXPECT_EQ(settingEndTime(d, c.hour, 0, c.guessed, calendar).end, c.expected) << c.startHour;
    }
}

TEST_F(PopupRules, ReadingTypedTimes)
{
    using namespace MacEventTimeFieldsRule;
    const MacEventDraft d = timed(berlin(2027, 1, 4, 9), berlin(2027, 1, 4, 10));
    const Reading moved = readTimes(d, { QStringLiteral("14:00"), shownTime(d.end) }, calendar);
    ASSERT_TRUE(moved.isRead());
    EXPECT_EQ(moved.read->start, berlin(2027, 1, 4, 14));
    EXPECT_EQ(moved.read->end, berlin(2027, 1, 4, 15));
    EXPECT_EQ(readTimes(d, { QStringLiteral("soon"), QStringLiteral("later") }, calendar), Reading::failing(Field::start));
    EXPECT_EQ(readTimes(d, { shownTime(d.start), QStringLiteral("later") }, calendar), Reading::failing(Field::end));
    MacEventDraft allDay = d;
    allDay.isAllDay = true;
    EXPECT_EQ(readTimes(allDay, { QStringLiteral("x"), QStringLiteral("y") }, calendar), Reading::of(allDay));
    // Untouched texts keep the exact value, seconds included.
    const MacEventDraft odd = timed(berlin(2027, 1, 4, 9, 0, 42), berlin(2027, 1, 4, 10, 0, 7));
    EXPECT_EQ(readTimes(odd, { shownTime(odd.start), shownTime(odd.end) }, calendar), Reading::of(odd));
}

TEST_F(PopupRules, DaysMoveAndShowAcrossClockChanges)
{
    // A three-day all-day event moved forward two days keeps its length.
    MacEventDraft allDay = timed(berlin(2027, 3, 26), lastMomentOfDay(berlin(2027, 3, 28), calendar));
    allDay.isAllDay = true;
    const MacEventDraft moved = movingStart(allDay, berlin(2027, 3, 28), calendar);
    EXPECT_EQ(moved.start, berlin(2027, 3, 28));
    EXPECT_EQ(moved.end, berlin(2027, 3, 30, 23, 59, 59));
    // A timed event's end moved before its start drags the start and keeps the length,
    // across the spring-forward night (28 March 2027 in Berlin).
    const MacEventDraft evening = timed(berlin(2027, 3, 29, 9), berlin(2027, 3, 29, 11));
    const MacEventDraft back = movingEnd(evening, berlin(2027, 3, 27), calendar);
    EXPECT_EQ(back.end, berlin(2027, 3, 27, 11));
    EXPECT_EQ(back.end.secondsSince(back.start), 7200);
    // 02:30 does not exist that night; the next time does.
    EXPECT_EQ(macTimeOnDay(berlin(2027, 3, 28), 2, 30, 0, calendar), berlin(2027, 3, 28, 3, 0));
    EXPECT_EQ(lastMomentOfDay(berlin(2027, 3, 28, 12), calendar), berlin(2027, 3, 28, 23, 59, 59));

    EXPECT_EQ(shownEndDay(timed(berlin(2027, 1, 4, 22), berlin(2027, 1, 5)), calendar), berlin(2027, 1, 4));
    EXPECT_EQ(shownEndDay(timed(berlin(2027, 1, 4, 22), berlin(2027, 1, 4, 23, 30)), calendar), berlin(2027, 1, 4, 23, 30));
    const auto range = selectableDayRange(berlin(2024, 2, 29), calendar);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->first, berlin(2023, 2, 28));
    EXPECT_EQ(range->second, berlin(2027, 2, 28));
}

TEST_F(PopupRules, EntrySplitting)
{
    const struct {
        const char* text;
        QStringList entries;
    } cases[] = {
        { "• Milk\n2. Bread\n- [ ] Eggs", { "Milk", "Bread", "Eggs" } },
        { "1.5 litres\n2024. was good", { "1.5 litres", "2024. was good" } },
        { "---\n***\n___\n===\n••\n- -\n\nTea", { "Tea" } },
        { "[x]\nCoffee", { "Coffee" } },
        { "a\r\nb\r\n", { "a", "b" } },
        { "a\nb\n", { "a", "b" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitEntryLines(QString::fromUtf8(c.text)), c.entries) << c.text;

    QString field = QStringLiteral("unchanged");
    QList<QStringList> calls;
    const auto set = [&](const QString& t) { field = t; };
    const auto lines = [&](const QStringList& l) { calls.append(l); };
    entryLineChange(QStringLiteral("one\n"), set, lines);
    EXPECT_EQ(field, QStringLiteral("one "));
    entryLineChange(QStringLiteral("one\r\ntwo"), set, lines);
    EXPECT_EQ(calls, (QList<QStringList> { QStringList { "one", "two" } }));
    EXPECT_EQ(field, QStringLiteral("one "));
    field = QStringLiteral("kept");
    entryLineChange(QStringLiteral("no break"), set, lines);
    EXPECT_EQ(field, QStringLiteral("kept"));
}

} // namespace PopupRulesTests
