#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Day/MacQuickEntryModel.h"
#include "TevMac/Day/MacTypedDateRule.h"

#include <gtest/gtest.h>

namespace TypedDateRuleTests {
using namespace tev;

class TypedDateRule : public ::testing::Test {
protected:
    TestClock clock;
    ScopedCurrentOverride pinned{clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US")};
    const Calendar cal = Calendar::current();
    const QStringList labels{"Today", "Tomorrow", "Yesterday"};

    Date d(int y, int m, int day) const { return *cal.date(y, m, day); }
    std::optional<Date> read(const QString& text, Date today, const char* locale = "en_US",
                             std::optional<Date> last = std::nullopt, int firstWeekday = 1,
                             std::optional<Date> first = std::nullopt) const
    {
        return MacTypedDateRule::day(text, today.addingSeconds(15 * 3600), cal, Locale(QString::fromLatin1(locale)),
                                     labels, first, last, firstWeekday);
    }
};

// The date popover and Quick Entry read typed days with this rule, bounds included.
TEST_F(TypedDateRule, PopoverAndQuickEntryReadWithTheRule)
{
    const Date wed = d(2025, 3, 5);
    const Date now = wed.addingSeconds(15 * 3600);
    const Locale locale(QStringLiteral("en_US"));
    MacQuickEntryModel quickEntry;
    for (const char* phrase : {"in 3 days", "next week", "fri", "Oct 4", "tomorrow", "nonsense"}) {
        const QString text = QString::fromLatin1(phrase);
        const MacDatePopover::DayQuery query {text, now, cal, locale, std::nullopt, std::nullopt, 1};
        EXPECT_EQ(macReadTypedDay(query), read(text, wed)) << phrase;
        EXPECT_EQ(quickEntry.readDay(text, now, cal, locale, 1), read(text, wed)) << phrase;
    }
    EXPECT_EQ(read("in 3 days", wed), d(2025, 3, 8));
    const MacDatePopover::DayQuery bounded {QStringLiteral("in 3 days"), now, cal, locale, std::nullopt, d(2025, 3, 7), 1};
    EXPECT_EQ(macReadTypedDay(bounded), std::nullopt);
}

TEST_F(TypedDateRule, Phrases)
{
    const Date wed = d(2025, 3, 5), fri = d(2025, 3, 7);
    struct Case {
        QString text;
        Date today;
        const char* locale;
        std::optional<Date> want;
        int firstWeekday = 1;
    };
    const std::vector<Case> cases{
        {"", wed, "en_US", {}},
        {"   ", wed, "en_US", {}},
        {"  Tomorrow. ", wed, "en_US", d(2025, 3, 6)},
        {"yesterday", wed, "en_US", d(2025, 3, 4)},
        {"friday", fri, "en_US", d(2025, 3, 14)},
        {"fri", fri, "en_US", d(2025, 3, 14)},
        {"next friday", fri, "en_US", d(2025, 3, 14)},
        {"tu", wed, "en_US", d(2025, 3, 11)},
        {"t", wed, "en_US", {}},
        {"th", wed, "en_US", d(2025, 3, 6)},
        {"tom", wed, "en_US", d(2025, 3, 6)},
        {"to", wed, "en_US", {}},
        {"next week", d(2025, 3, 2), "en_US", d(2025, 3, 9)},
        {"next week", wed, "en_US", d(2025, 3, 10), 2},
        {"next month", d(2025, 1, 31), "en_US", d(2025, 2, 1)},
        {"next month", d(2025, 12, 1), "en_US", d(2026, 1, 1)},
        {"weekend", d(2025, 3, 8), "en_US", d(2025, 3, 8)},
        {"this weekend", d(2025, 3, 9), "en_US", d(2025, 3, 15)},
        {"next weekend", wed, "en_US", {}},
        {"in a week", wed, "en_US", d(2025, 3, 12)},
        {"in a weeks", wed, "en_US", {}},
        {"3d", wed, "en_US", d(2025, 3, 8)},
        {"in 3 days", wed, "en_US", d(2025, 3, 8)},
        {"in 2w", wed, "en_US", d(2025, 3, 19)},
        {"0 days", wed, "en_US", wed},
        {"36525 days", wed, "en_US", cal.date(CalendarComponent::day, 36525, wed)},
        {"36526 days", wed, "en_US", {}},
        {"5217 weeks", wed, "en_US", cal.date(CalendarComponent::day, 5217 * 7, wed)},
        {"5218 weeks", wed, "en_US", {}},
        {"99999999999999999999 days", wed, "en_US", {}},
        {"in 2 months", wed, "en_US", {}},
        {"in 3 tagen", wed, "de_DE", d(2025, 3, 8)},
        {"in 2 Wochen", wed, "de_DE", d(2025, 3, 19)},
        {"in 3 days", wed, "de_DE", d(2025, 3, 8)},
        {"om 3 dagar", wed, "sv_SE", d(2025, 3, 8)},
        {"om 3 dagar", wed, "en_US", {}},
        {"dentro de 5 días", wed, "es_ES", d(2025, 3, 10)},
        {"in 3 jours", wed, "fr_FR", {}},
        {"Oct 4", wed, "en_US", d(2025, 10, 4)},
        {"Oct 4", d(2025, 10, 4), "en_US", d(2025, 10, 4)},
        {"Feb 29", wed, "en_US", d(2028, 2, 29)},
        {"March 14, 2026", wed, "en_US", d(2026, 3, 14)},
        {"3/14/26", wed, "en_US", d(2026, 3, 14)},
        {"14.03.2026", wed, "de_DE", d(2026, 3, 14)},
        {"freitag", wed, "de_DE", fri},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.text, c.today, c.locale, std::nullopt, c.firstWeekday), c.want)
            << c.text.toStdString() << " " << c.locale;
}

TEST_F(TypedDateRule, PastOnlyCallersLookBackAndBoundsRefuse)
{
    const Date fri = d(2025, 3, 7);
    EXPECT_EQ(read("friday", fri, "en_US", fri), fri);
    EXPECT_EQ(read("wednesday", fri, "en_US", d(2025, 3, 6)), d(2025, 3, 5));
    EXPECT_EQ(read("next friday", fri, "en_US", fri), std::nullopt);
    EXPECT_EQ(read("yesterday", fri, "en_US", fri), d(2025, 3, 6));
    EXPECT_EQ(read("Oct 4", fri, "en_US", fri), d(2024, 10, 4));
    EXPECT_EQ(read("yesterday", fri, "en_US", std::nullopt, 1, fri), std::nullopt);
}

} // namespace TypedDateRuleTests
