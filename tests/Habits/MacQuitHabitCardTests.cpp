#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"
#include "TevMac/Habits/MacQuitHabitListCard.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacQuitDayBar.h"
#include "TevMac/Kit/MacQuitDayRing.h"
#include "TevMac/Habits/MacQuitFigures.h"
#include "TevMac/Kit/MacQuitHabitCardFace.h"
#include "TevMac/Kit/MacQuitStandingCard.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QTest>
#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace quitCardTests {

using namespace tev;

namespace {

QImage painted(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

struct QuitCard : ::testing::Test {
    ScopedLocaleOverride english{Locale("en_US")};
    ScopedTimeZoneOverride zone{TimeZone::utc()};
    Date now = Calendar::current().date(2026, 3, 10, 12).value();

    Habit habit(double daysAgo)
    {
        Habit h;
        h.id = Uuid::create();
        h.title = QStringLiteral("Late-night snacks");
        h.createdAt = now.addingSeconds(-daysAgo * 86400);
        h.quit.emplace().since = QuitSince{h.createdAt, h.createdAt, {}};
        return h;
    }
};

TEST_F(QuitCard, ClicksSelectOpenToggleAndExtend)
{
    QStringList clicks;
    MacQuitHabitListCard::Callbacks cb;
    cb.onSelect = [&](MacRowClick click) {
        clicks << (click == MacRowClick::plain ? "plain" : click == MacRowClick::toggle ? "toggle" : "extend");
    };
    cb.onOpen = [&] { clicks << "open"; };
    MacQuitHabitListCard card({habit(12.25), now, false, false}, cb);
    card.resize(320, card.heightForWidth(320));
    card.show();
    EXPECT_EQ(card.face()->countText(), "12");
    EXPECT_EQ(card.face()->unitText(), "days");
    EXPECT_NEAR(card.face()->bar()->progress(), 0.25, 1e-9);
    EXPECT_EQ(card.accessibleName(), "Late-night snacks, 12 days");

    const QPoint middle(160, 30);
    QTest::mouseClick(&card, Qt::LeftButton, {}, middle);
    QTest::mouseClick(&card, Qt::LeftButton, Qt::ControlModifier, middle);
    QTest::mouseClick(&card, Qt::LeftButton, Qt::ShiftModifier, middle);
    QTest::mouseClick(&card, Qt::LeftButton, Qt::MetaModifier, middle);
    QTest::mouseDClick(&card, Qt::LeftButton, {}, middle); // the second click of a double click
    EXPECT_EQ(clicks, (QStringList{"plain", "open", "toggle", "extend"}));
    clicks.clear();
    card.activate();
    EXPECT_EQ(clicks, (QStringList{"plain", "open"}));
}

TEST_F(QuitCard, UnitsAndTheNewerVersionNotice)
{
    MacQuitHabitListCard card({habit(1), now, true, false}, {});
    EXPECT_EQ(card.face()->countText(), "1");
    EXPECT_EQ(card.face()->unitText(), "day");
    Habit unreadable = habit(3);
    unreadable.quit.reset();
    unreadable.unreadableQuit.emplace();
    const int counted = card.heightForWidth(320);
    card.setInputs({unreadable, now, true, false});
    EXPECT_FALSE(card.face()->count());
    EXPECT_FALSE(card.face()->bar()->isVisibleTo(&card));
    EXPECT_TRUE(card.accessibleName().contains("newer version of Tev"));
    EXPECT_GT(card.heightForWidth(320), 0);
    EXPECT_NE(card.heightForWidth(320), counted);
    // A card counts to now even when the habit is archived.
    Habit archived = habit(5);
    archived.isArchived = true;
    archived.archivedAt = now.addingSeconds(-3 * 86400);
    card.setInputs({archived, now, false, false});
    EXPECT_EQ(card.face()->countText(), "5");
}

TEST_F(QuitCard, RingAtAQuarterAndAHalfBar)
{
    MacQuitDayRing ring;
    ring.resize(196, 196);
    ring.setProgress(0.25);
    const QImage image = painted(ring);
    const QColor ink = macResolve(&ring, ThemeInkStyle{});
    const QColor threeOClock = image.pixelColor(196 - 5, 98);
    const QColor nineOClock = image.pixelColor(5, 98);
    EXPECT_EQ(threeOClock.rgb(), ink.rgb());
    EXPECT_EQ(threeOClock.alpha(), 255);
    EXPECT_LT(nineOClock.alpha(), 128); // only the faint track
    EXPECT_GT(nineOClock.alpha(), 0);
    EXPECT_EQ(qAlpha(image.pixel(98, 98)), 0);

    MacQuitDayBar bar(0.5);
    bar.resize(200, 6);
    const QImage barImage = painted(bar);
    EXPECT_EQ(qAlpha(barImage.pixel(50, 3)), 255);
    EXPECT_LT(qAlpha(barImage.pixel(150, 3)), 128);
}

TEST_F(QuitCard, StandingCardShowsTheFigureOfATryStartingNow)
{
    const Habit h = habit(0);
    const MacQuitStanding standing = MacQuitFigures::standing(h, now, now, Calendar::current());
    MacQuitStandingCard card;
    card.setValues(standing.days, standing.progress, standing.line);
    card.resize(400, card.sizeHint().height());
    EXPECT_EQ(card.accessibleName(), "0 days, 24 hours to go");
    ASSERT_TRUE(card.ring()->progress());
    EXPECT_EQ(*card.ring()->progress(), 0);
    // The dot at twelve o'clock: ink at the top of the ring, nothing inked at six.
    MacQuitDayRing& ring = *card.ring();
    const QImage image = painted(ring);
    EXPECT_EQ(qAlpha(image.pixel(98, 5)), 255);
    EXPECT_LT(qAlpha(image.pixel(98, 196 - 5)), 128);
}

} // namespace
} // namespace quitCardTests
