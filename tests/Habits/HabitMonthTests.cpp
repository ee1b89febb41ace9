// A habit's month: where the popover opens and pages, what each day cell shows and says, and
// the popover over a real store (a check-in added elsewhere appears after its notice; a read
// the disk refuses keeps the days shown).
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Habits/MacHabitCalendarButton.h"
#include "TevMac/Habits/MacHabitFocus.h"
#include "TevMac/Habits/MacHabitMonthGrid.h"
#include "TevMac/Habits/MacHabitMonthPopover.h"
#include "TevMac/Kit/MacDayPagingControls.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Store/HabitCompletionRepository.h"
#include "TevMac/Store/HabitRepository.h"
#include "TevMac/Theme/ThemeBackgroundView.h"
#include "TevMac/Theme/ThemeShapeStyles.h"
#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/Store/StoreTestSupport.h"
#include "tests/Store/WriteRefusingVfs.h"
#include "support/ThemePaper.h"

#include <QAccessible>
#include <QDir>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace HabitMonthTests {
using namespace tev;
using tev::testsupport::PaperCase;
using tev::testsupport::threePapers;

Habit habitNamed(const QString& title, std::optional<std::vector<int>> weekdays = std::nullopt)
{
    Habit habit;
    habit.id = Uuid::create();
    habit.title = title;
    habit.createdAt = habit.lastModified = Clock::current().now();
    habit.scheduledWeekdays = std::move(weekdays);
    return habit;
}

