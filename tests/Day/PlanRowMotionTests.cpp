#include "PlanActionsTestSupport.h"

#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Day/MacDayNavigationActions.h"
#include "TevMac/Day/MacPlanRow.h"
#include "TevMac/Day/MacPlanRowFace.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacRowClicks.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/MacTileBurst.h"
#include "TevMac/Kit/TevFontMemo.h"

#include <QDrag>
#include <QFontMetricsF>
#include <QLocale>
#include <QEnterEvent>
#include <QMimeData>
#include <QTest>

namespace PlanRowMotionTests {
using namespace tev;
using tev::plantest::PlanActionsTest;

class PlanRowMotion : public PlanActionsTest {
protected:
    static void enter(QWidget* widget)
    {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)));
        QCoreApplication::sendEvent(widget, &enter);
    }
    static void leave(QWidget* widget)
    {
        QEvent left(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &left);
    }
};

TEST_F(PlanRowMotion, TheTileHoverEasesInAndOutOnTheKitsHoverMotion)
{
    MacSteppedAnimationClock clock;
    const Todo todo = addTodo(QStringLiteral("Call the florist"), at(2025, 3, 5), 0);
    MacPlanRow plan(*actions, DayItem::todo(todo), at(2025, 3, 5));
    plan.setCompleted(true);
    plan.resize(420, plan.sizeHint().height());
    plan.show();
    MacNumberTile* tile = plan.tile();

    // The row's own hover leaves the tile at rest.
    enter(&plan);
    clock.advanceBy(200);
    EXPECT_EQ(tile->hoverProgress(), 0);

    const int duration = MacMotion::hover().durationMs();
    enter(tile);
    EXPECT_EQ(tile->face(), QStringLiteral("arrow.uturn.backward"));
    EXPECT_EQ(tile->hoverProgress(), 0);
    clock.advanceBy(duration / 2);
    const double midway = tile->hoverProgress();
    EXPECT_GT(midway, 0.5); // an ease-out is past half way at half time
    EXPECT_LT(midway, 1);
    clock.advanceBy(duration);
    EXPECT_EQ(tile->hoverProgress(), 1);

    leave(tile);
    EXPECT_EQ(tile->face(), QStringLiteral("checkmark"));
    clock.advanceBy(duration / 2);
    EXPECT_GT(tile->hoverProgress(), 0);
    EXPECT_LT(tile->hoverProgress(), 0.5);
    clock.advanceBy(duration);
    EXPECT_EQ(tile->hoverProgress(), 0);
}

TEST_F(PlanRowMotion, TheTileDrawsTheKitsSymbols)
{
    for (const char* name : {"arrow.uturn.backward", "clock", "flame.fill", "checkmark"})
        EXPECT_TRUE(macHasSymbol(QString::fromLatin1(name))) << name;

    // A "clock" tile paints its symbol: ink in the middle of the tile, none at its corner.
    const Todo todo = addTodo(QStringLiteral("t"), at(2025, 3, 5), 0);
    MacPlanRow plan(*actions, DayItem::todo(todo), at(2025, 3, 5));
    plan.setIcon(QStringLiteral("clock"));
    plan.show();
    EXPECT_EQ(plan.tile()->face(), QStringLiteral("clock"));
    const QImage shown = plan.tile()->grab().toImage();
    const QColor corner = shown.pixelColor(16, 2);
    int inked = 0;
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            inked += shown.pixelColor(x, y) != corner;
    EXPECT_GT(inked, 20);
}

TEST_F(PlanRowMotion, ALongNumberShrinksToFitTheTile)
{
    // A day with thousands of items: the number keeps every digit inside the tile, down to
    // half the number size; short numbers keep the full size.
    MacNumberTile tile;
    const double full = TevFontMemo::serif(tile.metrics().numberSize, TevFontMemo::Weight::medium).pointSizeF();
    for (const int number : {7, 42, 999, 5000, 50000}) {
        tile.setNumber(number);
        const QFont font = tile.numberFont();
        const double advance = QFontMetricsF(font).horizontalAdvance(QLocale().toString(number));
        EXPECT_LE(advance, tile.width() - tile.metrics().radius / 2) << number;
        EXPECT_GE(font.pointSizeF(), full / 2 - 1e-9) << number;
        if (number < 100)
            EXPECT_DOUBLE_EQ(font.pointSizeF(), full) << number;
    }
    tile.setNumber(5000);
    EXPECT_LT(tile.numberFont().pointSizeF(), full);
}

