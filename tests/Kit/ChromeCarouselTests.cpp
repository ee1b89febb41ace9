#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacPageCarousel.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace ChromeCarouselTests {
using namespace tev;

QDate day(int d) { return QDate(2026, 12, d); }
using Still = MacPageStrip::Still;
Still at(int d, int unit, int side) { return Still{day(d), unit, side}; }
Still at(int d, int unit) { return at(d, unit, unit < 1 ? -1 : 1); }

MacPageStrip strip(int shown, std::vector<Still> stills = {}, std::optional<int> target = std::nullopt)
{
    MacPageStrip s;
    s.shown = day(shown);
    s.stills = std::move(stills);
    if (target)
        s.target = day(*target);
    return s;
}

TEST(MacPageStrip, AimPlacesStillsAndTargets)
{
    struct Case {
        const char* name;
        MacPageStrip before;
        int aimAt;
        MacPageStrip after;
        bool answer;
    };
    const std::vector<Case> cases{
        {"next", strip(10), 11, strip(10, {at(11, 1)}, 11), true},
        {"previous", strip(10), 9, strip(10, {at(9, -1)}, 9), true},
        {"beyond the target", strip(10, {at(11, 1)}, 11), 12, strip(10, {at(11, 1), at(12, 2)}, 12), true},
        {"back to a still", strip(10, {at(11, 1), at(12, 2)}, 12), 11, strip(10, {at(11, 1), at(12, 2)}, 11), true},
        {"between shown and a later still", strip(10, {at(12, 1)}), 11, strip(10, {at(11, 1)}, 11), true},
        {"between an earlier still and shown", strip(10, {at(8, -1)}), 9, strip(10, {at(9, -1)}, 9), true},
        {"before an earlier still", strip(10, {at(9, -1)}), 8, strip(10, {at(8, -2), at(9, -1)}, 8), true},
        {"a fourth drops the farthest", strip(10, {at(11, 1), at(12, 2), at(13, 3)}), 14,
            strip(10, {at(12, 2), at(13, 3), at(14, 4)}, 14), true},
        {"shown while settled", strip(10), 10, strip(10), false},
        {"shown while travelling", strip(10, {at(11, 1)}, 11), 10, strip(10, {at(11, 1)}, 10), true},
        {"the target again", strip(10, {at(11, 1)}, 11), 11, strip(10, {at(11, 1)}, 11), false},
    };
    for (const Case& c : cases) {
        MacPageStrip s = c.before;
        EXPECT_EQ(s.aim(day(c.aimAt)), c.answer) << c.name;
        EXPECT_EQ(s, c.after) << c.name;
    }
}

TEST(MacPageStrip, LandPeekAndUncover)
{
    MacPageStrip on = strip(10, {at(11, 1)}, 11);
    EXPECT_EQ(on.land(), MacPageStrip::Landing::on(day(11)));
    MacPageStrip expected = strip(11);
    expected.cover = at(11, 0, 1);
    EXPECT_EQ(on, expected);
    on.uncover(day(12));
    EXPECT_TRUE(on.cover);
    on.uncover(day(11));
    EXPECT_TRUE(on.isSettled());

    MacPageStrip back = strip(10, {at(11, 1)}, 10);
    EXPECT_EQ(back.land(), MacPageStrip::Landing::back());
    EXPECT_EQ(back, strip(10));

    MacPageStrip idle = strip(10, {at(11, 1)});
    EXPECT_EQ(idle.land(), std::nullopt);
    EXPECT_EQ(idle, strip(10, {at(11, 1)}));
    EXPECT_EQ(idle.loneUnit(), 1);

    MacPageStrip peek = strip(10, {at(9, -1)});
    peek.peek(1, day(11));
    EXPECT_EQ(peek, strip(10, {at(11, 1)}));
    MacPageStrip hold = strip(10, {at(11, 1)}, 11);
    hold.peek(0, std::nullopt);
    EXPECT_EQ(hold, strip(10, {at(11, 1)}));
    hold.peek(1, day(10));
    EXPECT_TRUE(hold.stills.empty());
}

