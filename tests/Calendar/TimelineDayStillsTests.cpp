#include "tests/Day/DayPlanTestSupport.h"

#include "TevMac/Calendar/MacTimelinePlanPreview.h"
#include "TevMac/Day/MacAllDayChips.h"
#include "TevMac/Day/MacTodayPane.h"

#include <QApplication>

namespace TimelineDayStillsTests {
using namespace tev;
using tev::plantest::DayPlanTest;

// The Day page with its neighbouring days drawn as timeline pictures from chosen previews, and
// the timeline store's hold recorded.
class TimelineDayStills : public DayPlanTest {
protected:
    std::map<Date, MacTimelineDayPreview> pictures;
    QStringList holdCalls;

    std::unique_ptr<MacTodayPane> pane()
    {
        MacTodayPane::Dependencies deps;
        deps.actions = planDeps();
        deps.list = listDeps();
        deps.listConfig.defaults = fixture.defaults.get();
        deps.listConfig.reduceMotion = true;
        deps.events = MacDayEventSource::of(*calendar, calendarStore);
        deps.todoDueDates = [] { return std::vector<Date>(); };
        deps.post = [](std::function<void()>) {};
        deps.sleepClock = &sleepClock;
        MacTimelinePreviewSource source;
        source.dayPreview = [this](Date day) {
            const auto it = pictures.find(day);
            if (it != pictures.end())
                return it->second;
            MacTimelineDayPreview none;
            none.day = day;
            return none;
        };
        MacTimelinePlanPreview::Config config;
        config.defaults = fixture.defaults.get();
        deps.still = [source, config](Date day, QSize size) -> QWidget* {
            auto* still = new MacTimelinePlanPreview(config);
            still->resize(size);
            still->follow(source, day);
            return still;
        };
        MacTimelineStoreHold::Store hold;
        hold.hold = [this] { holdCalls.append(QStringLiteral("hold")); };
        hold.release = [this] { holdCalls.append(QStringLiteral("release")); };
        hold.setLatestTodos = [this](int revision) { holdCalls.append(QStringLiteral("todos %1").arg(revision)); };
        hold.moveNeedle = [this](QDate first, QDate last, QDate anchor) {
            holdCalls.append(QStringLiteral("days %1 %2 %3").arg(first.day()).arg(last.day()).arg(anchor.day()));
        };
        deps.timelineStore = hold;
        deps.todosRevision = [] { return 7; };
        auto made = std::make_unique<MacTodayPane>(deps);
        made->resize(1000, 700);
        return made;
    }
};

TEST_F(TimelineDayStills, NeighbouringDaysAreTheTimelinesPicturesHeldWhileShown)
{
    MacTimelineDayPreview tomorrow;
    tomorrow.day = at(2025, 3, 6);
    tomorrow.eventsKnown = true;
    MacTimelinePreviewChip holiday;
    holiday.id = QStringLiteral("event-h@0");
    holiday.title = QStringLiteral("Holiday");
    tomorrow.allDay = {holiday};
    MacTimelinePreviewRow standup;
    standup.id = QStringLiteral("event-s@0");
    standup.kind = EventOccurrenceRef{};
    standup.title = QStringLiteral("Standup");
    standup.number = 1;
    standup.timeLabel = QStringLiteral("9:00am");
    MacTimelinePreviewRow plants;
    plants.id = QStringLiteral("todo-A");
    plants.kind = Uuid::create();
    plants.title = QStringLiteral("Water plants");
    plants.number = 2;
    tomorrow.plan = {standup, plants};
    pictures[at(2025, 3, 6)] = tomorrow;

    auto today = pane();
    EXPECT_TRUE(holdCalls.isEmpty()) << "nothing is held before the page shows";
    today->show();
    QApplication::processEvents();
    EXPECT_EQ(holdCalls, (QStringList{"hold", "todos 7", "days 4 6 5"}));

    today->shiftDay(1);
    MacTimelinePlanPreview* still = nullptr;
    for (auto* w : today->findChildren<MacTimelinePlanPreview*>("mac.calendar.today.still"))
        if (w->isVisible())
            still = w;
    ASSERT_TRUE(still) << "a turn slides past the next day's picture";
    EXPECT_EQ(still->content().preview.day, at(2025, 3, 6));
    QStringList rows;
    for (auto* row : still->rowViews())
        rows.append(row->row().title);
    EXPECT_EQ(rows, (QStringList{"Standup", "Water plants"}));
    ASSERT_TRUE(still->chips());
    EXPECT_EQ(still->chips()->findChildren<MacAllDayChips::Face*>().size(), 1);
    EXPECT_TRUE(still->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QImage image = still->grab().toImage();
    auto* chip = still->chips()->findChild<MacAllDayChips::Face*>();
    const QPoint inChip = chip->mapTo(still, QPoint(3, chip->height() / 2));
    EXPECT_NE(image.pixelColor(inChip).alpha(), 0) << "the chip is drawn";
    EXPECT_EQ(holdCalls.last(), "days 5 7 6") << "the hold follows the shown day";

    today->hide();
    EXPECT_EQ(holdCalls.last(), "release");
}

} // namespace TimelineDayStillsTests
