#include "TevMac/Kit/MacRowClicks.h"
#include "TevMac/Kit/MacRowDragging.h"
#include "TevMac/Kit/MacRowDropArea.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

namespace RowsDragTests {
using namespace tev;

using Order = std::vector<QString>;

TEST(MacRowDragging, ReorderedAndEdgeTargets)
{
    const Order five{"1", "2", "3", "4", "5"};
    EXPECT_EQ(MacRowDragging::reordered(five, {"1", "3"}, "5", true), (Order{"2", "4", "1", "3", "5"}));
    EXPECT_EQ(MacRowDragging::reordered(five, {"3"}, "2", false), std::nullopt); // nothing moves
    EXPECT_EQ(MacRowDragging::reordered(five, {"1", "3"}, "3", true), std::nullopt); // onto a carried row
    EXPECT_EQ(MacRowDragging::reordered(five, {}, "3", true), std::nullopt);
    EXPECT_EQ(MacRowDragging::reordered(five, {"5"}, "1", true), (Order{"5", "1", "2", "3", "4"}));

    EXPECT_EQ(MacRowDragging::edgeTarget(five, {"3"}, true), (MacRowDropTarget{"1", true}));
    EXPECT_EQ(MacRowDragging::edgeTarget(five, {"1"}, true), std::nullopt);
    EXPECT_EQ(MacRowDragging::edgeTarget(five, {"5"}, false), std::nullopt);
    EXPECT_EQ(MacRowDragging::edgeTarget(five, {"1", "2", "3", "4", "5"}, false), std::nullopt);
}

TEST(MacRowDragging, ZonesAndTargeting)
{
    EXPECT_EQ(MacRowDragging::zoneAbove(100, 40, 4, 96), true);
    EXPECT_EQ(MacRowDragging::zoneAbove(100, 40, 4, 119.9), true);
    EXPECT_EQ(MacRowDragging::zoneAbove(100, 40, 4, 120), false);
    EXPECT_EQ(MacRowDragging::zoneAbove(100, 40, 4, 144), std::nullopt);

    // Upper to lower half, whichever callback comes first.
    std::optional<MacRowDropTarget> t;
    MacRowDragging::enterZone(t, {"a", true});
    MacRowDragging::enterZone(t, {"a", false});
    MacRowDragging::leaveZone(t, {"a", true});
    EXPECT_EQ(t, (MacRowDropTarget{"a", false}));
    std::optional<MacRowDropTarget> u{MacRowDropTarget{"a", true}};
    MacRowDragging::leaveZone(u, {"a", true});
    MacRowDragging::enterZone(u, {"a", false});
    EXPECT_EQ(u, (MacRowDropTarget{"a", false}));
}

TEST(MacRowDragging, PayloadsAndWhatADropAccepts)
{
    EXPECT_EQ(MacRowDragging::encodePayloads({"todo-A"}), QByteArray(R"([{"value":"todo-A"}])"));
    EXPECT_EQ(MacRowDragging::decodePayloads(R"([{"value":"a","extra":1},{"other":"b"},{"value":2},{"value":"c"}])"),
        (Order{"a", "c"}));
    EXPECT_TRUE(MacRowDragging::decodePayloads("not json").empty());

    QWidget source;
    QMimeData mime;
    mime.setData(macPlanRowsMimeType, MacRowDragging::encodePayloads({"todo-1", "todo-2"}));
    auto listed = [](const QString& k) { return k == "todo-1"; };
    EXPECT_EQ(MacRowDragging::droppedRow(&mime, &source, listed), "todo-1"); // the first payload
    EXPECT_EQ(MacRowDragging::droppedRow(&mime, nullptr, listed), std::nullopt); // another program's drag
    EXPECT_EQ(MacRowDragging::droppedRow(&mime, &source, [](const QString&) { return false; }), std::nullopt);
    QMimeData other;
    other.setText("todo-1");
    EXPECT_EQ(MacRowDragging::droppedRow(&other, &source, listed), std::nullopt);
}

// A window of five 40-point rows in a 100-point scroll area, with its own clock for presses.
struct RowWindow {
    QWidget window;
    QScrollArea* scroll = new QScrollArea(&window);
    std::vector<QWidget*> rows;
    ulong time = 10000;