TEST(MacPageCarouselTravel, EstimateUsesRecentFramesAndNeverOvershoots)
{
    MacPageCarouselTravel travel;
    double now = 0;
    travel.clock = [&] { return now; };
    EXPECT_EQ(travel.estimate(0), std::nullopt);

    travel.setPoints(-100);
    now = 1.0;
    travel.noteDrawn(-10);
    EXPECT_EQ(travel.estimate(1.05), -10); // one sample
    EXPECT_EQ(travel.estimate(1.2), std::nullopt); // too old

    now = 1.016;
    travel.noteDrawn(-20);
    EXPECT_NEAR(*travel.estimate(1.024), -25, 1e-9); // extrapolated at the drawn speed
    travel.setPoints(-22);
    EXPECT_EQ(*travel.estimate(1.024), -22); // stops at the value it heads for

    now = 1.3;
    travel.noteDrawn(-30);
    EXPECT_EQ(travel.estimate(1.31), -30); // samples too far apart: the last one
}

TEST(MacPageCarouselClip, GrowsAlongAndAcrossTheAxis)
{
    const QRectF r(10, 20, 100, 50);
    EXPECT_EQ(macPageCarouselClip(MacPageCarouselAxis::horizontal, r, 5, 7, 56), QRectF(5, -36, 112, 162));
    EXPECT_EQ(macPageCarouselClip(MacPageCarouselAxis::vertical, r, 5, 7, 56), QRectF(-46, 15, 212, 62));
}

// A carousel of days 1…31 on a stepped clock, recording what it tells the host.
struct CarouselRig {
    MacSteppedAnimationClock clock;
    std::vector<int> turns;
    std::set<QDate> drawn;
    bool oneDrawing = false;
    QWidget host;
    MacPageCarousel* carousel = nullptr;

    int stillsMade = 0;

    explicit CarouselRig(bool reduce = false, MacPageCarouselHands* hands = nullptr, bool prepares = false)
    {
        MacEnvironment::set<MacEnv::ReduceMotion>(&host, std::optional<bool>(reduce));
        MacPageCarousel::Config config;
        config.hands = hands;
        config.neighbour = [](QDate d, int step) -> std::optional<QDate> {
            const QDate n = d.addDays(step);
            return step != 0 && n.month() == 12 ? std::optional(n) : std::nullopt;
        };
        config.onTurn = [this](int s) {
            turns.push_back(s);
            carousel->setPage(carousel->page().addDays(s)); // the host follows
        };
        config.hasDrawn = [this](QDate d) { return drawn.count(d) > 0; };
        config.isOneDrawing = [this](QDate) { return oneDrawing; };
        config.preparesNeighbourStills = prepares;
        config.still = [this](QDate d, int) {
            ++stillsMade;
            auto* w = new QWidget;
            w->setObjectName(d.toString(Qt::ISODate));
            return w;
        };
        auto* live = new QWidget;
        carousel = new MacPageCarousel(config, live, day(10), &host);
        carousel->travel().clock = [this] { return clock.elapsed() / 1000.0; };
        carousel->setGeometry(0, 0, 200 + 112, 100 + 112);
        host.resize(400, 300);
        host.show();
    }
    void step(int ms)
    {
        for (int i = 0; i < ms; i += 16) {
            clock.advanceBy(16);
            carousel->travel().noteDrawn();
            QCoreApplication::processEvents();
        }
    }
    template <class Pred>
    void stepUntil(Pred pred)
    {
        for (int i = 0; i < 200 && !pred(); ++i) {
            clock.advanceBy(16);
            carousel->travel().noteDrawn();
        }
    }
    void turnQueue(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            QCoreApplication::sendPostedEvents(nullptr, 0), QCoreApplication::processEvents();
    }
};

