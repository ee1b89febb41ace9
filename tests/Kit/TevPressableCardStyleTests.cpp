// The pressable card: drawn smaller and fainter while pressed, springing back on release.

#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/TevPressableCardStyle.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace TevPressableCardStyleTests {
using namespace tev;

// Opaque pixels of the button drawn through its effect.
int paintedPixels(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

TEST(TevPressableCardStyle, PressShrinksAndFadesThenSpringsBack)
{
    MacSteppedAnimationClock clock;
    QPushButton card(QStringLiteral("Paper"));
    card.setStyleSheet(QStringLiteral("QPushButton { background: #336; border: none; }"));
    card.resize(200, 100);
    TevPressableCardStyle* style = TevPressableCardStyle::apply(&card);
    card.show();
    const int full = paintedPixels(card);

    QTest::mousePress(&card, Qt::LeftButton);
    clock.advanceBy(16);
    EXPECT_GT(style->pressAmount(), 0); // springing, not jumping
    EXPECT_LT(style->pressAmount(), 0.5);
    for (int i = 0; i < 40; ++i)
        clock.advanceBy(16);
    EXPECT_NEAR(style->scale(), 0.97, 0.002);
    EXPECT_NEAR(style->opacity(), 0.92, 0.005);
    EXPECT_LT(paintedPixels(card), full);

    QTest::mouseRelease(&card, Qt::LeftButton);
    for (int i = 0; i < 120; ++i)
        clock.advanceBy(16);
    EXPECT_NEAR(style->pressAmount(), 0, 0.001);
    EXPECT_EQ(paintedPixels(card), full);
}

} // namespace TevPressableCardStyleTests