TEST_F(PlanRowMotion, TheTileIsABurstSourceAndTheRowADragSource)
{
    QWidget window;
    auto* content = new QWidget;
    auto* layer = new MacTileBurstLayer(content, sleepClock, &window);
    window.resize(480, 200);
    layer->setGeometry(0, 0, 480, 200);
    const Todo todo = addTodo(QStringLiteral("Call the florist"), at(2025, 3, 5), 0);
    const DayItem item = DayItem::todo(todo);
    auto* plan = new MacPlanRow(*actions, item, at(2025, 3, 5, 15), content);
    plan->setGeometry(0, 0, 480, plan->sizeHint().height());
    window.show();

    const MacTileBurstKey key{item.id(), QDate(2025, 3, 5)};
    EXPECT_EQ(plan->burstKey(), key);
    ASSERT_EQ(layer->center().tiles.count(plan->burstSource()->token()), 1u);
    EXPECT_EQ(layer->center().tiles.at(plan->burstSource()->token()).key, key);
    layer->center().burst(key);
    EXPECT_EQ(layer->center().deck().batches.size(), 1u);

    // A plain press and a move of four points lift the row with its carried rows.
    MacRowDragLift lift;
    QByteArray payload;
    QPoint hotSpot;
    lift.exec = [&payload, &hotSpot](QDrag* drag) {
        payload = drag->mimeData()->data(macPlanRowsMimeType);
        hotSpot = drag->hotSpot();
        return Qt::MoveAction;
    };
    plan->setDragHandle(&lift, MacRowDragHandle{item.id(), {item.id(), QStringLiteral("todo-other")}, true, {}});
    EXPECT_TRUE(lift.isMonitoring());
    const QPointF at = plan->mapTo(&window, QPointF(200, 10));
    const auto send = [&window](QEvent::Type type, QPointF p) {
        QMouseEvent event(type, p, p, window.mapToGlobal(p), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.windowHandle(), &event);
    };
    int opened = 0;
    plan->onOpen = [&opened] { ++opened; };
    send(QEvent::MouseButtonPress, at);
    send(QEvent::MouseMove, at + QPointF(0, 5));
    EXPECT_EQ(MacRowDragging::decodePayloads(payload), (std::vector<QString>{item.id(), QStringLiteral("todo-other")}));
    // The lifted row stays where it was taken under the pointer (its image starts at the
    // window's corner here, the grown frame being cut by the window).
    EXPECT_EQ(hotSpot, at.toPoint());
    // The press became a drag: its release opens nothing.
    send(QEvent::MouseButtonRelease, at + QPointF(0, 5));
    EXPECT_EQ(opened, 0);

    // Without a handle the row is no drag source; a gone row leaves the lift.
    plan->setDragHandle(&lift, std::nullopt);
    EXPECT_FALSE(lift.isMonitoring());
    plan->setDragHandle(&lift, MacRowDragHandle{item.id(), {item.id()}, true, {}});
    delete plan;
    EXPECT_FALSE(lift.isMonitoring());
}

// A row opens on the release of a press that stayed within the drag distance; a press that
// went further is a drag, even when it comes back, and the release opens nothing.
TEST_F(PlanRowMotion, ARowOpensOnReleaseOnlyWhenThePressStayedPut)
{
    QWidget window;
    window.resize(480, 120);
    const Todo todo = addTodo(QStringLiteral("Call the florist"), at(2025, 3, 5), 0);
    auto* plan = new MacPlanRow(*actions, DayItem::todo(todo), at(2025, 3, 5), &window);
    plan->setGeometry(0, 0, 480, plan->sizeHint().height());
    window.show();
    QStringList steps;
    plan->onSelect = [&steps](MacRowClick kind) { steps << (kind == MacRowClick::plain ? "plain" : "other"); };
    plan->onOpen = [&steps] { steps << "open"; };
    const QPointF at = plan->mapTo(&window, QPointF(200, 10));
    const auto send = [&window](QEvent::Type type, QPointF p) {
        QMouseEvent event(type, p, p, window.mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.windowHandle(), &event);
        QCoreApplication::processEvents();
    };
    struct Gesture {
        const char* name;
        std::vector<QPointF> moves;
        QPointF release;
        QStringList steps;
    };
    const std::vector<Gesture> gestures{
        {"still", {}, {}, {"plain", "open"}},
        {"under the distance", {{2, 2}, {3, 0}}, {3, 0}, {"plain", "open"}},
        {"at the distance", {{4, 0}}, {4, 0}, {}},
        {"out and back", {{0, 6}, {0, 1}}, {0, 0}, {}},
    };
    for (const Gesture& g : gestures) {
        steps.clear();
        send(QEvent::MouseButtonPress, at);
        EXPECT_TRUE(steps.isEmpty()) << g.name << ": a press alone does nothing";
        for (QPointF move : g.moves)
            send(QEvent::MouseMove, at + move);
        send(QEvent::MouseButtonRelease, at + g.release);
        EXPECT_EQ(steps, g.steps) << g.name;
    }
}

TEST_F(PlanRowMotion, TheDefaultPickerIsTheDatePopoverOnTheSelectedMonth)
{
    const Todo todo = addTodo(QStringLiteral("t"), at(2025, 3, 5), 0);
    MacPlanRow plan(*actions, DayItem::todo(todo), at(2025, 3, 5));
    plan.resize(420, plan.sizeHint().height());
    plan.show();
    actions->requestMove(DayItem::todo(todo), at(2025, 3, 5));
    ASSERT_TRUE(plan.picker());
    auto* popover = plan.picker()->findChild<MacDatePopover*>();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->visibleMonth(), monthStart(at(2025, 3, 5), Calendar::current()));
    plan.picker()->close();
    EXPECT_FALSE(actions->moveRequest());
}

} // namespace PlanRowMotionTests