TEST(MacPageCarousel, HostPageChangeTravelsLandsCoversThenFades)
{
    CarouselRig rig;
    auto& c = *rig.carousel;
    ASSERT_EQ(c.pitch(), 200);
    c.setPage(day(11));
    EXPECT_EQ(c.strip(), strip(10, {at(11, 1)}, 11));
    rig.step(100);
    EXPECT_LT(c.travel().points(), -10);
    EXPECT_GT(c.travel().points(), -200);
    EXPECT_FALSE(c.mask().boundingRect().left() < MacPageCarousel::overhang); // bleed 0 while paging
    rig.stepUntil([&] { return c.shown() == day(11); });
    EXPECT_EQ(c.shown(), day(11));
    // Landed once the spring is logically complete (after its response): what is left drawn
    // is the residual, a few points of the pitch, which springs home on its own.
    EXPECT_GT(c.travel().points(), 0.5);
    EXPECT_LT(c.travel().points(), 10);
    EXPECT_EQ(c.strip().cover, at(11, 0, 1));
    EXPECT_EQ(c.liveOpacity(), 0);
    EXPECT_EQ(c.rests(), 1);
    rig.turnQueue(2); // not drawn yet: still covered
    EXPECT_TRUE(c.strip().cover);
    rig.drawn.insert(day(11));
    rig.turnQueue();
    rig.step(300);
    EXPECT_EQ(c.liveOpacity(), 1);
    EXPECT_FALSE(c.strip().cover);
    EXPECT_TRUE(c.strip().isSettled());
    EXPECT_EQ(c.mask().boundingRect(), c.rect()); // 56 points of overhang at rest
    EXPECT_TRUE(rig.turns.empty());
    rig.step(600);
    EXPECT_NEAR(c.travel().points(), 0, 0.01);
}

TEST(MacPageCarousel, QuickSuccessionReaimsOneTravel)
{
    CarouselRig rig;
    auto& c = *rig.carousel;
    rig.drawn = {day(13)};
    c.setPage(day(11));
    rig.step(32);
    c.setPage(day(12));
    rig.step(32);
    c.setPage(day(13));
    EXPECT_EQ(c.strip(), strip(10, {at(11, 1), at(12, 2), at(13, 3)}, 13));
    rig.step(2000);
    EXPECT_EQ(c.shown(), day(13));
    EXPECT_EQ(c.rests(), 1);
    EXPECT_TRUE(rig.turns.empty());
}

TEST(MacPageCarousel, HostWriteOfShownResetsAtOnce)
{
    CarouselRig rig;
    auto& c = *rig.carousel;
    c.setPage(day(11));
    rig.step(100);
    c.setShown(day(20));
    EXPECT_EQ(c.strip(), strip(20));
    EXPECT_EQ(c.travel().points(), 0);
    EXPECT_EQ(c.liveOpacity(), 1);
    rig.step(1500); // the old travel's completion does nothing
    EXPECT_EQ(c.shown(), day(20));
    EXPECT_EQ(c.rests(), 0);
}

TEST(MacPageCarousel, DragsAndReleasesTellTheHost)
{
    struct Case {
        const char* name;
        std::vector<double> drags;
        int release;
        std::vector<int> turns;
        QDate shown;
    };
    const std::vector<Case> cases{
        {"release forward", {-30, -80}, 1, {1}, day(11)},
        {"release back home", {-30, -80}, 0, {}, day(10)},
        {"release backward", {40}, -1, {-1}, day(9)},
    };
    for (const Case& k : cases) {
        CarouselRig rig;
        auto& c = *rig.carousel;
        for (double x : k.drags)
            c.handDrag(x);
        c.handRelease(k.release);
        rig.step(1500);
        EXPECT_EQ(rig.turns, k.turns) << k.name;
        EXPECT_EQ(c.shown(), k.shown) << k.name;
    }

}

TEST(MacPageCarousel, DragRevealsTheSideItMovesTo)
{
    CarouselRig rig;
    rig.carousel->handDrag(-5);
    EXPECT_EQ(rig.carousel->strip().stills, std::vector{at(11, 1)});
    rig.carousel->handDrag(5);
    EXPECT_EQ(rig.carousel->strip().stills, std::vector{at(9, -1)});

}

TEST(MacPageCarousel, ReleaseAtTheEndOfTheRangeGoesHome)
{
    CarouselRig end;
    end.carousel->setShown(day(31));
    end.carousel->handDrag(-50);
    end.carousel->handRelease(1);
    end.step(1500);
    EXPECT_TRUE(end.turns.empty());
    EXPECT_EQ(end.carousel->shown(), day(31));
}

