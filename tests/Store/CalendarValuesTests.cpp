#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Store/CalendarEventValues.h"
#include "TevMac/Store/OpenDay.h"
#include "TevMac/Store/LateCheckoutHour.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace tev::calendar_values_tests {

Date valuesUtc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return Date::fromQDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC));
}

class CalendarValues : public ::testing::Test {
protected:
    TestClock clock;
    ScopedCurrentOverride pinned{clock, QStringLiteral("UTC"), QStringLiteral("en_US")};
};

TEST_F(CalendarValues, AllDayDuplicateKeysEvenOutTitles)
{
    const Date day = valuesUtc(2026, 12, 25, 0);
    const Date later = valuesUtc(2026, 12, 25, 15);
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Christmas Day (Observed)", "christmas day", true},
        {"Boxing Day (Substitute Day)", "boxing day", true},
        {"New Year\u2019s Day", "New Year's Day", true},
        {"Day\u2013Off", "Day-Off", true},
        {"  \u201CQuoted\u201D  ", "\"quoted\"", true},
        {"Labour Day (UK)", "labour day", false},
        {"(observed)", "", false},
        {"Holiday ( in lieu )", "holiday", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(allDayDuplicateKey(QString::fromUtf8(c.a), day) == allDayDuplicateKey(QString::fromUtf8(c.b), later),
                  c.same)
            << c.a << " / " << c.b;
    EXPECT_EQ(allDayDuplicateKey(QStringLiteral("(observed)"), day).section('|', 0, 0), "(observed)");
    EXPECT_EQ(allDayDuplicateKey(QStringLiteral("X"), day).section('|', 1), QString::number(day.wholeSecondsSince1970()));
    EXPECT_NE(allDayDuplicateKey(QStringLiteral("X"), day), allDayDuplicateKey(QStringLiteral("X"), day.addingSeconds(86400)));
}

CalendarEventSnapshot snap(const char* id, const char* title, bool allDay, Date start)
{
    return CalendarEventSnapshot{id, QString::fromUtf8(title), start, start.addingSeconds(86400), allDay, false, {}};
}

std::vector<QString> snapIds(const std::vector<CalendarEventSnapshot>& events)
{
    std::vector<QString> out;
    for (const auto& e : events)
        out.push_back(e.identifier);
    return out;
}

TEST_F(CalendarValues, FoldingKeepsTheShortestTitleWhereTheFirstStood)
{
    const Date d = valuesUtc(2026, 12, 25);
    EXPECT_TRUE(removingDuplicateAllDayEvents(std::vector<CalendarEventSnapshot>{}).empty());
    const std::vector<CalendarEventSnapshot> events = {
        snap("a", " Xmas  ", true, d),   snap("t", "Xmas", false, d),     snap("b", "xmas", true, d),
        snap("c", "XMAS", true, d),       snap("o", "Other", true, d),     snap("n", "Xmas", true, d.addingSeconds(86400)),
    };
    // " Xmas  " (7) is replaced in place by "xmas" (4); "XMAS" (4) ties and is dropped.
    const auto folded = removingDuplicateAllDayEvents(events);
    EXPECT_EQ(snapIds(folded), (std::vector<QString>{"b", "t", "o", "n"}));
}

TEST_F(CalendarValues, ResolverPicksExactStartsThenTheOnlyOneOfTheDay)
{
    const Calendar calendar = Calendar::current();
    const Date nine = valuesUtc(2026, 12, 14, 9), eleven = valuesUtc(2026, 12, 14, 11);
    using C = EventOccurrenceResolver::Candidate;
    const std::vector<C> candidates = {{"other", nine, false}, {"s", nine, false}, {"s", nine, true}, {"s", eleven, false}};
    EXPECT_EQ(EventOccurrenceResolver::pick({"s", nine, true}, candidates, calendar), 2u);
    EXPECT_EQ(EventOccurrenceResolver::pick({"s", nine, false}, candidates, calendar), 1u);
    // No exact start: several of the day are ambiguous, one is taken.
    EXPECT_EQ(EventOccurrenceResolver::pick({"s", nine.addingSeconds(1), false}, candidates, calendar), std::nullopt);
    EXPECT_EQ(EventOccurrenceResolver::pick({"other", nine.addingSeconds(60), false}, candidates, calendar), 0u);
    EXPECT_EQ(EventOccurrenceResolver::pick({"other", nine.addingSeconds(86400), false}, candidates, calendar),
              std::nullopt);
    EXPECT_NE(EventOccurrenceRef({"s", nine, true}), EventOccurrenceRef({"s", nine, false}));
}

CalendarEvent textEvent(Date start, double seconds, bool allDay)
{
    CalendarEvent e;
    e.id = QStringLiteral("e");
    e.title = QStringLiteral("Dentist");
    e.startDate = start;
    e.endDate = start.addingSeconds(seconds);
    e.isAllDay = allDay;
    return e;
}

TEST_F(CalendarValues, TimeTextsOfRowsAndConfirmations)
{
    const Date midnight = valuesUtc(2026, 12, 14);
    const struct {
        double span;
        const char* label;
    } spans[] = {{86399, "All Day"}, {86400, "All Day"}, {86401, "All Day"}, {100000, "All Day"},
                 {172800, "All Day · 2 days"}, {259199, "All Day · 2 days"}, {259200, "All Day · 3 days"}};
    for (const auto& s : spans)
        EXPECT_EQ(textEvent(midnight, s.span, true).timeLabel(), QString::fromUtf8(s.label)) << s.span;

    const CalendarEvent morning = textEvent(valuesUtc(2026, 12, 14, 9, 30), 5400, false);
    EXPECT_EQ(morning.timeRangeText(), QString::fromUtf8("9:30am – 11am"));
    EXPECT_EQ(morning.timeLabel(), "9:30am");
    EXPECT_EQ(textEvent(midnight, 86400, true).timeRangeText(), "All Day");

    const Date day = valuesUtc(2026, 12, 14);
    EXPECT_EQ(textEvent(valuesUtc(2026, 12, 13, 22), 4 * 3600, false).timeLabel(day), "Until 2am");
    EXPECT_EQ(textEvent(valuesUtc(2026, 12, 13, 22), 26 * 3600, false).timeLabel(day), "All Day");
    EXPECT_EQ(textEvent(valuesUtc(2026, 12, 14, 9, 30), 48 * 3600, false).timeLabel(day), "9:30am");

    CalendarEvent titled = textEvent(day, 60, false);
    titled.title = QStringLiteral("  Dentist \n");
    EXPECT_EQ(titled.deleteConfirmationTitle(), QString::fromUtf8("Delete “Dentist”?"));
    titled.title = QStringLiteral("   ");
    EXPECT_EQ(titled.deleteConfirmationTitle(), "Delete Event?");
    EXPECT_EQ(CalendarEvent::deleteConfirmationMessage(QStringLiteral(" Work ")),
              "It will be deleted from your Work calendar.");
    EXPECT_EQ(CalendarEvent::deleteConfirmationMessage(QString()), "This event will be permanently deleted.");
}

TEST_F(CalendarValues, OpenDayTurnsAtTheLateCheckoutHour)
{
    setLateCheckoutHour(5);
    clock.set(valuesUtc(2026, 12, 14, 4, 59));
    EXPECT_EQ(currentOpenDay(), valuesUtc(2026, 12, 13));
    clock.set(valuesUtc(2026, 12, 14, 5, 0));
    EXPECT_EQ(currentOpenDay(), valuesUtc(2026, 12, 14));
    EXPECT_EQ(openDayBoundaryText(), "5am");
    setLateCheckoutHour(0);
    clock.set(valuesUtc(2026, 12, 14, 0, 1));
    EXPECT_EQ(currentOpenDay(), valuesUtc(2026, 12, 14));
    EXPECT_EQ(openDayBoundaryText(), "midnight");
    setLateCheckoutHour(5);
}

} // namespace tev::calendar_values_tests
