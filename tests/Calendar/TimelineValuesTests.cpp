#include "TimelineTestSupport.h"

#include "TevMac/Day/EventTimeWording.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/ModelText.h"
#include "TevCore/TodoRepeat.h"

namespace tev::timelinetest {
namespace {

class TimelineValues : public TimelineStoreTest {};

MacTimelineStateRow row(std::int64_t ordinal, std::optional<QString> identifier, Date eventDate,
                        std::optional<Date> start, std::int32_t order = 0, std::optional<Date> done = std::nullopt,
                        std::optional<QString> external = std::nullopt)
{
    return MacTimelineStateRow{ordinal, std::move(identifier), std::move(external), eventDate, start, order, done, false,
                               EventSortOrderSync::local};
}

TEST_F(TimelineValues, StateIndexFilesCountsAndSeedsRows)
{
    const QString swim = QStringLiteral("swim");
    const QString ext = QStringLiteral("ext-1");
    const std::vector<MacTimelineStateRow> rows{
        row(0, std::nullopt, at(2025, 3, 5, 20), std::nullopt),                          // no start: the next day
        row(1, swim, at(2025, 3, 6), at(2025, 3, 6, 9), 0, at(2025, 3, 6, 10)),          // done
        row(2, swim, at(2025, 3, 6), at(2025, 3, 6, 9), 1, at(2025, 3, 6, 11)),          // its duplicate: once
        row(3, std::nullopt, at(2025, 3, 6), std::nullopt, 0, at(2025, 3, 6, 12)),       // no identifier: counts
        row(4, std::nullopt, at(2025, 3, 6), std::nullopt, 0, at(2025, 3, 6, 12)),       // and again
        row(5, QString(), at(2025, 3, 6), at(2025, 3, 6, 0, 30), 0, std::nullopt, ext),  // seeded, UTC day 5 March
        row(6, swim, at(2025, 4, 1), at(2025, 4, 1, 8), 0, at(2025, 4, 1, 9), ext),      // done, never seeded
    };
    const auto index = MacTimelineStateIndex::build(rows, Calendar::current());
    ASSERT_TRUE(index.rows(at(2025, 3, 6)));
    EXPECT_EQ(index.rows(at(2025, 3, 6))->size(), 6u);
    EXPECT_EQ(index.rows(at(2025, 3, 6))->front().ordinal, 0);
    EXPECT_EQ(index.doneTotal, 4);
    EXPECT_EQ(index.doneIn(at(2025, 3, 1)), 3);
    EXPECT_EQ(index.doneIn(at(2025, 4, 1)), 1);
    ASSERT_EQ(index.seedsByDay.size(), 1u);
    EXPECT_EQ(index.seedsByDay.begin()->first, (MacTimelineSeedDay{ext, utcStartOfDay(at(2025, 3, 6, 0, 30))}));
    EXPECT_EQ(index.seedsByDay.begin()->first.utcDay, *utcCalendar().date(2025, 3, 5));

    // A seed list is sorted by order, then ordinal: orders 2, 0, 0 with ordinals 5, 9, 7 give 7, 9, 5.
    std::vector<MacTimelineStateRow> seeds;
    for (const auto& [ordinal, order] : std::vector<std::pair<int, int>>{{5, 2}, {9, 0}, {7, 0}})
        seeds.push_back(row(ordinal, std::nullopt, at(2025, 3, 5), at(2025, 3, 5, 9), order, std::nullopt, ext));
    const auto seeded = MacTimelineStateIndex::build(seeds, Calendar::current());
    std::vector<std::int64_t> ordinals;
    for (const auto& seed : seeded.seedsByDay.begin()->second)
        ordinals.push_back(seed.ordinal);
    EXPECT_EQ(ordinals, (std::vector<std::int64_t>{7, 9, 5}));
    EXPECT_EQ(MacTimelineStateIndex::build({}, Calendar::current()).doneTotal, 0);
}

TEST_F(TimelineValues, MonthReadsListEventsUnderEveryDayTheyCover)
{
    const auto snapshot = [](Date start, Date end) {
        return CalendarEventSnapshot{QStringLiteral("e"), QStringLiteral("e"), start, end, false, false, std::nullopt};
    };
    struct Case {
        Date start, end;
        std::vector<Date> days;
    };
    const std::vector<Case> cases{
        {at(2025, 3, 5, 22), at(2025, 3, 6), {at(2025, 3, 5)}},
        {at(2025, 3, 5, 22), at(2025, 3, 6, 1), {at(2025, 3, 5), at(2025, 3, 6)}},
        {at(2025, 3, 5, 22), at(2025, 3, 5, 22), {at(2025, 3, 5)}},
        {at(2025, 2, 27, 9), at(2025, 3, 2, 9), {at(2025, 3, 1), at(2025, 3, 2)}}, // inside the month only
    };
    for (const auto& c : cases) {
        const auto grouped = MacTimelineMonthRead::groupByDay({snapshot(c.start, c.end)}, at(2025, 3, 1), at(2025, 4, 1),
                                                              Calendar::current());
        std::set<Date> days;
        for (const auto& [day, list] : grouped)
            days.insert(day);
        EXPECT_EQ(days, std::set<Date>(c.days.begin(), c.days.end()));
    }
}

TEST_F(TimelineValues, ToDoIndexCountsDoneToDosByMonth)
{
    std::vector<Todo> todos;
    for (int i = 0; i < 3; ++i)
        todos.push_back(todo(QStringLiteral("jan"), at(2025, 1, 30, 9), 0, true));
    todos.push_back(todo(QStringLiteral("feb"), at(2025, 2, 2, 9), 0, true));
    todos.push_back(todo(QStringLiteral("open"), at(2025, 2, 3, 9)));
    const MacTimelineTodoIndex index(todos, {}, 7, at(2025, 3, 5), Calendar::current());
    EXPECT_EQ(index.doneTotal, 4);
    EXPECT_EQ(index.doneIn(at(2025, 1, 1)), 3);
    EXPECT_EQ(index.doneIn(at(2025, 2, 1)), 1);
    EXPECT_EQ(index.counts.at(at(2025, 1, 30)), 3);
    EXPECT_EQ(index.earliestDay, at(2025, 1, 30));
    EXPECT_EQ(index.latestDay, at(2025, 2, 3));
    EXPECT_EQ(index.revision, 7);
    EXPECT_EQ(index.repeatRuns, TodoRepeatRuns::empty());
    EXPECT_EQ(timelineDoneTodoCounts(todos, at(2025, 2, 10), Calendar::current()), std::make_pair(std::int64_t(4), std::int64_t(1)));
}

TEST_F(TimelineValues, OpenDayFollowsTheBoundaryHour)
{
    struct Case {
        Date now;
        int hour;
        Date open;
    };
    const std::vector<Case> cases{
        {at(2025, 3, 5, 2, 30), 4, at(2025, 3, 4)},
        {at(2025, 3, 5, 4), 4, at(2025, 3, 5)},
        {at(2025, 3, 5, 0, 10), 0, at(2025, 3, 5)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MacTimelineSources::openDayAt(c.now, Calendar::current(), c.hour), c.open);
}

TEST_F(TimelineValues, TimeLabelsOfEventsOnADay)
{
    const auto label = [](Date start, Date end, bool allDay, Date day) {
        return timelineTimeLabel(CalendarEventSnapshot{QStringLiteral("e"), QStringLiteral("e"), start, end, allDay, false,
                                                       std::nullopt},
                                 day, Calendar::current());
    };
    const Locale locale = Locale::current();
    const TimeZone zone = Calendar::current().timeZone();
    EXPECT_EQ(label(at(2025, 3, 1), at(2025, 3, 2), true, at(2025, 3, 1)), allDayEventSpanText(1));
    EXPECT_EQ(label(at(2025, 3, 1), at(2025, 3, 4), true, at(2025, 3, 2)), allDayEventSpanText(3));
    EXPECT_EQ(label(at(2025, 3, 1), at(2025, 3, 2).addingSeconds(1), true, at(2025, 3, 1)), allDayEventSpanText(1));
    EXPECT_EQ(label(at(2025, 3, 4, 22), at(2025, 3, 5, 7), false, at(2025, 3, 5)),
              ModelText::format(QStringLiteral("Until %@"), {shortTimeLabel(at(2025, 3, 5, 7), locale, zone)}));
    EXPECT_EQ(label(at(2025, 3, 4, 22), at(2025, 3, 6, 1), false, at(2025, 3, 5)), ModelText::localized(QStringLiteral("All day")));
    EXPECT_EQ(label(at(2025, 3, 4, 22), at(2025, 3, 6, 1), false, at(2025, 3, 4)),
              shortTimeLabel(at(2025, 3, 4, 22), locale, zone));
}

TEST_F(TimelineValues, RunsShowOnRepeatingToDosFromTheOpenDay)
{
    const Uuid counted = Uuid::create();
    const Uuid uncounted = Uuid::create();
    const TodoRepeat daily = TodoRepeat::weekly({1, 2, 3, 4, 5, 6, 7}, *TodoRepeatDay::make(2000, 1, 1));
    Todo water = todo(QStringLiteral("water"), at(2025, 3, 5, 9));
    water.repeatSeries = counted;
    water.repeatRuleInBlob = daily;
    Todo stretch = todo(QStringLiteral("stretch"), at(2025, 3, 5, 9));
    stretch.repeatSeries = uncounted;
    stretch.repeatRuleInBlob = daily;
    Todo plain = todo(QStringLiteral("plain"), at(2025, 3, 5, 9));
    Todo lost = todo(QStringLiteral("lost"), at(2025, 3, 5, 9));
    lost.repeatSeries = Uuid::create(); // no carrier
    TodoRepeatRuns runs;
    runs.openDay = TodoRepeatDay::make(2025, 3, 5);
    runs.bySeries.insert(counted, 5);
    QHash<Uuid, Todo> byId;
    std::vector<MacTimelinePreviewRow> rows;
    for (const Todo& t : {water, stretch, plain, lost}) {
        byId.insert(t.id, t);
        MacTimelinePreviewRow row;
        row.id = QStringLiteral("todo-") + t.id.uuidString();
        row.kind = t.id;
        row.title = t.title;
        rows.push_back(row);
    }
    const auto runsOn = [&](Date day) {
        std::vector<std::optional<std::int64_t>> result;
        for (const auto& row : MacTimelinePreviewComposer::annotateRuns(rows, byId, runs, {water, stretch}, day,
                                                                        Calendar::current()))
            result.push_back(row.run);
        return result;
    };
    using Runs = std::vector<std::optional<std::int64_t>>;
    EXPECT_EQ(runsOn(at(2025, 3, 5)), (Runs{5, 0, std::nullopt, std::nullopt}));
    EXPECT_EQ(runsOn(at(2025, 3, 4)), (Runs{std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
}

TEST_F(TimelineValues, ReachDaysAndClamp)
{
    const MacTimelineReach reach{at(2025, 3, 29), at(2025, 4, 1)};
    EXPECT_EQ(reach.days(Calendar::current()),
              (std::vector<Date>{at(2025, 3, 29), at(2025, 3, 30), at(2025, 3, 31), at(2025, 4, 1)}));
    EXPECT_EQ(reach.clamp(at(2025, 1, 1, 9), Calendar::current()), at(2025, 3, 29));
    EXPECT_EQ(reach.clamp(at(2025, 5, 1, 9), Calendar::current()), at(2025, 4, 1));
    EXPECT_EQ(reach.clamp(at(2025, 3, 30, 9), Calendar::current()), at(2025, 3, 30));
}

} // namespace
} // namespace tev::timelinetest
