#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"
#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Day/MacMonthGrid.h"
#include "TevMac/Goals/MacDayCountTile.h"
#include "TevMac/Goals/MacGoalCard.h"
#include "TevMac/Goals/MacGoalEditor.h"
#include "TevMac/Goals/MacGoalPage.h"
#include "TevMac/Goals/MacGoalRow.h"
#include "TevMac/Goals/MacGoalsCards.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacMotion.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace tev;

namespace {

struct GoalViews : ::testing::Test {
    ScopedLocaleOverride english {Locale("en_US")};
    ScopedTimeZoneOverride zone {*TimeZone::fromIdentifier(QStringLiteral("America/New_York"))};
    Calendar calendar = Calendar::current();
    Date today = day(2026, 3, 2);

    Date day(int y, int m, int d, int hour = 0) const { return *Calendar::current().date(y, m, d, hour); }
    Goal goal(GoalKind kind, Date eventDate, const QString& title = QStringLiteral("Trip")) const
    {
        Goal g;
        g.id = Uuid::create();
        g.title = title;
        g.kind = kind;
        g.eventDate = eventDate;
        g.createdAt = day(2026, 2, 1);
        return g;
    }
    static void processEvents()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

// What a widget paints over a clear ground (without its window's background).
QImage painted(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

GoalsRoad roadOf(std::vector<double> fractions, bool reachesBeyond = false)
{
    GoalsRoad road;
    for (size_t i = 0; i < fractions.size(); ++i) {
        Goal g;
        g.id = Uuid::create();
        g.title = QStringLiteral("Goal %1").arg(i + 1);
        road.items.push_back(g);
        road.stops.push_back({g.id, int(i), fractions[i], i == 0});
    }
    road.reachesBeyond = reachesBeyond;
    return road;
}

} // namespace

TEST(GoalsRoadGeometry, LengthsPositionsMarksAndClusters)
{
    using G = MacGoalsRoadGeometry;
    EXPECT_DOUBLE_EQ(G::length(300, false), 287);
    EXPECT_DOUBLE_EQ(G::length(300, true), 277);
    EXPECT_DOUBLE_EQ(G::x(1, 300, true), 283.5) << "the last stop; the line runs on to the arrow at 298.5";
    EXPECT_DOUBLE_EQ(G::x(0, 300, false), 6.5) << "a goal due today sits on the today mark";
    EXPECT_DOUBLE_EQ(G::length(5, false), 1);
    EXPECT_EQ(G::monthLimit(G::length(300, false)), 3);
    EXPECT_EQ(G::monthLimit(G::length(600, false)), 7);
    EXPECT_EQ(G::monthLimit(100), 1);
    EXPECT_EQ(G::fraction(-20, 300, false), 0.0) << "left of the start clamps";
    EXPECT_EQ(G::fraction(400, 300, false), 1.0);
    EXPECT_FALSE(G::fraction(10, 0, false)) << "before the width is known";

    // Four goals on one day: three drawn, stacked upwards; the fourth, when selected, takes the
    // third place, large.
    const GoalsRoad road = roadOf({0.5, 0.5, 0.5, 0.5});
    using Look = G::Dot::Look;
    const auto dots = G::dots(road, 300, 0);
    ASSERT_EQ(dots.size(), 3u);
    EXPECT_EQ(dots[0].look, Look::selected) << "no selection: the lead stop is the large disc";
    EXPECT_DOUBLE_EQ(dots[0].centre.y(), 25);
    EXPECT_DOUBLE_EQ(dots[1].centre.y(), 25 - 6.5 - 1 - 3.25);
    const auto fourth = G::dots(road, 300, 3);
    ASSERT_EQ(fourth.size(), 3u);
    EXPECT_EQ(fourth[0].look, Look::ring);
    EXPECT_EQ(fourth[2].index, 3);
    EXPECT_EQ(fourth[2].look, Look::selected);
}

TEST_F(GoalViews, TheRoadsScrubReachesStopsOnceAndChoosesTheLast)
{
    const GoalsRoad road = roadOf({0, 0.5, 1});
    QStringList log;
    std::optional<Uuid> lifted;
    MacGoalsRoadNavigator::Callbacks cb;
    cb.setLifted = [&](std::optional<Uuid> id) { lifted = id; };
    cb.onReach = [&](const Uuid& id) { log << id.uuidString(); };
    std::optional<Uuid> chosen;
    cb.onChoose = [&](const Uuid& id) { chosen = id; };
    int moved = -1;
    QString page;
    cb.onScrubbed = [&](int n, const QString& p) { moved = n, page = p; };
    MacGoalsRoadNavigator nav({road, GoalKind::countdown, today, std::nullopt}, cb);
    nav.resize(300, nav.height());
    nav.show();
    const int y = nav.height() - 20;
    QTest::mousePress(&nav, Qt::LeftButton, {}, QPoint(6, y));
    EXPECT_EQ(lifted, road.stops[0].id);
    EXPECT_EQ(nav.selectedIndex(), 0);
    QMouseEvent move(QEvent::MouseMove, QPointF(150, y), nav.mapToGlobal(QPointF(150, y)), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&nav, &move);
    QMouseEvent back(QEvent::MouseMove, QPointF(152, y), nav.mapToGlobal(QPointF(152, y)), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&nav, &back); // the same stop: nothing new
    QMouseEvent far(QEvent::MouseMove, QPointF(500, y), nav.mapToGlobal(QPointF(500, y)), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&nav, &far); // beyond the end clamps to the last stop
    QCoreApplication::sendEvent(&nav, &move);
    EXPECT_EQ(log.size(), 4) << "a reach per change of stop only";
    QTest::mouseRelease(&nav, Qt::LeftButton, {}, QPoint(150, y));
    EXPECT_EQ(moved, 3) << "three goals reached, some twice";
    EXPECT_EQ(page, "countdowns");
    EXPECT_FALSE(lifted) << "the lift ends with the scrub";
    EXPECT_EQ(chosen, road.stops[1].id);
    EXPECT_FALSE(nav.finger());

    // A click without movement is a scrub at one point.
    moved = -1;
    QTest::mouseClick(&nav, Qt::LeftButton, {}, QPoint(290, y));
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(chosen, road.stops[2].id);
}

TEST_F(GoalViews, TheRoadIsOneAdjustableElement)
{
    GoalsRoad road = roadOf({0.1, 0.6});
    road.items[0] = goal(GoalKind::goal, day(2026, 3, 3), QStringLiteral("Swim"));
    road.items[1] = goal(GoalKind::goal, day(2026, 4, 3), QStringLiteral("Run"));
    road.stops[0].id = road.items[0].id;
    road.stops[1].id = road.items[1].id;
    std::vector<Uuid> chose;
    MacGoalsRoadNavigator::Callbacks cb;
    cb.onChoose = [&](const Uuid& id) { chose.push_back(id); };
    MacGoalsRoadNavigator nav({road, GoalKind::goal, today, std::nullopt}, cb);
    EXPECT_EQ(nav.accessibleName(), "2 goals ahead");
    EXPECT_EQ(nav.spokenValue(), "Swim, Tomorrow, March 3, 1 of 2");
    nav.adjust(-1);
    EXPECT_TRUE(chose.empty()) << "before the first stop nothing happens";
    nav.adjust(+1);
    EXPECT_EQ(chose, (std::vector<Uuid> {road.items[1].id}));
    nav.setInputs({road, GoalKind::goal, today, road.items[1].id});
    EXPECT_TRUE(nav.spokenValue().endsWith("2 of 2"));
    nav.adjust(+1);
    EXPECT_EQ(chose.size(), 1u) << "past the last stop nothing happens";
}

TEST_F(GoalViews, TheRoadDrawsItsDiscRingAndArrowhead)
{
    GoalsRoad road = roadOf({0, 1}, true);
    MacGoalsRoadView view;
    view.resize(300, int(MacGoalsRoadGeometry::height));
    view.setRoad(road, 1);
    const QImage image = painted(view);
    const auto alpha = [&](double x, double y) { return qAlpha(image.pixel(int(x), int(y))); };
    EXPECT_GT(alpha(283.5, 25), 200) << "the selected stop's disc";
    EXPECT_LT(alpha(283.5, 25 - 7.3), 40) << "the rim cut around the disc";
    EXPECT_GT(alpha(6.5 + 4.2, 25), 150) << "the lead stop's ring";
    EXPECT_LT(alpha(6.5 + 1.5, 25 - 1.5), 40) << "the ring's hole";
    EXPECT_GT(alpha(298, 25), 60) << "the arrowhead's tip";
    EXPECT_LT(alpha(150, 10), 10) << "nothing above the line";
}

TEST_F(GoalViews, ListCardsFiguresNamesAndClicks)
{
    QStringList clicks;
    MacGoalListCard::Callbacks cb;
    cb.onSelect = [&](MacRowClick click) {
        clicks << (click == MacRowClick::plain ? "plain" : click == MacRowClick::toggle ? "toggle" : "extend");
    };
    cb.onOpen = [&] { clicks << "open"; };
    cb.onOpenEditor = [&] { clicks << "editor"; };
    const Goal trip = goal(GoalKind::countdown, day(2026, 3, 14));
    MacGoalListCard card({trip, false, false, false, today, 0}, cb);
    card.resize(400, card.heightForWidth(400));
    card.show();
    EXPECT_EQ(card.accessibleName(), "Trip, 12 days, Saturday, March 14");
    EXPECT_EQ(card.figureWords(), std::make_pair(QString("12"), QString("days")));

    const QPoint middle(200, 20);
    QTest::mouseClick(&card, Qt::LeftButton, {}, middle);
    QTest::mouseClick(&card, Qt::LeftButton, Qt::ControlModifier, middle);
    QTest::mouseClick(&card, Qt::LeftButton, Qt::ShiftModifier, middle);
    QTest::mouseClick(&card, Qt::LeftButton, Qt::MetaModifier, middle);
    QTest::mouseDClick(&card, Qt::LeftButton, {}, middle);
    EXPECT_EQ(clicks, (QStringList {"plain", "open", "toggle", "extend", "editor"}));

    // The card keeps its height whichever figure it shows, on one baseline.
    const int height = card.heightForWidth(400);
    const double baseline = card.figureBaseline();
    for (const Date date : {today, day(2026, 2, 20)}) {
        Goal other = trip;
        other.eventDate = date;
        card.setInputs({other, false, false, false, today, 0});
        EXPECT_EQ(card.heightForWidth(400), height);
        EXPECT_DOUBLE_EQ(card.figureBaseline(), baseline);
    }
    Goal past = trip;
    past.eventDate = day(2026, 2, 20);
    card.setInputs({past, false, false, false, today, 0});
    EXPECT_EQ(card.figureWords().first, "Past");
}

TEST_F(GoalViews, ALiftedCardCastsItsShadow)
{
    const Goal trip = goal(GoalKind::goal, day(2026, 3, 14));
    MacGoalListCard card({trip, false, false, false, today, 0}, {});
    MacEnvironment::set<MacEnv::ReduceMotion>(&card, std::optional<bool>(true));
    card.resize(400, card.heightForWidth(400));
    const auto belowSurface = [&] {
        const QImage image = painted(card);
        return qAlpha(image.pixel(200, card.height() - 8));
    };
    EXPECT_EQ(belowSurface(), 0);
    card.setInputs({trip, false, false, true, today, 0});
    EXPECT_GT(belowSurface(), 0) << "the floor shadow under a lifted card";
    EXPECT_DOUBLE_EQ(card.liftScale(), 1.0) << "no scale under reduce motion";
}

TEST_F(GoalViews, PopsPlayOncePerRaiseOnTheSleepClock)
{
    TestSleepClock clock;
    const Goal trip = goal(GoalKind::goal, day(2026, 3, 14));
    MacGoalListCard card({trip, false, false, false, today, 0}, {});
    card.setSleepClock(&clock);
    card.setInputs({trip, false, false, false, today, 1});
    EXPECT_TRUE(card.isPopping());
    clock.advance(std::chrono::milliseconds(150));
    processEvents();
    EXPECT_FALSE(card.isPopping());
    card.setInputs({trip, false, false, false, today, 2});
    EXPECT_TRUE(card.isPopping()) << "a later raise pops again";
    EXPECT_EQ(card.popsStarted(), 2);
    clock.advance(std::chrono::milliseconds(150));
    processEvents();

    MacEnvironment::set<MacEnv::ReduceMotion>(&card, std::optional<bool>(true));
    card.setInputs({trip, false, false, false, today, 3});
    EXPECT_FALSE(card.isPopping());
    EXPECT_EQ(card.popsStarted(), 2) << "none under reduce motion";

    // The tile's pop is a dip to 0.85 and back; none under reduce motion.
    EXPECT_DOUBLE_EQ(macCompletionPopScale(0), 1);
    EXPECT_NEAR(macCompletionPopScale(0.12), 0.85, 0.02);
    EXPECT_DOUBLE_EQ(macCompletionPopScale(macCompletionPopSeconds), 1);
    MacDayCountTile tile;
    MacEnvironment::set<MacEnv::ReduceMotion>(&tile, std::optional<bool>(true));
    tile.setPop(1);
    EXPECT_FALSE(tile.isPopping());
}

TEST_F(GoalViews, TileWordsGiveWayToTheHoverGlyph)
{
    MacSteppedAnimationClock animation;
    MacDayCountTile tile;
    tile.setFace(MacDayCountTileRule::Face::count(12));
    const QImage words = painted(tile);
    tile.setHovered(true);
    animation.advanceBy(400);
    EXPECT_DOUBLE_EQ(tile.wordsOpacity(), 0);
    const QImage glyph = painted(tile);
    // The words (count over unit) reach the tile's lower part; the check mark stays central.
    int changedBelow = 0;
    for (int y = 36; y < 44; ++y)
        for (int x = 8; x < 38; ++x)
            changedBelow += words.pixel(x, y) != glyph.pixel(x, y);
    EXPECT_GT(changedBelow, 10) << "the unit is gone under the glyph";
    EXPECT_EQ(words.pixel(1, 24), glyph.pixel(1, 24)) << "the tile itself stays";
}

TEST_F(GoalViews, RowsNameTheirTileAndRouteClicks)
{
    QStringList clicks;
    int toggles = 0;
    MacGoalRow::Callbacks cb;
    cb.onSelect = [&](MacRowClick click) {
        clicks << (click == MacRowClick::plain ? "plain" : click == MacRowClick::toggle ? "toggle" : "extend");
    };
    cb.onOpen = [&] { clicks << "open"; };
    cb.onOpenEditor = [&] { clicks << "editor"; };
    cb.onToggle = [&] { ++toggles; };
    const Goal trip = goal(GoalKind::countdown, day(2026, 3, 14));
    MacGoalRow row({trip, false, false, today, 0, "Complete"}, cb);
    row.resize(420, row.sizeHint().height());
    row.show();
    EXPECT_EQ(row.accessibleName(), "Trip");
    EXPECT_EQ(macAccessible(&row).value, "Countdown, 12 days left");
    EXPECT_EQ(row.tileButton()->accessibleName(), "Complete Trip");
    const QPoint title(200, row.height() / 2);
    QTest::mouseClick(&row, Qt::LeftButton, Qt::ControlModifier, title);
    QTest::mouseClick(&row, Qt::LeftButton, Qt::ShiftModifier, title);
    QTest::mouseDClick(&row, Qt::LeftButton, {}, title);
    EXPECT_EQ(clicks, (QStringList {"toggle", "extend", "editor"}));
    clicks.clear();
    QTest::mouseClick(row.tileButton(), Qt::LeftButton, {}, QPoint(23, 24));
    EXPECT_EQ(toggles, 1);
    EXPECT_TRUE(clicks.isEmpty()) << "the tile only toggles";

    // A request for this row opens its popover once and clears; another row's stays.
    std::optional<Uuid> request = Uuid::create();
    row.takeDateRequest(request);
    EXPECT_TRUE(request);
    EXPECT_FALSE(row.openPopover());
    request = trip.id;
    row.takeDateRequest(request);
    EXPECT_FALSE(request);
    ASSERT_TRUE(row.openPopover());
    row.openPopover()->close();
}

TEST_F(GoalViews, DatePopoversAskAndBoundByState)
{
    Goal concert = goal(GoalKind::countdown, day(2026, 2, 20));
    concert.isCompleted = true;
    concert.completedAt = day(2026, 2, 21, 20);
    const MacDatePopover::Inputs done = MacGoalDatePopover::inputs(concert, today, {});
    EXPECT_EQ(done.title, "When did it happen?");
    EXPECT_EQ(done.selected, day(2026, 2, 21));
    EXPECT_FALSE(done.firstSelectableDay);
    EXPECT_EQ(done.lastSelectableDay, today) << "no day after today";

    const Goal late = goal(GoalKind::goal, day(2026, 2, 27));
    EXPECT_EQ(MacGoalDatePopover::inputs(late, today, {}).firstSelectableDay, day(2026, 2, 27));
    const Goal ahead = goal(GoalKind::goal, day(2026, 3, 9));
    EXPECT_EQ(MacGoalDatePopover::inputs(ahead, today, {}).firstSelectableDay, today);
    const MacDatePopover::Inputs when = MacGoalWhenPopover::inputs(ahead, today, {});
    EXPECT_EQ(when.selected, today) << "a goal ahead preselects today";
    EXPECT_TRUE(when.returnPicksSelection);
}

namespace {
struct EditorLog {
    QStringList acts;
    MacGoalEditor::Callbacks callbacks()
    {
        MacGoalEditor::Callbacks cb;
        cb.onCreate = [this](const QString& title, Date) { acts << "create " + title; };
        cb.onSave = [this](std::optional<QString> title, std::optional<Date> day) {
            acts << QString("save %1 %2").arg(title.value_or("-"), day ? "day" : "-");
        };
        cb.onToggle = [this] { acts << "toggle"; };
        cb.onDelete = [this] { acts << "delete"; };
        cb.onClose = [this] { acts << "close"; };
        return cb;
    }
};

void key(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}
} // namespace

TEST_F(GoalViews, TheEditorsReturnAndEscape)
{
    MacGoalEditor::Clock clock {[this] { return day(2026, 3, 2, 12); }, [] { return 5; }};
    EditorLog log;
    MacGoalEditor fresh(GoalKind::goal, {Uuid::create(), std::nullopt, std::nullopt}, {}, log.callbacks(), clock);
    fresh.titleField()->setText("  Run 10k ");
    fresh.submit();
    const Goal trip = goal(GoalKind::goal, day(2026, 3, 14));
    MacGoalEditor existing(GoalKind::goal, {Uuid::create(), trip, std::nullopt}, {trip}, log.callbacks(), clock);
    existing.submit(); // unchanged: nothing
    existing.titleField()->setText("Trip to Oslo");
    existing.submit();
    key(&existing, Qt::Key_Escape);
    EXPECT_EQ(log.acts, (QStringList {"create Run 10k", "save Trip to Oslo -", "close"}));
    EXPECT_TRUE(fresh.holdsUnsavedWords());
    EXPECT_TRUE(existing.holdsUnsavedWords());
    ASSERT_TRUE(existing.keptWords());
    EXPECT_EQ(std::get<MacKeptGoalWords>(*existing.keptWords()).title, "Trip to Oslo");

    // Only the day changed: Save hands back the day alone.
    log.acts.clear();
    MacGoalEditor moved(GoalKind::goal, {Uuid::create(), trip, std::nullopt}, {trip}, log.callbacks(), clock);
    moved.pick(day(2026, 3, 20), false);
    EXPECT_EQ(moved.footState().confirm, "Save changes");
    key(&moved, Qt::Key_Return);
    EXPECT_EQ(log.acts, (QStringList {"save - day"}));
    EXPECT_EQ(moved.tileFace(), MacDayCountTileRule::Face::count(18)) << "the tile follows the picked day";
}

TEST_F(GoalViews, TheEditorFollowsTheStoredItem)
{
    MacGoalEditor::Clock clock {[this] { return day(2026, 3, 2, 12); }, [] { return 5; }};
    EditorLog log;
    Goal trip = goal(GoalKind::goal, day(2026, 3, 14));
    MacGoalEditor editor(GoalKind::goal, {Uuid::create(), trip, std::nullopt}, {trip}, log.callbacks(), clock);
    Goal renamed = trip;
    renamed.title = "Trip to Oslo";
    editor.setGoals({renamed});
    EXPECT_EQ(editor.title(), "Trip to Oslo") << "an untouched title follows a rename";
    editor.titleField()->setText("Trip to Bergen");
    renamed.title = "Trip to Tromsø";
    editor.setGoals({renamed});
    EXPECT_EQ(editor.title(), "Trip to Bergen") << "typed words stay";
    Goal completed = renamed;
    completed.isCompleted = true;
    completed.completedAt = day(2026, 3, 1, 9);
    editor.setGoals({completed});
    EXPECT_EQ(editor.heading()->text(), "When did you do it?");
    EXPECT_EQ(editor.day(), day(2026, 3, 1)) << "the day now means the completion day";
    EXPECT_TRUE(log.acts.isEmpty());
    editor.setGoals({});
    EXPECT_EQ(log.acts, (QStringList {"close"})) << "deleted elsewhere closes the editor";

    // An item the list never held is edited as the copy it came with and stays open.
    log.acts.clear();
    MacGoalEditor unlisted(GoalKind::goal, {Uuid::create(), trip, std::nullopt}, {}, log.callbacks(), clock);
    unlisted.setGoals({});
    EXPECT_TRUE(log.acts.isEmpty());
}

TEST_F(GoalViews, AMousePickLeavesTheGrid)
{
    MacGoalEditor::Clock clock {[this] { return day(2026, 3, 2, 12); }, [] { return 5; }};
    EditorLog log;
    MacGoalEditor editor(GoalKind::goal, {Uuid::create(), std::nullopt, std::nullopt}, {}, log.callbacks(), clock);
    editor.resize(580, 520);
    editor.show();
    processEvents();
    MacMonthGrid* grid = editor.picker()->grid();
    grid->setFocus(Qt::TabFocusReason);
    // A keyboard pick keeps the focus on the grid.
    editor.pick(day(2026, 3, 10), false);
    processEvents();
    EXPECT_TRUE(grid->hasFocus() || !editor.isActiveWindow());
    const Date before = editor.day();
    // Days from the open day onwards can be picked: try the grid's lower rows.
    for (int y = grid->height() - 10; y > grid->height() / 2 && editor.day() == before; y -= 14)
        QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(grid->width() / 2, y));
    processEvents();
    EXPECT_NE(editor.day(), before) << "the click picked a day";
    EXPECT_FALSE(grid->hasFocus()) << "a click leaves the grid";
    // The keyboard is still the editor's: Return creates with the picked day.
    editor.titleField()->setText(QStringLiteral("Concert tickets"));
    grid->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(editor.day()).center().toPoint());
    processEvents();
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_TRUE(editor.isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == &editor);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(log.acts, (QStringList {QStringLiteral("create Concert tickets")}));
}