TEST(MacPageCarousel, GrabMidFlight)
{
    // Early in the travel: it stops where drawn; a release with step 0 goes back, telling the host.
    {
        CarouselRig rig;
        auto& c = *rig.carousel;
        c.setPage(day(11));
        rig.step(48);
        const double drawn = c.travel().points();
        ASSERT_GT(drawn, -100);
        c.handDrag(0);
        EXPECT_FALSE(c.strip().target);
        EXPECT_DOUBLE_EQ(c.travel().points(), drawn);
        c.handRelease(0);
        rig.step(1500);
        EXPECT_EQ(rig.turns, std::vector{-1});
        EXPECT_EQ(c.shown(), day(10));
    }
    // Beyond half way: it lands at once, keeping the drawn offset, and the drag carries on.
    {
        CarouselRig rig;
        auto& c = *rig.carousel;
        c.setPage(day(11));
        rig.step(160);
        const double drawn = c.travel().points();
        ASSERT_LT(drawn, -100);
        c.handDrag(0);
        EXPECT_EQ(c.shown(), day(11));
        EXPECT_NEAR(c.travel().points(), drawn + 200, 1e-6);
        c.handRelease(0);
        rig.step(1500);
        EXPECT_TRUE(rig.turns.empty());
        EXPECT_EQ(c.shown(), day(11));
    }
}

TEST(MacPageCarousel, ThroughHandsAndDuringTravelIgnoresDrags)
{
    MacPageCarouselHands hands;
    CarouselRig rig(false, &hands);
    hands.carry(-60);
    EXPECT_EQ(rig.carousel->travel().points(), -60);
    hands.release(1);
    EXPECT_TRUE(rig.carousel->strip().target);
    hands.carry(-10); // a new hand while travelling grabs; the second call while targeted is ignored
    hands.release(0);
    rig.step(1500);
    EXPECT_TRUE(rig.carousel->strip().isSettled() || rig.carousel->strip().cover);
}

TEST(MacPageCarousel, PreparedNeighbourStillsServeTheTurnAndFollowTheShownPage)
{
    CarouselRig rig(false, nullptr, true);
    auto& c = *rig.carousel;
    rig.turnQueue(3);
    EXPECT_EQ(c.preparedStillPages(), (std::vector<QDate>{day(9), day(11)}));
    EXPECT_EQ(rig.stillsMade, 2);
    for (QWidget* still : c.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (still->objectName().startsWith(QStringLiteral("2026")))
            EXPECT_FALSE(still->isVisible()) << "a prepared still waits hidden";

    // The turn shows the prepared still: it makes none.
    c.setPage(day(11));
    ASSERT_TRUE(c.stillWidget(day(11)));
    EXPECT_TRUE(c.stillWidget(day(11))->isVisible());
    EXPECT_EQ(rig.stillsMade, 2);
    rig.drawn.insert(day(11));
    rig.stepUntil([&] { return c.shown() == day(11); });
    rig.turnQueue();
    rig.step(600);
    rig.turnQueue(3);
    ASSERT_TRUE(c.strip().isSettled());
    EXPECT_EQ(c.preparedStillPages(), (std::vector<QDate>{day(10), day(12)}));

    // Stills whose drawing went stale are made again while the strip rests.
    c.dropPreparedStills();
    EXPECT_TRUE(c.preparedStillPages().empty());
    rig.turnQueue(3);
    EXPECT_EQ(c.preparedStillPages(), (std::vector<QDate>{day(10), day(12)}));

    // Under reduce motion a turn jumps: nothing is prepared.
    CarouselRig reduced(true, nullptr, true);
    reduced.turnQueue(3);
    EXPECT_TRUE(reduced.carousel->preparedStillPages().empty());
}

TEST(MacPageCarousel, ReduceMotionJumpsAndFadesInOnceDrawn)
{
    CarouselRig rig(true);
    auto& c = *rig.carousel;
    c.setPage(day(11));
    EXPECT_EQ(c.strip(), strip(11));
    EXPECT_EQ(c.shown(), day(11));
    EXPECT_EQ(c.liveOpacity(), 0);
    rig.turnQueue(3);
    EXPECT_EQ(c.liveOpacity(), 0);
    rig.turnQueue(); // a page never reported drawn fades in after the third retry
    rig.step(300);
    EXPECT_EQ(c.liveOpacity(), 1);
    EXPECT_TRUE(rig.turns.empty());
}

TEST(MacPageCarousel, OneDrawingSwapsWithoutCrossfade)
{
    CarouselRig rig;
    rig.oneDrawing = true;
    rig.drawn = {day(11)};
    rig.carousel->setPage(day(11));
    rig.step(1500);
    rig.turnQueue();
    EXPECT_EQ(rig.carousel->liveOpacity(), 1);
    EXPECT_FALSE(rig.carousel->strip().cover);
}

} // namespace ChromeCarouselTests

