#include "TevMac/Kit/MacDragChip.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacInkSlider.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacPortraitDisc.h"
#include "TevMac/Kit/MacProfilePhotoImage.h"
#include "TevMac/Kit/MacWordmark.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"

#include <QAccessible>
#include <QApplication>
#include <QLocale>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace KitDiscsTests {
using namespace tev;

// Decodes nothing by itself: a test files images under the sizes asked for.
class FakePhotoImages : public MacProfilePhotoImages {
public:
    std::optional<QImage> image(const QByteArray& data, int maxPixelSize) const override
    {
        const auto it = stored.find({ data, maxPixelSize });
        return it == stored.end() ? std::nullopt : std::optional<QImage>(it->second);
    }
    void load(const QByteArray& data, int maxPixelSize) override { asked.push_back({ data, maxPixelSize }); }
    void deliver(const QByteArray& data, int size, QColor colour)
    {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(colour);
        stored[{ data, size }] = image;
        emit imagesChanged();
    }

    std::map<std::pair<QByteArray, int>, QImage> stored;
    std::vector<std::pair<QByteArray, int>> asked;
};

TEST(MacProfilePhotoImage, AsksForItsPixelSizeAndDrawsOnlyOnceDecoded)
{
    struct Case {
        double points, scale;
        std::optional<int> pixels;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        { 40, 2, 80 }, { 40, 0.5, 40 }, { 0, 1, 1 }, { 24.2, 1, 25 }, { 10, std::nan(""), 10 },
        { -1, 1, std::nullopt }, { inf, 1, std::nullopt }, { std::nan(""), 2, std::nullopt }, { 1e300, 2, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacProfilePhotoImage::pixelSize(c.points, c.scale), c.pixels) << c.points << " at " << c.scale;

    FakePhotoImages images;
    QWidget host;
    host.setStyleSheet("background: white");
    host.setAutoFillBackground(true);
    host.resize(60, 60);
    auto* photo = new MacProfilePhotoImage("bytes", 40, &images, &host);
    photo->setGeometry(10, 10, 40, 40);
    host.show();
    ASSERT_EQ(images.asked.size(), 1u);
    EXPECT_EQ(images.asked[0].second, 40);
    EXPECT_EQ(host.grab().toImage().pixelColor(30, 30), QColor(Qt::white)) << "clear until decoded";
    images.deliver("bytes", 40, Qt::red);
    EXPECT_TRUE(photo->hasImage());
    EXPECT_EQ(host.grab().toImage().pixelColor(30, 30), QColor(Qt::red));
}

TEST(MacPortraitDisc, InitialHeartOrPhoto)
{
    struct Case {
        std::optional<QString> name;
        std::optional<QString> initial;
    };
    const Case cases[] = {
        { std::nullopt, std::nullopt },
        { QString("   \n"), std::nullopt },
        { QString(" élodie"), QString("É") },
        { QString("e\u0301mile"), QString("E\u0301") },
        { QString("ßarah"), QString("SS") },
        { QString("Ada"), QString("A") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacPortraitDisc::portraitInitial(c.name), c.initial) << c.name.value_or("(none)").toStdString();

    FakePhotoImages images;
    MacPortraitDisc disc(24, &images);
    EXPECT_DOUBLE_EQ(disc.initialPointSize(), 12);
    EXPECT_DOUBLE_EQ(disc.heartPointSize(), 11);
    EXPECT_TRUE(macAccessible(&disc).ignored);
    disc.setProfile(std::nullopt, QString("  "));
    EXPECT_FALSE(disc.initial());
    EXPECT_FALSE(disc.photo());
    disc.setProfile(QByteArray("photo"), QString("Ada"));
    ASSERT_TRUE(disc.photo());
    disc.show();
    ASSERT_EQ(images.asked.size(), 1u);
    EXPECT_EQ(images.asked[0], std::make_pair(QByteArray("photo"), 24));
}

TEST(MacGhostTile, WashDividesByTheGround)
{
    struct Case {
        bool emphasized;
        double ground;
        bool onInk;
        double opacity;
    };
    const Case cases[] = {
        { false, 0, false, 0.14 }, { true, 0, false, 0.28 },   { false, 0.5, false, 0.28 },
        { true, 0.5, false, 0.56 }, { false, 0.95, false, 1.4 }, { true, 0.95, false, 2.8 },
        { false, -0.3, false, 0.14 }, { false, 0.5, true, 0.14 / (1 - 0.225) },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MacGhostTile::washOpacity(c.emphasized, c.ground, c.onInk), c.opacity, 1e-12) << c.ground;

    MacGhostTile::Options square;
    square.size = 48;
    EXPECT_EQ(MacGhostTile(square).size(), QSize(48, 48));

    MacSteppedAnimationClock clock;
    MacGhostAddTile add(square, 14);
    EXPECT_DOUBLE_EQ(add.plusOpacity(), 0.45);
    add.setEmphasized(true);
    clock.advanceBy(300);
    EXPECT_DOUBLE_EQ(add.plusOpacity(), 0.7);
    EXPECT_TRUE(macAccessible(&add).ignored);
}

TEST(MacInkSlider, StepsDragsAndAccessibleAdjustment)
{
    struct Step {
        double value, direction, lo, hi, result;
    };
    const Step steps[] = {
        { 1, 1, 1, 3, 1.1 }, { 1, -1, 1, 3, 1 }, { 2.95, 1, 1, 3, 3 }, { 5, -1, 1, 3, 3 },
        { -4, 1, 1, 3, 1 }, { 2, 1, 2, 2, 2 },
    };
    for (const Step& s : steps)
        EXPECT_NEAR(MacInkSlider::stepped(s.value, s.direction, s.lo, s.hi), s.result, 1e-12) << s.value;
    struct Drag {
        double x, track, result;
    };
    for (const Drag& d : { Drag { 8, 100, 1 }, Drag { 58, 100, 2 }, Drag { 500, 100, 3 }, Drag { 30, 0, 1 }, Drag { 0, 100, 1 } })
        EXPECT_NEAR(MacInkSlider::dragged(d.x, d.track, 1, 3), d.result, 1e-12) << d.x;
    EXPECT_DOUBLE_EQ(MacInkSlider::fraction(2, 2, 2), 0);
    EXPECT_DOUBLE_EQ(MacInkSlider::fraction(9, 1, 3), 1);

    MacInkSlider slider(1, 1, 3, "Zoom");
    slider.resize(216, 22);
    slider.show();
    double heard = 1;
    QObject::connect(&slider, &MacInkSlider::valueChanged, [&](double v) { heard = v; });
    QTest::keyClick(&slider, Qt::Key_Right);
    QTest::keyClick(&slider, Qt::Key_Up);
    EXPECT_NEAR(heard, 1.2, 1e-12);
    QTest::keyClick(&slider, Qt::Key_Left);
    QTest::keyClick(&slider, Qt::Key_Down);
    QTest::keyClick(&slider, Qt::Key_Down);
    EXPECT_DOUBLE_EQ(heard, 1) << "each step is clamped";
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(108, 11));
    EXPECT_NEAR(heard, 2, 1e-12) << "a click without movement sets the value";

    slider.setSpokenValue("100%");
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&slider);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->text(QAccessible::Name), "Zoom");
    EXPECT_EQ(face->text(QAccessible::Value), "100%");
    ASSERT_TRUE(face->valueInterface());
    ASSERT_TRUE(face->actionInterface());
    face->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_NEAR(heard, 2.1, 1e-12);
    face->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_NEAR(heard, 2, 1e-12);
}