    RowWindow()
    {
        window.resize(400, 300);
        scroll->setGeometry(0, 0, 400, 100);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* content = new QWidget;
        content->resize(400, 200);
        for (int i = 0; i < 5; ++i) {
            auto* row = new QWidget(content);
            row->setGeometry(0, 40 * i, 400, 40);
            rows.push_back(row);
        }
        scroll->setWidget(content);
        window.show();
        window.winId();
    }
    QWindow* handle() { return window.windowHandle(); }
    void send(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton,
        Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent e(type, at, at, at, type == QEvent::MouseMove ? Qt::NoButton : button, buttons, mods);
        time += 1000; // far apart: never a double click unless asked
        e.setTimestamp(time);
        QCoreApplication::sendEvent(handle(), &e);
    }
};

TEST(MacRightClickSelector, HitsVisibleRowsAndLeavesTheSidebarBand)
{
    bool peeking = false;
    MacRowWindowFacts facts;
    facts.sidebarPeeks = [&](QWindow*) { return peeking; };
    MacRightClickSelector selector(facts);
    RowWindow w;
    MacRowFrameStore store;
    for (int i = 0; i < 5; ++i)
        store.setRow(i, w.rows[size_t(i)]);
    std::vector<int> hits;
    std::vector<std::pair<int, MacRowClick>> sets;
    store.onHit = [&](const QVariant& id) { hits.push_back(id.toInt()); };
    EXPECT_FALSE(selector.isMonitoring());
    selector.registerStore(&store);
    EXPECT_TRUE(selector.isMonitoring());

    const auto context = [&](QPointF p, Qt::MouseButton b = Qt::RightButton, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QMouseEvent e(QEvent::MouseButtonPress, p, p, p, b, b, m);
        return selector.handle(w.handle(), e, 1);
    };
    EXPECT_FALSE(context({10, 50}));
    EXPECT_FALSE(context({10, 85}, Qt::LeftButton, Qt::MetaModifier));
    EXPECT_FALSE(context({10, 85}, Qt::LeftButton, Qt::MetaModifier | Qt::ControlModifier));
    EXPECT_FALSE(context({10, 150})); // row 3 is scrolled out of view
    EXPECT_EQ(hits, (std::vector<int>{1, 2, 2}));

    peeking = true;
    hits.clear();
    EXPECT_FALSE(context({219, 10}));
    EXPECT_FALSE(context({220, 10}));
    EXPECT_EQ(hits, std::vector<int>{0});

    // Command/Shift clicks: only for lists that take them, and never the second click.
    peeking = false;
    const auto click = [&](QPointF p, Qt::KeyboardModifiers m, int count = 1) {
        QMouseEvent e(QEvent::MouseButtonPress, p, p, p, Qt::LeftButton, Qt::LeftButton, m);
        return selector.handle(w.handle(), e, count);
    };
    EXPECT_FALSE(click({10, 10}, Qt::ControlModifier));
    store.onSetClick = [&](const QVariant& id, MacRowClick k) { sets.emplace_back(id.toInt(), k); };
    EXPECT_TRUE(click({10, 10}, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_TRUE(click({10, 45}, Qt::ShiftModifier));
    EXPECT_FALSE(click({10, 45}, Qt::ControlModifier, 2));
    EXPECT_FALSE(click({10, 45}, Qt::NoModifier));
    EXPECT_EQ(sets, (std::vector<std::pair<int, MacRowClick>>{{0, MacRowClick::toggle}, {1, MacRowClick::extend}}));

    // Through the application filter.
    w.send(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(sets.size(), 3u);

    selector.unregisterStore(&store);
    EXPECT_FALSE(selector.isMonitoring());
}

TEST(MacRowDragLift, StartsAtFourPointsWithThePressedRowFirst)
{
    MacRowDragLift lift;
    RowWindow w;
    std::optional<QString> dragging;
    std::vector<std::optional<QString>> seen;
    MacRowBinding binding{[&] { return dragging; }, [&](std::optional<QString> v) { dragging = v; }};
    const std::vector<QString> ids{"b", "a", "c", "d", "e"};
    for (size_t i = 0; i < 5; ++i)
        lift.registerFace(w.rows[i], MacRowDragHandle{ids[i], i < 3 ? std::set<QString>{"a", "b", "c"} : std::set<QString>{ids[i]},
                                         true, binding});
    QByteArray payload;
    bool hasImage = false;
    lift.exec = [&](QDrag* drag) {
        seen.push_back(dragging);
        payload = drag->mimeData()->data(macPlanRowsMimeType);
        hasImage = !drag->pixmap().isNull();
        return Qt::MoveAction;
    };

    w.send(QEvent::MouseButtonPress, {100, 10});
    EXPECT_TRUE(lift.hasPress());
    w.send(QEvent::MouseMove, {103.9, 10});
    EXPECT_TRUE(lift.hasPress());
    EXPECT_TRUE(seen.empty());
    w.send(QEvent::MouseMove, {104, 10});
    EXPECT_FALSE(lift.hasPress());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.front(), "b"); // the list heard of the drag while it ran
    EXPECT_EQ(dragging, std::nullopt); // and of its end
    EXPECT_EQ(MacRowDragging::decodePayloads(payload), (Order{"b", "a", "c"}));
    EXPECT_TRUE(hasImage);

    // Modified presses, a second click and a release before moving start nothing.
    for (Qt::KeyboardModifiers m : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
        w.send(QEvent::MouseButtonPress, {100, 10}, Qt::LeftButton, m);
        EXPECT_FALSE(lift.hasPress());
    }
    w.send(QEvent::MouseButtonPress, {100, 10});
    w.send(QEvent::MouseButtonRelease, {100, 10});
    w.send(QEvent::MouseMove, {140, 10});
    EXPECT_EQ(seen.size(), 1u);

    // Inactive rows, rows out of view and the edited text field do not lift.
    lift.registerFace(w.rows[0], MacRowDragHandle{"b", {"b"}, false, binding});
    w.send(QEvent::MouseButtonPress, {100, 10});
    EXPECT_FALSE(lift.hasPress());
    w.send(QEvent::MouseButtonPress, {100, 150});
    EXPECT_FALSE(lift.hasPress());
    auto* field = new QLineEdit(w.rows[1]);
    field->setGeometry(0, 0, 200, 40);
    field->show();
    field->setFocus();
    QApplication::setActiveWindow(&w.window);
    if (QApplication::focusWidget() == field) {
        w.send(QEvent::MouseButtonPress, {100, 50});
        EXPECT_FALSE(lift.hasPress());
    }

    for (QWidget* row : w.rows)
        lift.unregisterFace(row);
    EXPECT_FALSE(lift.isMonitoring());
}

TEST(MacRowDragLift, LeavesABindingANewerDragOwns)
{
    MacRowDragLift lift;
    RowWindow w;
    std::optional<QString> dragging;
    MacRowBinding binding{[&] { return dragging; }, [&](std::optional<QString> v) { dragging = v; }};
    lift.registerFace(w.rows[0], MacRowDragHandle{"a", {"a"}, true, binding});
    lift.exec = [&](QDrag*) {
        dragging = QString("z");
        return Qt::IgnoreAction;
    };
    w.send(QEvent::MouseButtonPress, {10, 10});
    w.send(QEvent::MouseMove, {10, 30});
    EXPECT_EQ(dragging, "z");
}

TEST(MacRowDropArea, ZonesEdgesAndTheLine)
{
    QWidget list;
    list.resize(300, 300);
    std::vector<MacRowDropArea::Row> rows;
    for (int i = 0; i < 3; ++i) {
        auto* w = new QWidget(&list);
        w->setGeometry(0, 50 + 40 * i, 300, 40);
        rows.push_back({QString::number(i), w, i != 1});
    }
    list.show();
    MacRowDropArea area(&list, 4);
    area.setRows(rows);
    EXPECT_EQ(area.zoneAt({10, 47}), (MacRowDropTarget{"0", true})); // the outset reaches above
    EXPECT_EQ(area.zoneAt({10, 75}), (MacRowDropTarget{"0", false}));
    EXPECT_EQ(area.zoneAt({10, 92}), (MacRowDropTarget{"0", false})); // the outset reaches below
    EXPECT_EQ(area.zoneAt({10, 105}), std::nullopt); // the inactive row 1 has none
    EXPECT_EQ(area.zoneAt({10, 20}), std::nullopt); // no edge zone
    area.setEdges(QString("0"), QString("2"));
    EXPECT_EQ(area.zoneAt({10, 20}), (MacRowDropTarget{"0", true}));
    EXPECT_EQ(area.zoneAt({10, 250}), (MacRowDropTarget{"2", false}));

    // The line follows the drawn target, also onto an inactive row.
    area.drawnTarget = [](const MacRowDropTarget&) { return MacRowDropTarget{"1", false}; };
    QMimeData mime;
    mime.setData(macPlanRowsMimeType, MacRowDragging::encodePayloads({"x"}));
    QDragMoveEvent foreign(QPoint(10, 75), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&list, &foreign);
    EXPECT_FALSE(area.dropTarget()); // another program's drag (no source) targets nothing
    EXPECT_FALSE(area.indicator()->isVisible());
}

} // namespace RowsDragTests
