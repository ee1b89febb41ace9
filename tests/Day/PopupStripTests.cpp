#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Day/MacEditorDayStrip.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Theme/ThemeShapeStyles.h"
#include "tests/Kit/AnnouncementSpy.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace PopupStripTests {
using namespace tev;

class PopupStrip : public ::testing::Test {
protected:
    Date day(int year, int month, int d) { return Calendar::current().date(year, month, d).value(); }

    MacEditorDayStrip* makeStrip(Date picked)
    {
        auto* layout = new QVBoxLayout(&host);
        auto* strip = new MacEditorDayStrip({ QStringLiteral("Due Date"), picked, day(2026, 12, 29), Calendar::current(),
                                              [this](Date d) { picks.push_back(d); }, nullptr },
                                            &host);
        other = new QWidget(&host);
        other->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(strip);
        layout->addWidget(other);
        host.resize(520, 120);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
        return strip;
    }

    void press(QWidget* target, Qt::Key key, bool repeat = false)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(target, &event);
    }

    TestClock clock { Date::fromSecondsSince1970(1798538400) }; // 29 Dec 2026, 12:00 Berlin
    ScopedCurrentOverride pinned { clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US") };
    QWidget host;
    QWidget* other = nullptr;
    std::vector<Date> picks;
    test::AnnouncementSpy spy;
};

TEST_F(PopupStrip, TilesNameTheirDaysAndTheLastTileFollowsThePick)
{
    MacEditorDayStrip* strip = makeStrip(day(2026, 12, 29));
    const auto& tiles = strip->tiles();
    ASSERT_EQ(tiles.size(), 7u);
    EXPECT_EQ(tiles[0]->face().word, QStringLiteral("Today"));
    EXPECT_EQ(tiles[0]->face().spokenValue, QStringLiteral("Today"));
    EXPECT_EQ(tiles[1]->face().word, QStringLiteral("Tmrw"));
    EXPECT_EQ(tiles[2]->face().word, QStringLiteral("Thu"));
    EXPECT_TRUE(tiles[2]->face().spokenValue.isEmpty());
    EXPECT_TRUE(tiles[0]->face().isPicked);
    EXPECT_EQ(tiles[2]->face().help, QStringLiteral("Thursday, December 31")) << "this year's days carry no year";
    EXPECT_EQ(tiles[3]->face().help, QStringLiteral("Friday, January 1, 2027"));
    EXPECT_EQ(strip->lastTile()->face().word, QStringLiteral("More"));
    EXPECT_TRUE(strip->lastTile()->face().rests);
    EXPECT_TRUE(std::holds_alternative<MacEditorDayStripTile::Glyph>(strip->lastTile()->face().figure));

    for (Date outside : { day(2027, 1, 8), day(2026, 12, 20) }) {
        strip->setPicked(outside);
        for (const MacEditorDayStripTile* tile : tiles)
            EXPECT_FALSE(tile->face().isPicked);
        const auto& last = strip->lastTile()->face();
        EXPECT_TRUE(last.isPicked);
        EXPECT_FALSE(last.rests);
        EXPECT_EQ(last.spokenValue, strip->fullDate(outside));
        EXPECT_EQ(strip->cursor(), 7) << "the cursor follows the pick even unfocused";
    }
    EXPECT_EQ(strip->lastTile()->face().word, QStringLiteral("Dec"));

    other->setFocus();
    QTest::mouseClick(tiles[2], Qt::LeftButton, {}, tiles[2]->rect().center());
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0], day(2026, 12, 31));
    EXPECT_FALSE(strip->hasFocus()) << "a click picks without taking focus";
    EXPECT_EQ(std::get<MacEditorDayStripTile::Number>(strip->lastTile()->face().figure).text, QStringLiteral("20"));
}

TEST_F(PopupStrip, KeysMoveTheCursorOnlyWhileFocusedAndHeldChoicesActOnce)
{
    MacEditorDayStrip* strip = makeStrip(day(2027, 1, 1));
    other->setFocus();
    for (Qt::Key key : { Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_Space, Qt::Key_Return })
        press(strip, key);
    EXPECT_TRUE(picks.empty());
    EXPECT_TRUE(spy.heard.isEmpty()) << "an unfocused strip ignores its keys";
    EXPECT_FALSE(strip->moveCursor(1));

    strip->setFocus();
    EXPECT_EQ(strip->cursor(), 3) << "focus puts the cursor on the picked day";
    EXPECT_TRUE(strip->tiles()[3]->face().hasCursor);
    press(strip, Qt::Key_Home);
    press(strip, Qt::Key_Left);
    EXPECT_EQ(strip->cursor(), 0);
    EXPECT_EQ(spy.heard, (QStringList { "Tuesday, December 29", "Tuesday, December 29" }));
    press(strip, Qt::Key_End);
    press(strip, Qt::Key_Right);
    EXPECT_EQ(strip->cursor(), 7);
    EXPECT_EQ(spy.heard.last(), QStringLiteral("Pick another day"));

    press(strip, Qt::Key_Home);
    press(strip, Qt::Key_Right);
    press(strip, Qt::Key_Space);
    press(strip, Qt::Key_Space, true);
    press(strip, Qt::Key_Space, true);
    ASSERT_EQ(picks.size(), 1u) << "a held Space acts once";
    EXPECT_EQ(picks[0], day(2026, 12, 30));

    press(strip, Qt::Key_End);
    press(strip, Qt::Key_Return);
    EXPECT_TRUE(strip->showsMonth()) << "Return on the last tile opens the month";
}

TEST_F(PopupStrip, PickedTileWearsTheBrand)
{
    MacEditorDayStrip* strip = makeStrip(day(2026, 12, 30));
    QApplication::processEvents();
    const QImage image = host.grab().toImage();
    const QString folder = QDir::temp().filePath(QStringLiteral("tev-popup-grabs"));
    QDir().mkpath(folder);
    ASSERT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("popup-day-strip.png"))));
    const auto at = [&](const QWidget* tile, QPoint p) { return image.pixelColor(tile->mapTo(&host, p)); };
    const QColor brand = macResolve(strip->tiles()[1], ThemeBrandStyle {});
    // A corner of the picked tile away from its word and number.
    EXPECT_EQ(at(strip->tiles()[1], QPoint(8, strip->tiles()[1]->height() - 6)).rgb(), brand.rgb());
    EXPECT_NE(at(strip->tiles()[2], QPoint(8, strip->tiles()[2]->height() - 6)).rgb(), brand.rgb());
}

} // namespace PopupStripTests