// A pinned clock, zone and locale, with the late-checkout hour at 5.
struct HabitMonth : ::testing::Test {
    storetest::WriteRefusingVfs& vfs = storetest::WriteRefusingVfs::instance();
    TestClock clock{Calendar(TimeZone::fromIdentifier(QStringLiteral("Europe/Berlin")).value(), Locale("en_US"))
                        .date(2025, 3, 12, 10)
                        .value()};
    ScopedCurrentOverride pinned{clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US")};
    storetest::StoreFixture f;
    Calendar calendar = Calendar::current();

    HabitMonth() { f.services->openDayClock().setBoundaryHour(5); }
    ~HabitMonth() override
    {
        vfs.setRefusingReads(false);
        f.services->openDayClock().setBoundaryHour(0);
        appDefaults().set(QStringLiteral("TevWeekStart"), QStringLiteral("sunday"));
    }
    Date day(int y, int m, int d, int h = 0) const { return *calendar.date(y, m, d, h); }
    void setNow(int y, int m, int d, int h) { clock.set(day(y, m, d, h)); }
    MacHabitMonthPopover::ReadDays storeDays()
    {
        return [this](const Uuid& id) { return f.services->habitCompletions().completionDates(id); };
    }
};

TEST_F(HabitMonth, WhereThePopoverOpensPagesAndFollows)
{
    using namespace MacHabitMonthRules;
    const Habit live = habitNamed(QStringLiteral("Stretch"));
    Habit archived = live;
    archived.isArchived = true;
    archived.archivedAt = day(2024, 11, 20, 18);
    Habit archivedUndated = live;
    archivedUndated.isArchived = true;
    const Date open = day(2025, 3, 12);
    const struct {
        const char* name;
        const Habit& habit;
        std::optional<Date> pageDay;
        Date month;
    } openings[] = {
        {"no page day", live, std::nullopt, day(2025, 3, 1)},
        {"page day in an earlier month", live, day(2025, 1, 9), day(2025, 1, 1)},
        {"page day after the open day", live, day(2025, 5, 2), day(2025, 3, 1)},
        {"archived: its month", archived, std::nullopt, day(2024, 11, 1)},
        {"archived without a time", archivedUndated, std::nullopt, day(2025, 3, 1)},
    };
    for (const auto& c : openings)
        EXPECT_EQ(placedMonth(open, c.pageDay, c.habit, calendar), c.month) << c.name;

    // Paging: back is never refused; forward stops at the last month.
    EXPECT_EQ(pagedMonth(day(2025, 3, 1), -3, open, live, calendar), day(2024, 12, 1));
    EXPECT_EQ(pagedMonth(day(2025, 2, 1), 1, open, live, calendar), day(2025, 3, 1));
    EXPECT_EQ(pagedMonth(day(2025, 3, 1), 1, open, live, calendar), std::nullopt);
    EXPECT_EQ(pagedMonth(day(2024, 11, 1), 1, open, archived, calendar), std::nullopt);
    EXPECT_FALSE(canGoForward(day(2024, 11, 1), open, archived, calendar));
    EXPECT_TRUE(canGoForward(day(2025, 2, 1), open, live, calendar));
    // The pill: away from the open day's month, never for an archived habit.
    EXPECT_FALSE(showsTodayPill(day(2025, 3, 1), open, live, calendar));
    EXPECT_TRUE(showsTodayPill(day(2025, 2, 1), open, live, calendar));
    EXPECT_FALSE(showsTodayPill(day(2024, 10, 1), open, archived, calendar));
    EXPECT_FALSE(showsTodayPill(day(2025, 2, 1), open, archivedUndated, calendar));

    // The open day moves into April: the open day's month follows, an earlier one stays.
    EXPECT_EQ(followedMonth(day(2025, 3, 1), day(2025, 3, 31), day(2025, 4, 1), live, calendar), day(2025, 4, 1));
    EXPECT_EQ(followedMonth(day(2025, 1, 1), day(2025, 3, 31), day(2025, 4, 1), live, calendar), day(2025, 1, 1));

    // 02:00 on the 1st with the hour at 5: the open day is still in last month.
    setNow(2025, 4, 1, 2);
    MacHabitMonthPopover popover(live, std::nullopt, storeDays(), {});
    popover.placeMonth();
    EXPECT_EQ(popover.visibleMonth(), day(2025, 3, 1));
    EXPECT_EQ(popover.monthTitle(), QStringLiteral("March 2025"));
}

TEST_F(HabitMonth, FocusValues)
{
    const Uuid a = Uuid::create(), b = Uuid::create();
    EXPECT_NE(MacHabitFocus::editNote(a), MacHabitFocus::editNote(b));
    EXPECT_EQ(MacHabitFocus::editNote(a), MacHabitFocus::editNote(a));
    EXPECT_EQ(MacHabitFocus::schedule(), MacHabitFocus::schedule());
    EXPECT_NE(MacHabitFocus::calendar(), MacHabitFocus::newNote());
    const QSet<MacHabitFocus> set{MacHabitFocus::editNote(a), MacHabitFocus::editNote(a), MacHabitFocus::schedule()};
    EXPECT_EQ(set.size(), 2);
}

TEST_F(HabitMonth, CellsMarkRestDaysDimTheFutureAndSpeak)
{
    // Wednesday 12 March 2025, 10:00; Monday, Wednesday and Friday scheduled.
    MacHabitMonthGrid grid;
    grid.resize(268, 300);
    grid.setInputs({day(2025, 3, 1), {day(2025, 3, 3), day(2025, 3, 12), day(2025, 3, 20)}, 30, std::vector<int>{2, 4, 6}});
    const struct {
        int d;
        MacHabitDayFlags flags;
    } cases[] = {
        {3, {true, true, false, false, false}},   // Monday, checked in
        {4, {true, false, false, false, true}},   // Tuesday: a rest day
        {5, {true, false, false, false, false}},  // Wednesday, missed
        {12, {true, true, true, false, false}},   // the open day, checked in
        {13, {true, false, false, true, false}},  // future Thursday: no rest day
        {20, {true, true, false, true, false}},   // a future check-in
    };
    for (const auto& c : cases)
        EXPECT_EQ(grid.flagsOf(day(2025, 3, c.d)), c.flags) << c.d;
    using namespace MacHabitMonthCells;
    EXPECT_EQ(fill(grid.flagsOf(day(2025, 3, 12))), Fill::mark); // the mark wins over the wash
    EXPECT_EQ(ink(grid.flagsOf(day(2025, 3, 4))), Ink::meta);
    EXPECT_EQ(ink(grid.flagsOf(day(2025, 3, 3))), Ink::mark);

    const auto spoken = [&](int d, int m = 3, int y = 2025) {
        QWidget* widget = grid.cellFor(day(y, m, d));
        if (!widget)
            return std::pair{QStringLiteral("no cell"), QString()};
        QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(widget);
        return std::pair{cell->text(QAccessible::Name), cell->text(QAccessible::Value)};
    };
    EXPECT_EQ(spoken(3), (std::pair{QStringLiteral("Monday, March 3"), QStringLiteral("Done")}));
    EXPECT_EQ(spoken(12), (std::pair{QStringLiteral("Wednesday, March 12"), QStringLiteral("Today, Done")}));
    EXPECT_EQ(spoken(5).second, QStringLiteral("Not done"));
    EXPECT_EQ(spoken(20).second, QString());
    QWidget* future = grid.cellFor(day(2025, 3, 20));
    EXPECT_FALSE(future->isEnabled());
    EXPECT_EQ(future->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(grid.cellFor(day(2025, 3, 5))->isEnabled());
    EXPECT_EQ(grid.cells().size(), 31u); // no cell for the neighbouring months' days

    // No schedule: no rest days.
    grid.setInputs({day(2025, 3, 1), {}, 30, std::nullopt});
    EXPECT_FALSE(grid.flagsOf(day(2025, 3, 4)).restDay);
    grid.setInputs({day(2025, 3, 1), {}, 30, std::vector<int>{}});
    EXPECT_FALSE(grid.flagsOf(day(2025, 3, 4)).restDay);

    // Before the hour, yesterday is the open day and today's date is future.
    setNow(2025, 3, 12, 2);
    grid.rebuild();
    EXPECT_TRUE(grid.flagsOf(day(2025, 3, 11)).openDay);
    EXPECT_TRUE(grid.flagsOf(day(2025, 3, 12)).future);
    EXPECT_EQ(spoken(11).second, QStringLiteral("Today, Not done"));

    // A January grid while the open day is in December: the year is spoken.
    setNow(2024, 12, 20, 10);
    grid.setInputs({day(2025, 1, 1), {}, 30, std::nullopt});
    EXPECT_EQ(spoken(6, 1).first, QStringLiteral("Monday, January 6, 2025"));
}

TEST_F(HabitMonth, RowsFollowTheMonthAndTheWeekStart)
{
    MacHabitMonthGrid grid;
    // February 2026 begins on a Sunday and has 28 days: four rows from Sunday.
    grid.setInputs({day(2026, 2, 1), {}, 30, std::nullopt});
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.weekdayLetters().front(), QStringLiteral("S"));
    // August 2026 begins on a Saturday and has 31 days: six rows.
    grid.setInputs({day(2026, 8, 1), {}, 30, std::nullopt});
    EXPECT_EQ(grid.rowCount(), 6);
    EXPECT_EQ(grid.heightForWidth(268), int(std::ceil(14 + 6 * 36)));

    appDefaults().set(QStringLiteral("TevWeekStart"), QStringLiteral("monday"));
    grid.rebuild();
    EXPECT_EQ(grid.firstWeekday(), 2);
    EXPECT_EQ(grid.weekdayLetters().front(), QStringLiteral("M"));
    grid.resize(268, grid.heightForWidth(268));
    grid.setInputs({day(2025, 3, 1), {}, 30, std::nullopt});
    // Every row begins on a Monday: 3 March stands in the first column.
    EXPECT_EQ(grid.cellFor(day(2025, 3, 3))->x(), 0);
    EXPECT_EQ(grid.cellFor(day(2025, 3, 10))->x(), 0);
}

TEST_F(HabitMonth, GermanNumbersTitlesAndWeekdays)
{
    ScopedLocaleOverride german{Locale("de_DE")};
    MacHabitMonthPopover popover(habitNamed(QStringLiteral("Dehnen")), std::nullopt, storeDays(), {});
    popover.placeMonth();
    EXPECT_EQ(popover.monthTitle(), QStringLiteral("März 2025"));
    QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(popover.grid()->cellFor(day(2025, 3, 12)));
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("Mittwoch, 12. März"));
    EXPECT_EQ(popover.grid()->weekdayLetters().size(), 7);
}

