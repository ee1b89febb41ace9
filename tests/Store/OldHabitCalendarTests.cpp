#include "Platform/Telemetry/Analytics.h"
#include "TevMac/Store/HabitRepository.h"
#include "TevMac/Store/OldHabitCalendar.h"
#include "TevMac/Store/TodoStore.h"
#include "tests/Store/RepositoryTestSupport.h"

using namespace tev;

namespace {
struct OldHabitCalendarTest : repotest::RepositoryTest {
    TodoStore& todos = store.services->todos();
    HabitRepository& habits = store.services->habits();
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();

    OldHabitCalendarTest()
    {
        AnalyticsConfiguration configuration;
        configuration.apiKey = QStringLiteral("test");
        Analytics::shared().setup(configuration);
        Analytics::shared().setSink(sink);
    }
    ~OldHabitCalendarTest() override { Analytics::shared().setSink(nullptr); }

    Habit oldHabit(std::optional<std::vector<int>> weekdays)
    {
        Habit h;
        h.id = Uuid::create();
        h.title = QStringLiteral("Stretch");
        h.createdAt = h.lastModified = clock.now();
        h.scheduledWeekdays = std::move(weekdays);
        habits.insertHabit(h);
        return h;
    }
};
} // namespace

TEST_F(OldHabitCalendarTest, SeriesChainGenerations)
{
    const Uuid habit = Uuid::create();
    std::optional<Uuid> link;
    for (int k = 0; k <= 64; ++k) {
        link = OldHabitCalendar::seriesId(habit, link);
        EXPECT_EQ(OldHabitCalendar::generation(*link, habit), k < 64 ? std::optional<int>(k) : std::nullopt);
    }
    const Uuid first = OldHabitCalendar::seriesId(habit);
    EXPECT_EQ(first.toQUuid().version(), QUuid::Version(5));
}

TEST_F(OldHabitCalendarTest, AddingPutsTheHabitOnTheCalendarOnce)
{
    const Habit h = oldHabit(std::nullopt);
    const Uuid link0 = OldHabitCalendar::seriesId(h.id);
    EXPECT_EQ(OldHabitCalendar::standing(*store.manager, h), OldHabitCalendar::Standing::addable(link0));

    auto added = OldHabitCalendar::addToCalendar(*store.manager, h);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->calendarSeries, link0);
    auto first = todos.todoRowIncludingDeleted(link0).value();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->dueDate(), at(2026, 3, 10));
    ASSERT_FALSE(sink->records().empty());
    const auto last = sink->records().back();
    EXPECT_EQ(last.value(u"event").toString(), QStringLiteral("old_habit_added_to_calendar"));
    EXPECT_EQ(last.value(u"properties").toObject().value(u"schedule").toString(), QStringLiteral("every_day"));

    EXPECT_EQ(OldHabitCalendar::standing(*store.manager, *added), OldHabitCalendar::Standing::onCalendar(link0));
    EXPECT_FALSE(OldHabitCalendar::addToCalendar(*store.manager, *added));
}

TEST_F(OldHabitCalendarTest, FirstToDoFallsOnTheNextScheduledDayAndQuitHabitsAreRefused)
{
    // 2026-03-14 is a Saturday; weekdays Monday to Friday start on the 16th.
    const Habit h = oldHabit(std::vector<int>{2, 3, 4, 5, 6});
    auto added = OldHabitCalendar::createCalendarSeries(*store.manager, h, at(2026, 3, 14));
    ASSERT_TRUE(added);
    EXPECT_EQ(todos.todoRowIncludingDeleted(*added->calendarSeries).value()->dueDate(), at(2026, 3, 16));

    Habit quit = h;
    quit.id = Uuid::create();
    quit.quit = QuitRecord{};
    EXPECT_FALSE(OldHabitCalendar::addToCalendar(*store.manager, quit));
    EXPECT_FALSE(OldHabitCalendar::createCalendarSeries(*store.manager, quit, at(2026, 3, 14)));
}

TEST_F(OldHabitCalendarTest, AnUnseenSeriesWaitsForTheFirstCleanPull)
{
    Habit h = oldHabit(std::nullopt);
    h.calendarSeries = OldHabitCalendar::seriesId(h.id);
    OldHabitCalendar::setPullFactsProvider([] { return OldHabitCalendar::PullFacts{true, false, false}; });
    EXPECT_EQ(OldHabitCalendar::standing(*store.manager, h), OldHabitCalendar::Standing::unheard());
    EXPECT_FALSE(OldHabitCalendar::addToCalendar(*store.manager, h));

    // Settled and nothing quarantined: the named series counts as gone, the next link is offered.
    OldHabitCalendar::setPullFactsProvider([] { return OldHabitCalendar::PullFacts{true, true, false}; });
    EXPECT_EQ(OldHabitCalendar::standing(*store.manager, h),
              OldHabitCalendar::Standing::addable(OldHabitCalendar::seriesId(h.id, h.calendarSeries)));
    OldHabitCalendar::setPullFactsProvider({});
}