TEST_F(GoalViews, TheCardFollowsItsItemAndTheOpenDay)
{
    Date open = day(2026, 3, 1); // 04:59 with the boundary at 5
    MacGoalViewsContext context;
    context.openDay = [&] { return open; };
    QStringList acts;
    MacGoalCard::Callbacks cb;
    cb.onClose = [&] { acts << "close"; };
    cb.onToggle = [&] { acts << "toggle"; };
    const Goal trip = goal(GoalKind::goal, day(2026, 3, 14));
    MacGoalCard card(trip, true, {trip}, context, cb);
    card.resize(580, 600);
    card.show();
    processEvents();
    ASSERT_TRUE(card.detail()->notes());
    EXPECT_EQ(card.focusTarget(), MacGoalFocus::newNote());
    EXPECT_EQ(card.focusWidget(), card.detail()->notes()->pad()) << "writesNote puts the caret in the pad";
    EXPECT_EQ(card.detail()->figure()->words(), std::make_pair(QString("13"), QString("days to go")));

    open = day(2026, 3, 2); // 05:00: the open day turns
    card.openDayChanged();
    EXPECT_EQ(card.detail()->figure()->words().first, "12");

    Goal done = trip;
    done.isCompleted = true;
    done.completedAt = day(2026, 3, 2, 9);
    card.setGoals({done});
    EXPECT_EQ(card.foot()->confirmButton()->text(), "Uncomplete goal");
    EXPECT_EQ(card.detail()->figure()->words().first, "Done");
    EXPECT_FALSE(card.detail()->notes()) << "a completed item without notes shows none";
    key(&card, Qt::Key_Return);
    EXPECT_TRUE(acts.isEmpty()) << "Return does not complete";
    card.setGoals({});
    EXPECT_EQ(acts, (QStringList {"close"}));
}