TEST_F(HabitMonth, PopoverPagesReloadsOnNoticeAndKeepsDaysWhenAReadFails)
{
    HabitRepository& habits = f.services->habits();
    HabitCompletionRepository& checkIns = f.services->habitCompletions();
    Habit habit = habitNamed(QStringLiteral("Stretch"));
    habits.insertHabit(habit);
    checkIns.addHabitCompletion(habit.id, day(2025, 3, 3, 9));
    checkIns.addHabitCompletion(habit.id, day(2025, 2, 14, 9));

    bool closed = false;
    MacHabitMonthPopover popover(habit, std::nullopt, storeDays(), [&] { closed = true; });
    popover.show();
    EXPECT_EQ(popover.visibleMonth(), day(2025, 3, 1));
    EXPECT_EQ(popover.monthDays(), (std::set<Date>{day(2025, 3, 3)}));
    EXPECT_FALSE(popover.paging()->forward()->isEnabled());
    EXPECT_TRUE(popover.todayPill()->isHidden());
    EXPECT_EQ(popover.titleLabel()->text(), QStringLiteral("March 2025"));

    // The chevrons and the pill follow the month.
    popover.paging()->back()->click();
    EXPECT_EQ(popover.visibleMonth(), day(2025, 2, 1));
    EXPECT_EQ(popover.monthDays(), (std::set<Date>{day(2025, 2, 14)}));
    EXPECT_TRUE(popover.paging()->forward()->isEnabled());
    EXPECT_FALSE(popover.todayPill()->isHidden());
    popover.todayPill()->click();
    EXPECT_EQ(popover.visibleMonth(), day(2025, 3, 1));
    EXPECT_TRUE(popover.todayPill()->isHidden());

    // A check-in made elsewhere shows once its notice comes.
    checkIns.addHabitCompletion(habit.id, day(2025, 3, 10, 9));
    EXPECT_EQ(popover.monthDays().size(), 1u);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::HabitCompletionsChanged));
    EXPECT_EQ(popover.monthDays(), (std::set<Date>{day(2025, 3, 3), day(2025, 3, 10)}));
    EXPECT_EQ(MacHabitMonthCells::fill(popover.grid()->flagsOf(day(2025, 3, 10))), MacHabitMonthCells::Fill::mark);

    // The disk refuses the read: the days shown stay (never an empty month).
    {
        storetest::WriteRefusingVfs::ReadScope refuse;
        f.manager->viewContext().reset();
        NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::HabitCompletionsChanged));
        EXPECT_TRUE(popover.lastReadFailed());
        EXPECT_EQ(popover.monthDays(), (std::set<Date>{day(2025, 3, 3), day(2025, 3, 10)}));
    }
    // The next notice reads again.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::HabitCompletionsChanged));
    EXPECT_FALSE(popover.lastReadFailed());

    // A new time zone starts over from the starting month.
    popover.page(-2);
    EXPECT_EQ(popover.visibleMonth(), day(2025, 1, 1));
    NotificationCenter::defaultCenter().post(MacOpenDayObserver::timeZoneChangedNotification);
    EXPECT_EQ(popover.visibleMonth(), day(2025, 3, 1));

    // The open day passes into April while March is shown: the popover moves on.
    setNow(2025, 4, 1, 6);
    popover.followOpenDay();
    EXPECT_EQ(popover.visibleMonth(), day(2025, 4, 1));
    popover.hide();
    EXPECT_TRUE(closed);
}