#include "TevMac/Kit/MacTimelineStoreHold.h"

namespace ChromeCarouselTests {

TEST(MacTimelineStoreHold, HoldsOncePerShowingAndFollowsSpanAndTodos)
{
    QStringList log;
    MacTimelineStoreHold::Store store;
    store.hold = [&] { log << "hold"; };
    store.release = [&] { log << "release"; };
    store.setLatestTodos = [&](int r) { log << QString("todos %1").arg(r); };
    store.moveNeedle = [&](QDate a, QDate b, QDate anchor) {
        log << QString("needle %1-%2 @%3").arg(a.day()).arg(b.day()).arg(anchor.day());
    };
    QWidget page;
    auto* hold = new MacTimelineStoreHold(&page, store, {day(9), day(11)}, day(10), 4);
    page.show();
    hold->setTodosRevision(4);
    hold->setTodosRevision(5);
    hold->setAnchor(day(12));
    hold->setDays({day(9), day(11)});
    hold->setDays({day(10), day(12)});
    page.hide();
    EXPECT_EQ(log, (QStringList{"hold", "todos 4", "needle 9-11 @10", "todos 5", "needle 10-12 @12", "release"}));
}

} // namespace ChromeCarouselTests

namespace ChromeCarouselTests {

TEST(MacPageCarousel, GrabMidTravelShowsLiveAndStillAtTheirOffsets)
{
    MacSteppedAnimationClock clock;
    QWidget host;
    MacPageCarousel::Config config;
    config.neighbour = [](QDate d, int s) { return std::optional(d.addDays(s)); };
    config.still = [](QDate, int) {
        auto* w = new QWidget;
        w->setAutoFillBackground(true);
        QPalette p;
        p.setColor(QPalette::Window, QColor(40, 80, 200));
        w->setPalette(p);
        return w;
    };
    auto* live = new QWidget;
    live->setAutoFillBackground(true);
    QPalette red;
    red.setColor(QPalette::Window, QColor(200, 40, 40));
    live->setPalette(red);
    auto* c = new MacPageCarousel(config, live, day(10), &host);
    c->travel().clock = [&] { return clock.elapsed() / 1000.0; };
    c->setGeometry(0, 0, 200 + 112, 100 + 112);
    host.resize(312, 212);
    host.show();
    c->setPage(day(11));
    clock.advanceBy(100);
    const double x = c->travel().points();
    ASSERT_LT(x, -20);
    ASSERT_GT(x, -180);
    const QImage image = host.grab().toImage();
    image.save(QDir::temp().filePath("tev-chrome-carousel.png"));
    const int mid = 56 + 50;
    const int edge = 56 + 200 + int(x); // where the live page ends and the next page's still begins
    EXPECT_EQ(image.pixelColor(edge - 4, mid), QColor(200, 40, 40));
    EXPECT_EQ(image.pixelColor(edge + 4, mid), QColor(40, 80, 200));
    EXPECT_NE(image.pixelColor(56 + 200 + 4, mid), QColor(40, 80, 200)); // clipped at the page edge (bleed 0)
}

} // namespace ChromeCarouselTests