TEST(MacDragChip, WordsCapBadgeAndLocale)
{
    EXPECT_DOUBLE_EQ(MacDragChip::wordsWidth(std::nullopt), 420);
    EXPECT_DOUBLE_EQ(MacDragChip::wordsWidth(300), 300);
    EXPECT_DOUBLE_EQ(MacDragChip::wordsWidth(900), 420);
    EXPECT_FALSE(MacDragChip::badgeText(0));
    EXPECT_FALSE(MacDragChip::badgeText(1));
    EXPECT_EQ(MacDragChip::badgeText(2), QString("2"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(MacDragChip::badgeText(1024), QString("1,024"));
    QLocale::setDefault(QLocale::c());

    MacDragChip::Options options;
    options.font = TevFontMemo::system(14, TevFontMemo::Weight::regular);
    options.horizontalPadding = 10;
    const QString longTitle = QString("Plan the whole spring garden, ").repeated(8);
    MacDragChip chip(longTitle, AppTheme::light(), options);
    EXPECT_EQ(chip.sizeHint().width(), 420 + 20);
    EXPECT_TRUE(chip.shownTitle().endsWith(QChar(0x2026)));
    MacDragChip shortChip("Milk", AppTheme::light(), options);
    EXPECT_LT(shortChip.sizeHint().width(), 100);
    EXPECT_TRUE(shortChip.badgeRect().isEmpty());
    options.count = 3;
    MacDragChip counted("Milk", AppTheme::light(), options);
    EXPECT_FALSE(counted.badgeRect().isEmpty());
    EXPECT_EQ(counted.pixmap().size(), counted.sizeHint());
}

TEST(MacWordmark, HeightFollowsWidthAndTheCornerPlacesTheLetterhead)
{
    EXPECT_NEAR(MacWordmark::heightFor(40), 16.246, 1e-3);
    EXPECT_NEAR(MacWordmark::heightFor(325), 132, 1e-9);
    MacLetterhead head;
    EXPECT_EQ(head.accessibleName(), "Tev");
    EXPECT_EQ(head.width(), 40);

    MacFirstRunCorner empty;
    empty.resize(800, 600);
    empty.show();
    EXPECT_EQ(empty.letterhead()->x(), 22);
    auto* words = new MacTextView("Sign in");
    MacFirstRunCorner corner(words);
    corner.resize(800, 600);
    corner.show();
    EXPECT_EQ(words->geometry().right() + 1, 800 - 20);
    const int letterBottom = corner.letterhead()->geometry().bottom() + 1;
    EXPECT_NEAR(words->y() + words->firstBaseline(), letterBottom, 1.0);
}

} // namespace KitDiscsTests