TEST_F(HabitMonth, HeadTakesTwoRowsWhenTheTitleIsTooLong)
{
    // The open day's month: no pill, the title and chevrons on one row.
    MacHabitMonthPopover current(habitNamed(QStringLiteral("Stretch")), std::nullopt, storeDays(), {});
    current.show();
    EXPECT_TRUE(current.head()->isOneRow());
    EXPECT_EQ(current.head()->heightForWidth(current.head()->width()), 32);
    EXPECT_EQ(current.paging()->geometry().right(), current.head()->width() - 1);

    // Away from it the pill joins the row while the row fits, else goes under the title.
    MacHabitMonthPopover earlier(habitNamed(QStringLiteral("Stretch")), day(2024, 5, 10), storeDays(), {});
    earlier.show();
    ASSERT_FALSE(earlier.todayPill()->isHidden());
    MacHabitMonthHead* head = earlier.head();
    EXPECT_EQ(head->isOneRow(), head->oneRowWidth() <= head->width());
    earlier.titleLabel()->setFont(TevFontMemo::system(30, TevFontMemo::Weight::semibold));
    head->arrange();
    EXPECT_FALSE(head->isOneRow());
    EXPECT_EQ(earlier.todayPill()->x(), 0);
    EXPECT_EQ(earlier.todayPill()->y(), 32 + 8);
    EXPECT_EQ(head->heightForWidth(head->width()), 32 + 8 + earlier.todayPill()->sizeHint().height());
}

