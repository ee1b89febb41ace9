#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Day/DayPageTitle.h"

#include <gtest/gtest.h>

namespace DayPageTitleTests {
using namespace tev;

TEST(DayPageTitle, TitlesAndDateLines)
{
    TestClock clock;
    ScopedCurrentOverride pinned{clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US")};
    const Calendar cal = Calendar::current();
    auto d = [&](int y, int m, int day) { return *cal.date(y, m, day, 15); };
    struct Case {
        const char* name;
        Date day;
        Date open;
        std::optional<Date> birthday;
        const char* weekStart;
        QString title;
        DayTitleForm form;
        QString line;
    };
    const std::vector<Case> cases{
        {"today", d(2025, 3, 5), d(2025, 3, 5), {}, "sunday", "Today", DayTitleForm::relative, "Wednesday, March 5"},
        {"yesterday", d(2025, 3, 4), d(2025, 3, 5), {}, "sunday", "Yesterday", DayTitleForm::relative, "Tuesday, March 4"},
        {"31 Dec to 1 Jan", d(2026, 1, 1), d(2025, 12, 31), {}, "sunday", "Tomorrow", DayTitleForm::relative,
         "Thursday, January 1, 2026"},
        {"birthday", d(2025, 3, 5), d(2025, 3, 5), d(1990, 3, 5), "sunday", "Happy birthday!", DayTitleForm::relative,
         "Wednesday, March 5"},
        {"birthday tomorrow", d(2025, 3, 6), d(2025, 3, 5), d(1990, 3, 6), "sunday", "Tomorrow",
         DayTitleForm::relative, "Thursday, March 6"},
        {"29 Feb birthday in a leap year", d(2028, 2, 29), d(2028, 2, 29), d(2000, 2, 29), "sunday", "Happy birthday!",
         DayTitleForm::relative, "Tuesday, February 29"},
        {"29 Feb birthday otherwise", d(2027, 2, 28), d(2027, 2, 28), d(2000, 2, 29), "sunday", "Today",
         DayTitleForm::relative, "Sunday, February 28"},
        {"week from Monday", d(2025, 3, 9), d(2025, 3, 3), {}, "monday", "Sunday", DayTitleForm::weekday, "March 9"},
        {"week from Sunday", d(2025, 3, 9), d(2025, 3, 3), {}, "sunday", "March 9", DayTitleForm::date, "Sunday"},
        {"another year", d(2024, 3, 14), d(2025, 3, 5), {}, "sunday", "March 14, 2024", DayTitleForm::date, "Thursday"},
    };
    for (const Case& c : cases) {
        appDefaults().set(QStringLiteral("TevWeekStart"), QString::fromLatin1(c.weekStart));
        EXPECT_EQ(dayPageTitle(c.day, c.open, c.birthday, cal), c.title) << c.name;
        const DayTitleForm form = dayPageTitleForm(c.day, c.open, cal);
        EXPECT_EQ(form, c.form) << c.name;
        EXPECT_EQ(dayPageDateLine(c.day, c.open, form, cal), c.line) << c.name;
    }
    appDefaults().removeObject(QStringLiteral("TevWeekStart"));
}

} // namespace DayPageTitleTests
