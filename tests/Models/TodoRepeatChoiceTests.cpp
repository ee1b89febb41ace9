#include "TevMac/Models/TodoRepeatChoice.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace todoRepeatChoiceTests {

using namespace tev;
using Choice = TodoRepeatChoice;
using Pick = TodoRepeatTrayPick;

namespace {

TodoRepeatDay day(const char* text) { return *TodoRepeatDay::fromString(QString::fromLatin1(text)); }

TodoRepeat rule(const char* every, std::optional<std::vector<std::int64_t>> weekdays = std::nullopt,
                std::optional<std::int64_t> dayOfMonth = std::nullopt)
{
    return TodoRepeat::make(QString::fromLatin1(every), std::move(weekdays), dayOfMonth, "2025-03-10", std::nullopt);
}

} // namespace

TEST(TodoRepeatChoice, ReadsRules)
{
    struct Case { const char* name; std::optional<TodoRepeat> rule; Choice expected; };
    const Case cases[] = {
        {"no rule", std::nullopt, Choice::never()},
        {"stop rule", rule("never"), Choice::never()},
        {"week {0, 3}", rule("week", std::vector<std::int64_t>{0, 3}), Choice::weekly({3})},
        {"week, none valid", rule("week", std::vector<std::int64_t>{0, 8}), Choice::other()},
        {"week, empty", rule("week", std::vector<std::int64_t>{}), Choice::other()},
        {"week, absent", rule("week"), Choice::other()},
        {"month 31", rule("month", std::nullopt, 31), Choice::monthly(31)},
        {"month 32", rule("month", std::nullopt, 32), Choice::other()},
        {"month, absent", rule("month"), Choice::other()},
        {"unknown kind", rule("fortnight", std::vector<std::int64_t>{2}), Choice::other()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Choice::fromRule(c.rule), c.expected) << c.name;
}

TEST(TodoRepeatChoice, TrayPicks)
{
    const TodoRepeatDay third = day("2025-03-03");
    EXPECT_EQ(Choice::never().applying(Pick::toggle(4), third), Choice::weekly({4}));
    EXPECT_EQ(Choice::weekly({4}).applying(Pick::toggle(6), third), Choice::weekly({4, 6}));
    EXPECT_EQ(Choice::weekly({4, 6}).applying(Pick::toggle(4), third), Choice::weekly({6}));
    EXPECT_EQ(Choice::weekly({4}).applying(Pick::toggle(4), third), Choice::never());
    EXPECT_EQ(Choice::weekly({4}).applying(Pick::toggle(8), third), Choice::weekly({4}));
    EXPECT_EQ(Choice::monthly(15).applying(Pick::monthlyRow(), third), Choice::monthly(15));
    EXPECT_EQ(Choice::never().applying(Pick::monthlyRow(), third), Choice::monthly(3));
    EXPECT_EQ(Choice::monthly(3).applying(Pick::ofPreset(MacHabitDaysPreset::weekends), third), Choice::weekly({1, 7}));
    EXPECT_EQ(Choice::weekly({2}).applying(Pick::neverRow(), third), Choice::never());
}

TEST(TodoRepeatChoice, MovesWithItsDayOnlyWhenTiedToIt)
{
    const TodoRepeatDay wednesday = day("2025-03-05"), friday = day("2025-03-07");
    EXPECT_EQ(Choice::weekly({4}).moved(wednesday, friday), Choice::weekly({6}));
    EXPECT_EQ(Choice::weekly({4, 6}).moved(wednesday, friday), Choice::weekly({4, 6}));
    EXPECT_EQ(Choice::monthly(3).moved(day("2025-03-03"), day("2025-03-20")), Choice::monthly(20));
    EXPECT_EQ(Choice::monthly(15).moved(day("2025-03-03"), day("2025-03-20")), Choice::monthly(15));
    EXPECT_EQ(Choice::other().moved(wednesday, friday), Choice::other());
}

TEST(TodoRepeatChoice, Labels)
{
    const TodoRepeatDay fifteenth = day("2025-03-15"); // a Saturday
    EXPECT_EQ(Choice::monthly(15).controlLabel(fifteenth, 1), "Every month");
    EXPECT_EQ(Choice::monthly(16).controlLabel(fifteenth, 1), "On the 16th of each month");
    EXPECT_EQ(Choice::monthly(15).controlLabel(1), "On the 15th of each month");
    EXPECT_EQ(Choice::weekly({1, 2, 3, 4, 5, 6, 7}).controlLabel(fifteenth, 1), "Every day");
    EXPECT_EQ(Choice::weekly({2, 3, 4, 5, 6}).controlLabel(fifteenth, 1), "Weekdays");
    EXPECT_EQ(Choice::weekly({2, 3, 4, 5, 6}).controlLabel(1), "On weekdays");
    EXPECT_EQ(Choice::weekly({1, 2, 3, 4, 5, 6, 7}).controlLabel(2), "Every day");
    EXPECT_EQ(Choice::never().controlLabel(fifteenth, 1), "Never");
    EXPECT_EQ(Choice::other().controlLabel(1), "Custom");
    EXPECT_EQ(Choice::weekly({1, 7}).preset(), MacHabitDaysPreset::weekends);
    EXPECT_FALSE(Choice::weekly({1}).preset());
    EXPECT_EQ(MacHabitDaysPresets::trayLabel(MacHabitDaysPreset::everyDay), "Every day");
}

TEST(TodoRepeatChoice, DayOfMonthOrdinals)
{
    const std::pair<int, const char*> english[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},
                                                   {11, "11th"}, {12, "12th"}, {13, "13th"}, {21, "21st"},
                                                   {22, "22nd"}, {23, "23rd"}, {31, "31st"}, {111, "111th"}};
    for (const auto& [n, text] : english)
        EXPECT_EQ(dayOfMonthOrdinal(n), text);
    EXPECT_EQ(dayOfMonthOrdinal(1, "fr"), "1er");
    EXPECT_EQ(dayOfMonthOrdinal(2, "fr-CA"), "2");
    EXPECT_EQ(dayOfMonthOrdinal(1, "de"), "1");
    EXPECT_EQ(dayOfMonthOrdinal(2, ""), "2nd");
}

TEST(TodoRepeatChoice, AnalyticsNames)
{
    const TodoRepeatDay monday = day("2025-03-10");
    struct Case { Choice choice; std::optional<QString> name; };
    const Case cases[] = {
        {Choice::monthly(4), "every_month"},         {Choice::never(), "never"},
        {Choice::other(), std::nullopt},             {Choice::weekly({1, 2, 3, 4, 5, 6, 7}), "every_day"},
        {Choice::weekly({2, 3, 4, 5, 6}), "weekdays"}, {Choice::weekly({1, 7}), "weekends"},
        {Choice::weekly({2}), "every_week"},         {Choice::weekly({3}), "days"},
        {Choice::weekly({2, 4}), "days"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.choice.analyticsName(monday), c.name);
}

TEST(TodoRepeatChoice, RoundTripsThroughItsRule)
{
    const TodoRepeatDay monday = day("2025-03-10");
    for (const Choice& c : {Choice::weekly({2, 4}), Choice::monthly(31)})
        EXPECT_EQ(Choice::fromRule(c.rule(monday)), c);
    EXPECT_FALSE(Choice::never().rule(monday));
}

} // namespace todoRepeatChoiceTests