TEST_F(HabitMonth, CalendarButtonAndGrabsOnThreePapers)
{
    int clicks = 0;
    MacHabitCalendarButton button(false, [&] { ++clicks; });
    EXPECT_EQ(button.toolTip(), QStringLiteral("Calendar"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Name), QStringLiteral("Calendar"));
    button.click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.sizeHint().width(), button.sizeHint().height());

    Habit habit = habitNamed(QStringLiteral("Stretch"), std::vector<int>{2, 4, 6});
    f.services->habits().insertHabit(habit);
    f.services->habitCompletions().addHabitCompletion(habit.id, day(2025, 3, 3, 9));
    for (const PaperCase& paper : threePapers()) {
        SCOPED_TRACE(paper.name);
        QWidget host;
        AppThemeKey::set(&host, paper.theme);
        ColorSchemeKey::set(&host, paper.scheme);
        MacHabitMonthPopover popover(habit, std::nullopt, storeDays(), {}, &host);
        AppThemeKey::set(&popover, paper.theme);
        ColorSchemeKey::set(&popover, paper.scheme);
        popover.show();
        const QImage image = popover.grab().toImage();
        image.save(QDir(QDir::tempPath()).filePath(QStringLiteral("tev-habit-month-%1.png").arg(QString::fromLatin1(paper.name))));
        const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(popover.grid());
        const auto corner = [&](int d) { // inside the cell's rounded face, clear of its number
            QWidget* cell = popover.grid()->cellFor(day(2025, 3, d));
            return image.pixelColor(cell->mapTo(&popover, QPoint(cell->width() / 2, 4)));
        };
        const auto number = [&](int d) { // the darkest or lightest pixel of the number
            QWidget* cell = popover.grid()->cellFor(day(2025, 3, d));
            const QPoint origin = cell->mapTo(&popover, QPoint());
            const QColor back = corner(d);
            QColor most = back;
            int far = 0;
            for (int x = cell->width() / 4; x < cell->width() * 3 / 4; ++x)
                for (int y = 6; y < cell->height() - 6; ++y) {
                    const QColor c = image.pixelColor(origin + QPoint(x, y));
                    const int distance = std::abs(c.lightness() - back.lightness());
                    if (distance > far) {
                        far = distance;
                        most = c;
                    }
                }
            return std::pair{most, far};
        };
        const QColor mark = macColor(MacMarkStyle{}.resolve(env));
        EXPECT_LE(std::abs(corner(3).red() - mark.red()) + std::abs(corner(3).green() - mark.green())
                      + std::abs(corner(3).blue() - mark.blue()), 12)
            << corner(3).name().toStdString();
        // The open day's wash differs from the paper of a plain day beside it.
        EXPECT_NE(corner(12).name(), corner(11).name());
        // A rest day's number is fainter than a scheduled day's; a future day's dimmer still.
        const int scheduled = number(10).second, rest = number(11).second, future = number(17).second;
        EXPECT_GT(scheduled, rest);
        EXPECT_GT(scheduled, future);
    }
}

} // namespace HabitMonthTests