TEST_F(GoalViews, TheGoalPageTakesItsRequestOnceAndTheSetPageListsSix)
{
    const Goal trip = goal(GoalKind::countdown, day(2026, 2, 27));
    std::optional<Date> completedOn;
    MacGoalPage::Callbacks cb;
    cb.onCompleteOn = [&](Date d) { completedOn = d; };
    MacGoalPage page(trip, today, {}, cb);
    page.resize(480, 600);
    page.show();
    EXPECT_EQ(page.completeButton()->text(), "Complete countdown");
    std::optional<Uuid> request = Uuid::create();
    page.takeWhenRequest(request);
    EXPECT_TRUE(request) << "another goal's request stays";
    EXPECT_FALSE(page.whenPopover());
    request = trip.id;
    page.takeWhenRequest(request);
    EXPECT_FALSE(request);
    ASSERT_TRUE(page.whenPopover());
    page.whenPopover()->close();
    Goal done = trip;
    done.isCompleted = true;
    page.setItem(done, today);
    EXPECT_EQ(page.completeButton()->text(), "Uncomplete countdown");

    std::vector<Goal> six;
    for (int i = 0; i < 6; ++i)
        six.push_back(goal(GoalKind::goal, day(2026, 4, 1 + i), QStringLiteral("Goal %1").arg(i + 1)));
    MacGoalSetPage all(six, GoalKind::goal, "Complete", {}, {});
    EXPECT_EQ(all.titleView()->text(), "6 goals selected");
    EXPECT_EQ(all.listedNames().size(), 6);
    EXPECT_FALSE(all.moreLine());
    six.push_back(goal(GoalKind::goal, day(2026, 4, 9), QStringLiteral("Goal 7")));
    MacGoalSetPage seven(six, GoalKind::goal, "Complete", {}, {});
    EXPECT_EQ(seven.listedNames().size(), 6);
    ASSERT_TRUE(seven.moreLine());
    EXPECT_EQ(seven.moreLine()->text(), "and 1 more");
    EXPECT_EQ(MacGoalSetPage::title(2, GoalKind::countdown), "2 countdowns selected");
}
