#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Calendar/MacWeekDay.h"
#include "TevMac/Calendar/MacWeekRangeText.h"
#include "TevMac/Day/DayPageTitle.h"
#include "TevMac/Models/CalendarGridDays.h"

#include <gtest/gtest.h>

namespace WeekDayTests {
using namespace tev;

class WeekValues : public ::testing::Test {
protected:
    TestClock clock;
    ScopedCurrentOverride pinned{clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US")};

    void SetUp() override { clock.set(at(2025, 3, 5, 10)); }
    void TearDown() override { setMacDayTitleHooks({}); }

    static Date at(int y, int m, int d, int hour = 0, int minute = 0)
    {
        return *Calendar::current().date(y, m, d, hour, minute);
    }
    static DayItem todo(const QString& title, bool done = false)
    {
        Todo t;
        t.id = Uuid::create();
        t.title = title;
        t.isCompleted = done;
        return DayItem::todo(t);
    }
    static DayItem event(const QString& id, Date start, bool allDay = false)
    {
        CalendarEvent e;
        e.id = id;
        e.title = id;
        e.startDate = start;
        e.endDate = start.addingSeconds(3600);
        e.isAllDay = allDay;
        return DayItem::event(e);
    }
    static QStringList titles(const std::vector<DayItem>& items)
    {
        QStringList out;
        for (const DayItem& item : items)
            out.append(item.isTodo() ? item.asTodo()->title : item.asEvent()->event.title);
        return out;
    }
};

TEST_F(WeekValues, DayModelSplitsNumbersAndDropsAllDayEvents)
{
    const Date day = at(2025, 3, 5);
    const DayItem e1 = event(QStringLiteral("E1"), at(2025, 3, 5, 8));
    const DayItem e2 = event(QStringLiteral("E2"), at(2025, 3, 5, 9));
    const DayItem e3 = event(QStringLiteral("E3"), at(2025, 3, 5, 11));
    const DayItem a = todo(QStringLiteral("A"), true);
    const DayItem b = todo(QStringLiteral("B"));
    const DayItem holiday = event(QStringLiteral("Holiday"), day, true);
    const std::vector<DayItem> ordered{e1, e2, e3, a, b, holiday};
    const QSet<QString> done{a.id()};

    struct Case {
        bool separated;
        QStringList pinned, plan;
        QHash<QString, int> numbers;
    };
    const Case cases[] = {
        {true, {"E1", "E2", "E3"}, {"A", "B"}, {{a.id(), 1}, {b.id(), 2}}},
        {false, {}, {"E1", "E2", "E3", "A", "B"}, {{e1.id(), 1}, {e2.id(), 2}, {e3.id(), 3}, {a.id(), 4}, {b.id(), 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.separated);
        const MacWeekDay week = MacWeekDay::make(day, {holiday.asEvent()->event}, ordered, done, c.separated);
        EXPECT_EQ(titles(week.pinned), c.pinned);
        EXPECT_EQ(titles(week.plan), c.plan);
        EXPECT_TRUE(week.record.empty());
        EXPECT_EQ(week.numbers, c.numbers) << "a done to-do keeps its place and number; pinned rows have none";
        EXPECT_EQ(titles(week.items), c.pinned + c.plan);
        EXPECT_EQ(week.allDay.size(), 1u);
        EXPECT_EQ(week.completed, done);
    }

    const MacWeekDay empty = MacWeekDay::make(day, {}, {}, {}, true);
    EXPECT_TRUE(empty.items.empty() && empty.plan.empty() && empty.pinned.empty() && empty.numbers.isEmpty()
                && empty.completed.isEmpty() && empty.allDay.empty());
}

TEST_F(WeekValues, EventKeysCarryTheStartSecondDetachmentAndOrdinal)
{
    CalendarEvent e;
    e.id = QStringLiteral("ABC");
    e.startDate = Date::fromSecondsSince1970(1700000000.4);
    e.isDetached = true;
    EXPECT_EQ(DayItem::event(e, 0).id(), QStringLiteral("event-ABC@1700000000-d"));
    EXPECT_EQ(DayItem::event(e, 2).id(), QStringLiteral("event-ABC@1700000000-d#2"));
}

TEST_F(WeekValues, WeekRowsCutTheDays)
{
    std::vector<Date> days;
    for (int d = 0; d < 7; ++d)
        days.push_back(at(2025, 3, 2 + d));
    struct Case {
        int perRow;
        std::vector<size_t> sizes;
    };
    for (const Case& c : {Case{3, {3, 3, 1}}, Case{7, {7}}, Case{4, {4, 3}}, Case{0, {7}}, Case{-1, {7}}}) {
        std::vector<size_t> sizes;
        for (const auto& row : weekRows(days, c.perRow))
            sizes.push_back(row.size());
        EXPECT_EQ(sizes, c.sizes) << c.perRow;
    }
    EXPECT_EQ(weekRows({}, 0).size(), 1u);
    EXPECT_TRUE(weekRows({}, 3).empty());
}

TEST_F(WeekValues, WeekDaysFromEitherFirstWeekday)
{
    const Calendar calendar = Calendar::current();
    struct Case {
        Date date;
        int firstWeekday;
        Date first;
    };
    const Case cases[] = {
        {at(2025, 3, 5, 15), 1, at(2025, 3, 2)}, // Wednesday → the Sunday before
        {at(2025, 3, 5, 15), 2, at(2025, 3, 3)}, // → the Monday before
        {at(2025, 3, 9, 23), 2, at(2025, 3, 3)}, // a Sunday ends its Monday week
        {at(2025, 3, 10), 2, at(2025, 3, 10)},   // a Monday begins it
        {at(2025, 3, 31), 1, at(2025, 3, 30)},   // the week of the change to summer time
        {at(2025, 1, 1), 1, at(2024, 12, 29)},   // across New Year
    };
    for (const Case& c : cases) {
        const std::vector<Date> days = weekDays(c.date, c.firstWeekday, calendar);
        ASSERT_EQ(days.size(), 7u);
        EXPECT_EQ(days.front(), c.first);
        for (size_t i = 0; i < days.size(); ++i) {
            EXPECT_EQ(calendar.startOfDay(days[i]), days[i]);
            if (i > 0)
                EXPECT_EQ(calendar.numberOfDaysBetween(days[i - 1], days[i]), 1);
        }
    }
}

TEST_F(WeekValues, WeekTitlesByDistance)
{
    const Date start = at(2025, 3, 16);
    struct Case {
        int days;
        QString title;
    };
    for (const Case& c : {Case{0, "This week"}, Case{7, "Next week"}, Case{-7, "Last week"}, Case{14, "Week of March 16"},
                          Case{-14, "Week of March 16"}})
        EXPECT_EQ(weekTitle(weekTitleKind(c.days), start), c.title) << c.days;
    EXPECT_EQ(weekTitle(MacWeekTitleKind::weekOf, at(2025, 12, 28)), QStringLiteral("Week of December 28"))
        << "no year across New Year";
}

TEST_F(WeekValues, DayTitlesAreReservedPerYearZoneAndBirthday)
{
    Calendar calendar = Calendar::current();
    const QStringList plain = macDayTitle(at(2025, 3, 5), calendar);
    ASSERT_EQ(plain.size(), 15);
    EXPECT_EQ(plain.mid(0, 3), (QStringList{"This week", "Next week", "Last week"}));
    EXPECT_EQ(plain.at(3), QStringLiteral("January 2025"));
    EXPECT_EQ(plain.at(14), QStringLiteral("December 2025"));

    int birthdayReads = 0;
    setMacDayTitleHooks({[&]() -> std::optional<Date> {
                             ++birthdayReads;
                             return at(1990, 3, 5, 12);
                         },
                         [] { return std::optional<QString>(QStringLiteral("In a week")); }});
    const QStringList birthday = macDayTitle(at(2025, 3, 5), calendar);
    EXPECT_EQ(birthday.size(), 17);
    EXPECT_EQ(birthday.at(15), QStringLiteral("In a week"));
    EXPECT_EQ(birthday.last(), QStringLiteral("Happy birthday!"));
    EXPECT_EQ(macDayTitle(at(2025, 3, 6), calendar).size(), 16) << "another day: no greeting";
    EXPECT_EQ(macDayTitle(at(2026, 3, 5), calendar).at(3), QStringLiteral("January 2026"));
    calendar.setTimeZone(*TimeZone::fromIdentifier(QStringLiteral("America/New_York")));
    EXPECT_EQ(macDayTitle(at(2025, 3, 5, 12), calendar).size(), 17);
    EXPECT_GT(birthdayReads, 0);
}

TEST_F(WeekValues, RangeTextTemplates)
{
    const Calendar calendar = Calendar::current();
    const Locale english(QStringLiteral("en_US"));
    struct Case {
        Date start, end, reference;
        QString text;
    };
    const QString dash = QString::fromUtf8("\u2009–\u2009");
    const Case cases[] = {
        {at(2025, 3, 9), at(2025, 3, 15), at(2025, 3, 5), QStringLiteral("March 9") + dash + "15"},
        {at(2025, 3, 30), at(2025, 4, 5), at(2025, 3, 5), QStringLiteral("Mar 30") + dash + "Apr 5"},
        {at(2025, 12, 28), at(2026, 1, 3), at(2025, 12, 30), QStringLiteral("Dec 28, 2025") + dash + "Jan 3, 2026"},
        {at(2024, 3, 10), at(2024, 3, 16), at(2025, 3, 5), QStringLiteral("March 10") + dash + "16, 2024"},
        // 1 January at 02:00 with a late checkout at 5: the open day is still 31 December.
        {at(2025, 12, 21), at(2025, 12, 27), at(2025, 12, 31), QStringLiteral("December 21") + dash + "27"},
        {at(2026, 1, 4), at(2026, 1, 10), at(2025, 12, 31), QStringLiteral("January 4") + dash + "10, 2026"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(weekRangeText(c.start, c.end, c.reference, calendar, english), c.text);
}

TEST_F(WeekValues, LetterTest)
{
    struct Case {
        QString text;
        bool letter;
    };
    for (const Case& c : {Case{"3/9 – 3/15", false}, Case{"2025-03-09", false}, Case{"9.–15. März", true},
                          Case{QString::fromUtf8("3月9日～15日"), true}, Case{QString::fromUtf8("٩–١٥"), false},
                          Case{QString::fromUtf8("e\u0301"), true}, Case{"", false}})
        EXPECT_EQ(containsLetter(c.text), c.letter) << c.text.toStdString();
}

} // namespace WeekDayTests
