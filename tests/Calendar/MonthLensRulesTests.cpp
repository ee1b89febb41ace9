#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Calendar/MacMonthCellLines.h"
#include "TevMac/Calendar/MacMonthDayListRules.h"
#include "TevMac/Calendar/MacMonthEntry.h"
#include "TevMac/Calendar/MacMonthLensRules.h"
#include "TevMac/Calendar/MacMonthStills.h"
#include "TevMac/Models/CalendarGridDays.h"

#include <gtest/gtest.h>

namespace MonthLensRulesTests {
using namespace tev;
using Kind = MacMonthEntry::Kind;

class MonthRules : public ::testing::Test {
protected:
    TestClock clock;
    ScopedCurrentOverride pinned{clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US")};

    void SetUp() override { clock.set(at(2025, 3, 5, 10)); }

    static Date at(int y, int m, int d, int hour = 0, int minute = 0)
    {
        return *Calendar::current().date(y, m, d, hour, minute);
    }
    static MacMonthEntry entry(const QString& title, Kind kind, double order = 0, bool pinned = false)
    {
        MacMonthEntry e;
        e.id = title;
        e.title = title;
        e.kind = kind;
        e.order = order;
        e.isPinned = pinned;
        return e;
    }
    static MacMonthEntry timed(const QString& title, Date start, double order = 0)
    {
        MacMonthEntry e = entry(title, Kind::timed, order);
        e.event = EventOccurrenceRef{title, start, false};
        return e;
    }
    static MacMonthEntry todo(const QString& title, bool done = false, bool repeats = false)
    {
        MacMonthEntry e = entry(title, Kind::todo);
        e.isCompleted = done;
        e.repeats = repeats;
        return e;
    }
    static QStringList titles(const std::vector<MacMonthEntry>& entries)
    {
        QStringList out;
        for (const MacMonthEntry& e : entries)
            out.append(e.title);
        return out;
    }
    static MacTimelinePreviewRow row(const QString& title, MacTimelinePreviewRow::Kind kind, bool pinned = false)
    {
        MacTimelinePreviewRow r;
        r.id = title;
        r.kind = kind;
        r.title = title;
        r.isPinned = pinned;
        r.timeLabel = QStringLiteral("9:00");
        return r;
    }
};

TEST_F(MonthRules, CellOrderTable)
{
    struct Case {
        const char* name;
        std::vector<MacMonthEntry> in;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"all-day first, even ahead of a pinned event, in given order",
         {entry("T", Kind::timed, 0, true), entry("A2", Kind::allDay, 9), entry("A1", Kind::allDay, 1)},
         {"A2", "A1", "T"}},
        {"pinned timed before an unpinned to-do of smaller order",
         {entry("todo", Kind::todo, 1), entry("pinned", Kind::timed, 7, true)},
         {"pinned", "todo"}},
        {"smaller order first", {entry("b", Kind::todo, 2), entry("a", Kind::timed, 1)}, {"a", "b"}},
        {"to-do before timed at equal order", {entry("ev", Kind::timed, 3), entry("td", Kind::todo, 3)}, {"td", "ev"}},
        {"two to-dos at equal order keep input order",
         {entry("x", Kind::todo, 3), entry("y", Kind::todo, 3)},
         {"x", "y"}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(titles(MacMonthEntry::cellOrdered(c.in)), c.expected) << c.name;

    EXPECT_TRUE(MacMonthEntry::planEntries({entry("A", Kind::allDay)}).empty());
    EXPECT_EQ(titles(MacMonthEntry::planEntries({entry("t", Kind::todo, 1), entry("A", Kind::allDay), entry("e", Kind::timed, 0)})),
              (QStringList{"e", "t"}));
}

TEST_F(MonthRules, PreviewEntriesNumberRowsAndMarkOnlyRepeatingTodos)
{
    const Date day = at(2025, 3, 5);
    const Uuid repeating = Uuid::create();
    const Uuid single = Uuid::create();
    MacTimelineDayPreview preview;
    preview.day = day;
    MacTimelinePreviewChip chip;
    chip.id = QStringLiteral("chip");
    chip.title = QStringLiteral("Holiday");
    chip.occurrence = {QStringLiteral("h"), day, false};
    preview.allDay = {chip};
    preview.pinned = {row(QStringLiteral("Standup"), EventOccurrenceRef{QStringLiteral("s"), at(2025, 3, 5, 9), false}, true)};
    preview.plan = {row(QStringLiteral("Walk"), repeating),
                    row(QStringLiteral("Overnight"), EventOccurrenceRef{QStringLiteral("o"), at(2025, 3, 4, 22), false})};
    preview.record = {row(QStringLiteral("Done"), single)};
    preview.record[0].isCompleted = true;

    const std::vector<MacMonthEntry> lines = MacMonthEntry::entries(preview, {repeating});
    ASSERT_EQ(titles(lines), (QStringList{"Holiday", "Standup", "Walk", "Overnight", "Done"}));
    EXPECT_EQ(lines[0].kind, Kind::allDay);
    EXPECT_EQ(lines[0].order, 0);
    EXPECT_FALSE(lines[0].timeLabel);
    EXPECT_TRUE(lines[1].isPinned);
    EXPECT_EQ(lines[1].timeLabel, QStringLiteral("9:00"));
    EXPECT_EQ(lines[2].order, 1);
    EXPECT_TRUE(lines[2].repeats);
    EXPECT_FALSE(lines[3].timeLabel) << "an event that began the day before has no time on this day";
    EXPECT_FALSE(lines[3].repeats);
    EXPECT_EQ(lines[4].order, 3);
    EXPECT_TRUE(lines[4].isCompleted);
    EXPECT_FALSE(lines[4].repeats);

    EXPECT_TRUE(MacMonthEntry::entries(MacTimelineDayPreview{}, {}).empty());
}

TEST_F(MonthRules, MonthWeeksTable)
{
    const Calendar calendar = Calendar::current();
    struct Case {
        Date month;
        int firstWeekday;
        size_t rows;
        Date first;
    };
    const std::vector<Case> cases = {
        {at(2026, 2, 10), 1, 4, at(2026, 2, 1)},   // 28 days from a Sunday
        {at(2026, 2, 10), 2, 5, at(2026, 1, 26)},  // the same February from Monday
        {at(2026, 3, 31), 2, 6, at(2026, 2, 23)},  // the 1st is a Sunday: six days before it
        {at(2026, 3, 15), 1, 5, at(2026, 3, 1)},
        {at(2025, 8, 1), 1, 6, at(2025, 7, 27)},   // 31 days from a Friday
        {at(2025, 3, 5), 2, 6, at(2025, 2, 24)},
    };
    for (const Case& c : cases) {
        const auto weeks = monthWeeks(c.month, c.firstWeekday, calendar);
        ASSERT_EQ(weeks.size(), c.rows) << c.month.secondsSince1970();
        for (const auto& week : weeks)
            EXPECT_EQ(week.size(), 7u);
        EXPECT_EQ(weeks.front().front(), c.first);
        EXPECT_EQ(monthGridDays(c.month, c.firstWeekday, calendar).size(), c.rows * 7);
    }

    // Held range: from the grid of February through the grid of April.
    const MonthGridRange range = monthGridRange(at(2026, 3, 20), 2, calendar);
    EXPECT_EQ(range.lower, at(2026, 1, 26));
    EXPECT_EQ(range.upper, at(2026, 5, 3));
}

TEST_F(MonthRules, StillsAreKeptUntilTheGenerationChanges)
{
    const Calendar calendar = Calendar::current();
    int generation = 1;
    int reads = 0;
    const Date busy = at(2025, 3, 4);
    MacMonthStills::Source source;
    source.generation = [&] { return generation; };
    source.dayPreview = [&](Date day) {
        ++reads;
        MacTimelineDayPreview preview;
        preview.day = day;
        if (day == busy)
            preview.plan = {row(QStringLiteral("Call mum"), Uuid::create())};
        return preview;
    };
    MacMonthStills stills;
    const MacMonthDayEntries march = stills.entries(at(2025, 3, 1), source, 2, {}, calendar);
    EXPECT_EQ(reads, 42);
    ASSERT_EQ(march.size(), 1u);
    EXPECT_EQ(titles(march.at(busy)), QStringList{"Call mum"});

    stills.entries(at(2025, 3, 1), source, 2, {}, calendar);
    EXPECT_EQ(reads, 42) << "served from the cache";
    const MacMonthDayEntries june = stills.entries(at(2025, 6, 1), source, 2, {}, calendar);
    EXPECT_TRUE(june.empty()) << "a month without lines is an empty map";
    const int afterJune = reads;
    stills.entries(at(2025, 6, 1), source, 2, {}, calendar);
    EXPECT_EQ(reads, afterJune);

    ++generation;
    stills.entries(at(2025, 3, 1), source, 2, {}, calendar);
    EXPECT_EQ(reads, afterJune + 42) << "a new generation rebuilds";
    EXPECT_EQ(stills.months().size(), 1u) << "and drops every other month";
    stills.entries(at(2025, 3, 1), source, 1, {}, calendar);
    EXPECT_EQ(stills.key()->firstWeekday, 1);
    EXPECT_EQ(stills.months().size(), 1u);
}

TEST_F(MonthRules, FacesCompareWhatACellDraws)
{
    const Date day = at(2025, 3, 4);
    MacMonthEntry a = todo(QStringLiteral("A"));
    MacMonthEntry b = todo(QStringLiteral("B"));
    MacMonthEntry a2 = a;
    a2.id = QStringLiteral("other");
    a2.order = 9;
    a2.tooltip = QStringLiteral("tip");
    EXPECT_TRUE(monthFacesMatch({{day, {a, b}}}, {{day, {a2, b}}}, {day}));
    EXPECT_FALSE(monthFacesMatch({{day, {a, b}}}, {{day, {b, a}}}, {day}));
    EXPECT_TRUE(monthFacesMatch({}, {{day, {}}}, {day}));
    EXPECT_FALSE(monthFacesMatch({}, {{day, {a}}}, {day}));
    EXPECT_TRUE(monthFacesMatch({}, {{day, {a}}}, {}));
    MacMonthEntry done = a;
    done.isCompleted = true;
    EXPECT_FALSE(monthFacesMatch({{day, {a}}}, {{day, {done}}}, {day}));
}

TEST_F(MonthRules, GridGeometryTable)
{
    using namespace MacMonthLensRules;
    struct Width {
        double grid;
        bool time, tile;
    };
    for (const Width& w : std::vector<Width>{{888, true, true}, {887, false, true}, {748, false, true}, {747, false, false}}) {
        const MacMonthCellLayout layout = cellLayout(120, cellWidth(w.grid), false);
        EXPECT_EQ(layout.showsTime, w.time) << w.grid;
        EXPECT_EQ(layout.showsTile, w.tile) << w.grid;
    }
    EXPECT_EQ(cellWidth(40), 0);

    struct Height {
        double area; // H − 26
        int weeks;
        double pitch;
        int capacity;
        double content;
        bool overflows;
    };
    for (const Height& h : std::vector<Height>{{600, 5, 120, 3, 592, false},
                                               {600, 6, 100, 2, 592, false},
                                               {400, 6, 96, 2, 568, true},
                                               {400, 0, 96, 2, 0, false}}) {
        const double pitch = rowPitch(h.area + 26, h.weeks);
        EXPECT_EQ(pitch, h.pitch) << h.area << " " << h.weeks;
        EXPECT_EQ(cellLayout(pitch, 120, true).capacity, h.capacity);
        EXPECT_EQ(weeksHeight(h.weeks, pitch), h.content);
        EXPECT_EQ(overflows(h.area + 26, h.weeks, pitch), h.overflows);
    }
    EXPECT_EQ(cellLayout(117, 120, true).capacity, 2);
    EXPECT_EQ(cellLayout(118, 120, true).capacity, 3);
    EXPECT_EQ(cellLayout(20, 120, true).capacity, 0);
}

TEST_F(MonthRules, TurnGateAndMonthStep)
{
    using namespace MacMonthLensRules;
    struct Gate {
        MacScrollEdges edges;
        bool up, down;
    };
    for (const Gate& g : std::vector<Gate>{{MacScrollEdges::fits, true, true},
                                           {MacScrollEdges::atStart, true, false},
                                           {MacScrollEdges::atEnd, false, true},
                                           {MacScrollEdges::between, false, false}}) {
        EXPECT_EQ(canTurn(g.edges, -1), g.up);
        EXPECT_EQ(canTurn(g.edges, 1), g.down);
    }
    const Calendar calendar = Calendar::current();
    EXPECT_EQ(neighbourMonth(at(2025, 1, 31), 1, calendar), at(2025, 2, 1));
    EXPECT_EQ(neighbourMonth(at(2025, 1, 31), -1, calendar), at(2024, 12, 1));
    EXPECT_FALSE(neighbourMonth(at(2025, 1, 31), 0, calendar));

    EXPECT_EQ(weekdayLabels(2, calendar).front(), QStringLiteral("Mon"));
    EXPECT_EQ(weekdayLabels(1, calendar).front(), QStringLiteral("Sun"));
    EXPECT_EQ(weekdayLabels(2, calendar).back(), QStringLiteral("Sun"));
}

TEST_F(MonthRules, FoldAndFitTable)
{
    const auto fitted = [](const std::vector<MacMonthEntry>& entries, bool showsTodos, int capacity) {
        const MacMonthCellLines::Folded folded = MacMonthCellLines::foldedLines(entries, showsTodos);
        return MacMonthCellLines::fit(folded.lines, folded.summaries, capacity);
    };

    // Capacity 3, to-dos shown: five lines to write and a routine summary.
    auto fit = fitted({entry("Holiday", Kind::allDay), timed("E1", at(2025, 3, 4, 9), 1), timed("E2", at(2025, 3, 4, 10), 2),
                       todo("T1"), todo("T2"), todo("Walk", false, true)},
                      true, 3);
    EXPECT_EQ(titles(fit.shown), QStringList{"Holiday"});
    EXPECT_EQ(fit.hidden, 4);
    ASSERT_EQ(fit.summaries.size(), 1u);
    EXPECT_EQ(fit.summaries[0], (MacMonthSummary{MacMonthSummary::Kind::routine, 1, false}));

    // Capacity 3, to-dos folded: events by start, then one line for three to-dos.
    fit = fitted({timed("Ten", at(2025, 3, 4, 10), 0), timed("Nine", at(2025, 3, 4, 9), 1), todo("a", true), todo("b", true),
                  todo("c")},
                 false, 3);
    EXPECT_EQ(titles(fit.shown), (QStringList{"Nine", "Ten"}));
    EXPECT_EQ(fit.hidden, 0);
    EXPECT_EQ(fit.summaries, (std::vector<MacMonthSummary>{{MacMonthSummary::Kind::todos, 3, false}}));
    fit = fitted({todo("a", true), todo("b", true)}, false, 3);
    EXPECT_TRUE(fit.summaries.at(0).allDone);

    // All-day lines keep their given order while to-dos are folded.
    fit = fitted({entry("Z", Kind::allDay, 5), entry("Y", Kind::allDay, 1)}, false, 3);
    EXPECT_EQ(titles(fit.shown), (QStringList{"Z", "Y"}));

    // Only repeating to-dos.
    fit = fitted({todo("r1", false, true), todo("r2", false, true)}, true, 3);
    EXPECT_TRUE(fit.shown.empty());
    EXPECT_EQ(fit.summaries, (std::vector<MacMonthSummary>{{MacMonthSummary::Kind::routine, 2, false}}));
    fit = fitted({todo("r1", false, true), todo("r2", false, true)}, false, 3);
    EXPECT_EQ(fit.summaries, (std::vector<MacMonthSummary>{{MacMonthSummary::Kind::todos, 2, false}}));

    struct Case {
        int lines;
        int summaries;
        int capacity;
        int shown, hidden, keptSummaries;
    };
    const MacMonthSummary summary{MacMonthSummary::Kind::todos, 1, false};
    for (const Case& c : std::vector<Case>{{5, 0, 2, 1, 4, 0},
                                           {1, 1, 2, 1, 0, 1},
                                           {2, 1, 1, 0, 2, 0},
                                           {1, 1, 1, 1, 0, 0},
                                           {3, 0, 0, 0, 3, 0},
                                           {0, 1, 1, 0, 0, 1},
                                           {0, 0, 0, 0, 0, 0}}) {
        std::vector<MacMonthEntry> lines(size_t(c.lines), todo("x"));
        const auto out = MacMonthCellLines::fit(lines, std::vector<MacMonthSummary>(size_t(c.summaries), summary), c.capacity);
        EXPECT_EQ(int(out.shown.size()), c.shown) << c.lines << "/" << c.summaries << "/" << c.capacity;
        EXPECT_EQ(out.hidden, c.hidden) << c.lines << "/" << c.summaries << "/" << c.capacity;
        EXPECT_EQ(int(out.summaries.size()), c.keptSummaries) << c.lines << "/" << c.summaries << "/" << c.capacity;
    }
    EXPECT_EQ(MacMonthSummary::title(MacMonthSummary::Kind::todos, 4), QStringLiteral("4 to-dos"));
    EXPECT_EQ(MacMonthSummary::title(MacMonthSummary::Kind::todos, 1), QStringLiteral("1 to-do"));
    EXPECT_EQ(MacMonthSummary::title(MacMonthSummary::Kind::routine, 2), QStringLiteral("2 repeating to-dos"));
}

TEST_F(MonthRules, DayListSelectionWalk)
{
    using namespace MacMonthDayListRules;
    const auto occ = [&](const char* id) { return MacPlanOccurrence{QString::fromLatin1(id), at(2025, 3, 4), std::nullopt}; };
    const std::vector<MacPlanOccurrence> rows = {occ("a"), occ("b"), occ("c")};
    EXPECT_FALSE(moveSelection(std::nullopt, {}, 1));
    EXPECT_EQ(moveSelection(std::nullopt, rows, -1), occ("a"));
    EXPECT_EQ(moveSelection(std::nullopt, rows, 1), occ("a"));
    EXPECT_EQ(moveSelection(occ("gone"), rows, 1), occ("a"));
    EXPECT_EQ(moveSelection(occ("a"), rows, 1), occ("b"));
    EXPECT_EQ(moveSelection(occ("c"), rows, 1), occ("c"));
    EXPECT_EQ(moveSelection(occ("a"), rows, -1), occ("a"));
    EXPECT_EQ(selectEdge(rows, true), occ("c"));
    EXPECT_EQ(selectEdge({occ("a")}, true), occ("a"));
    EXPECT_FALSE(selectEdge({}, false));

    struct Case {
        const char* name;
        std::optional<MacPlanOccurrence> selection;
        std::vector<MacPlanOccurrence> before;
        std::vector<MacPlanOccurrence> after;
        std::optional<MacPlanOccurrence> expected;
    };
    for (const Case& c : std::vector<Case>{
             {"nothing selected", std::nullopt, rows, {occ("a")}, std::nullopt},
             {"still listed elsewhere", occ("b"), rows, {occ("b"), occ("a"), occ("c")}, occ("b")},
             {"middle deleted: the next", occ("b"), rows, {occ("a"), occ("c")}, occ("c")},
             {"last deleted: the one before", occ("c"), rows, {occ("a"), occ("b")}, occ("b")},
             {"only row deleted", occ("a"), {occ("a")}, {}, std::nullopt},
             {"neighbour left with it: the first", occ("b"), rows, {occ("a"), occ("d")}, occ("a")},
             {"new rows arrive", occ("b"), rows, {occ("n"), occ("a"), occ("c")}, occ("c")},
         })
        EXPECT_EQ(reconcileSelection(c.selection, c.before, c.after), c.expected) << c.name;
}

TEST_F(MonthRules, DayListViewportCapAndFades)
{
    using namespace MacMonthDayListRules;
    EXPECT_EQ(viewportCap({}), 460);
    EXPECT_EQ(std::min(viewportCap({}), contentHeight({})), 0);
    const std::vector<double> fifteen(15, 28.0);
    EXPECT_EQ(contentHeight(fifteen), 448);
    EXPECT_EQ(std::min(viewportCap(fifteen), contentHeight(fifteen)), 448);
    EXPECT_EQ(viewportCap(std::vector<double>(16, 28.0)), 434);
    EXPECT_EQ(viewportCap({229, 229}), 460) << "a total of exactly 460 is not cut";
    EXPECT_EQ(viewportCap({930, 10}), 460) << "the first middle already beyond the limit";
    EXPECT_EQ(viewportCap({21, 1000}), 11) << "halves round away from zero";

    EXPECT_EQ(estimatedRowHeights({false, true}, 17, 14), (std::vector<double>{28, 40}));
    EXPECT_EQ(estimatedRowHeights({false, true}, 5, 5), (std::vector<double>{28, 26}));
    EXPECT_EQ(contentHeight(estimatedRowHeights({false, false, false}, 17, 14)), 88);
    EXPECT_TRUE(estimatedRowHeights({}, 17, 14).empty());

    struct Fade {
        double top, bottom, content;
        MacScrollEdgeFade expected;
    };
    for (const Fade& f : std::vector<Fade>{{0, 100, 200, {0, 14}},
                                           {0, 100, 109.6, {0, 10}},
                                           {5.4, 105.4, 200, {5, 14}},
                                           {5.5, 105.5, 200, {6, 14}},
                                           {30, 130, 200, {14, 14}},
                                           {100, 200, 200, {14, 0}},
                                           {-8, 92, 200, {0, 14}}})
        EXPECT_EQ(edgeFade(f.top, f.bottom, f.content), f.expected) << f.top << " " << f.bottom;
}

} // namespace MonthLensRulesTests
