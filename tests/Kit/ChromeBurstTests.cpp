#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacTileBurst.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"

#include "Platform/Async/SleepClock.h"

#include <QApplication>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>

namespace ChromeBurstTests {
using namespace tev;
using namespace std::chrono_literals;

void burstDrain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST(MacTileBurstChip, DrawsWithinItsRanges)
{
    for (int i = 0; i < 400; ++i) {
        const MacTileBurstChip c = MacTileBurstChip::random();
        if (c.isDot)
            EXPECT_EQ(c.aspect, 1);
        else
            EXPECT_GE(c.aspect, 1.3);
        EXPECT_LE(c.delay + c.duration, 1.12 + 1e-12);
        EXPECT_LT(c.angle, 0);
        EXPECT_TRUE(c.toneIndex >= 0 && c.toneIndex <= 2);
    }
}

TEST(MacTileBurstChip, PoseAndTones)
{
    MacTileBurstChip c;
    c.distance = 100;
    c.angle = -M_PI / 3;
    const auto start = c.pose(0);
    EXPECT_EQ(start.opacity, 0);
    EXPECT_DOUBLE_EQ(start.scale, 0.4);
    EXPECT_EQ(start.x, 0);
    EXPECT_EQ(start.y, 0);
    EXPECT_EQ(c.pose(1).opacity, 0);
    EXPECT_EQ(c.pose(0.3).opacity, 1);
    EXPECT_NEAR(c.pose(1).x, 1.3 * 100 * 0.5, 1e-9); // thrown right: stretched
    c.angle = -2 * M_PI / 3;
    EXPECT_NEAR(c.pose(1).x, -0.4 * 100 * 0.5, 1e-9); // thrown left: shortened

    c.delay = 0.07;
    c.duration = 1.05;
    EXPECT_EQ(c.progressAt(0.05), 0);
    EXPECT_EQ(c.progressAt(1.12), 1);
    EXPECT_EQ(MacTileBurstChip::toneOpacity(-3), 1.0);
    EXPECT_EQ(MacTileBurstChip::toneOpacity(9), 0.45);
}

struct BurstRig {
    TestSleepClock clock;
    QWidget window;
    QWidget* content = new QWidget;
    MacTileBurstLayer* layer = nullptr;
    BurstRig()
    {
        layer = new MacTileBurstLayer(content, clock, &window);
        window.resize(400, 300);
        layer->setGeometry(0, 0, 400, 300);
        window.show();
    }
};

TEST(MacTileBurstCenter, BurstsMatchingTilesAndCapsTheDeck)
{
    BurstRig rig;
    auto& center = rig.layer->center();
    auto* a = new QWidget(rig.content);
    a->setGeometry(10, 20, 40, 30);
    auto* b = new QWidget(rig.content);
    b->setGeometry(100, 20, 40, 30);
    TevOnInkKey::set(b, true);
    a->show();
    b->show();
    const MacTileBurstKey key{"todo-1", QDate(2026, 12, 17)};
    MacTileBurstSource sa(a, key);
    MacTileBurstSource sb(b, key);
    EXPECT_EQ(center.tiles.size(), 2u);
    EXPECT_EQ(center.tiles.at(sa.token()).centre, QPointF(30, 35));

    center.burst(MacTileBurstKey{"todo-1", std::nullopt}); // a key without a day never matches one with
    center.burst(key, false, true);
    center.burst(key, true, false);
    EXPECT_TRUE(center.deck().batches.empty());
    center.burst(key);
    ASSERT_EQ(center.deck().batches.size(), 2u);
    EXPECT_EQ(center.deck().batches[0].chips.size(), 26u);
    EXPECT_EQ(std::count_if(center.deck().batches.begin(), center.deck().batches.end(),
                  [](const MacTileBurstBatch& x) { return x.fromInk; }),
        1);

    for (int i = 0; i < 5; ++i)
        center.launch(false, {0, 0});
    EXPECT_EQ(center.deck().batches.size(), 6u); // the seventh is lost
    rig.clock.advance(1299ms);
    burstDrain();
    EXPECT_EQ(center.deck().batches.size(), 6u);
    rig.clock.advance(1ms);
    burstDrain();
    EXPECT_TRUE(center.deck().batches.empty());
    center.launch(false, {0, 0});
    EXPECT_EQ(center.deck().batches.size(), 1u);

    center.reduceMotion = true;
    center.burst(key);
    EXPECT_EQ(center.deck().batches.size(), 1u);
}

TEST(MacTileBurstSource, ScrolledOutOrOutsideALayerRegistersNothing)
{
    BurstRig rig;
    auto* scroll = new QScrollArea(rig.content);
    scroll->setGeometry(0, 0, 200, 100);
    auto* inner = new QWidget;
    inner->resize(200, 400);
    auto* tile = new QWidget(inner);
    tile->setGeometry(0, 300, 40, 40);
    scroll->setWidget(inner);
    scroll->show();
    MacTileBurstSource source(tile, {"goal-1", std::nullopt});
    EXPECT_TRUE(rig.layer->center().tiles.empty());
    scroll->ensureWidgetVisible(tile);
    source.refresh();
    EXPECT_EQ(rig.layer->center().tiles.size(), 1u);

    QWidget loose;
    auto* t = new QWidget(&loose);
    loose.show();
    MacTileBurstSource nowhere(t, {"goal-2", std::nullopt});
    EXPECT_FALSE(MacTileBurstLayer::enclosing(t));
}

TEST(MacTileBurstLayer, PaintsChipsMidFlightAndLetsClicksThrough)
{
    MacSteppedAnimationClock anim;
    BurstRig rig;
    rig.content->setAutoFillBackground(true);
    QPalette pal;
    pal.setColor(QPalette::Window, Qt::white);
    rig.content->setPalette(pal);
    rig.layer->center().launch(false, {200, 200});
    anim.advanceBy(300);
    const QImage image = rig.window.grab().toImage();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(inked, 50);
    image.save(QDir::temp().filePath("tev-chrome-burst.png"));
    EXPECT_EQ(QApplication::widgetAt(rig.window.mapToGlobal(QPoint(200, 150))) == rig.content
            || !QApplication::widgetAt(rig.window.mapToGlobal(QPoint(200, 150))),
        true);
}

} // namespace ChromeBurstTests
