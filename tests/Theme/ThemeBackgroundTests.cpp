#include "TevMac/Theme/GradientBackground.h"
#include "TevMac/Theme/PaperSpec.h"
#include "TevMac/Theme/SolidPaperBackground.h"
#include "TevMac/Theme/ThemeBackgroundView.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tev;

namespace {

QImage paintTheme(const AppTheme& theme, ColorScheme scheme, QSize size,
    Qt::LayoutDirection direction = Qt::LeftToRight)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    ThemeBackgroundView { theme, scheme }.paint(painter, QRectF(QPointF(0, 0), size), direction);
    painter.end();
    return image;
}

::testing::AssertionResult pixelNear(const QImage& image, QPoint at, const QColor& expected, int tolerance = 3)
{
    const QColor actual = image.pixelColor(at);
    const int worst = std::max({ std::abs(actual.red() - expected.red()), std::abs(actual.green() - expected.green()),
        std::abs(actual.blue() - expected.blue()), std::abs(actual.alpha() - expected.alpha()) });
    if (worst <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel at (" << at.x() << ", " << at.y() << ") is "
                                         << actual.name(QColor::HexArgb).toStdString() << ", expected "
                                         << expected.name(QColor::HexArgb).toStdString();
}

QColor stopColor(const GradientSpec& gradientSpec, qsizetype index)
{
    return gradientSpec.stops[index].toQColor();
}

TEST(SolidPaperBackground, SheenStopsDependOnMode)
{
    const QGradientStops light = SolidPaperBackground::sheenStops(SurfaceMode::light);
    ASSERT_EQ(light.size(), 3);
    EXPECT_DOUBLE_EQ(light[1].first, 0.40);
    EXPECT_EQ(light[2].second.black(), 255);
    EXPECT_NEAR(light[2].second.alphaF(), 0.035, 1e-3);
    const QGradientStops dark = SolidPaperBackground::sheenStops(SurfaceMode::dark);
    ASSERT_EQ(dark.size(), 2);
    EXPECT_DOUBLE_EQ(dark[1].first, 0.45);
    EXPECT_EQ(dark[1].second.alpha(), 0);
}

TEST(SolidPaperBackground, EveryPaperPaintsItsColourUnderASheen)
{
    const QSize size(60, 200);
    for (const PaperSpec& paper : PaperSpec::all()) {
        SCOPED_TRACE(paper.id.toStdString());
        const QImage image = paintTheme(AppTheme::paper(paper.id), colorSchemeFor(paper.mode), size);
        const QColor base = paper.base.toQColor();
        // Where the sheen is clear the paper shows as it is.
        EXPECT_TRUE(pixelNear(image, QPoint(30, 90), base, 1));
        // The top is lifted with white.
        EXPECT_GE(image.pixelColor(30, 0).lightness(), base.lightness());
        const QColor bottom = image.pixelColor(30, 199);
        if (paper.mode == SurfaceMode::light) {
            EXPECT_LT(bottom.lightness(), base.lightness()); // shaded towards black
        } else {
            EXPECT_TRUE(pixelNear(image, QPoint(30, 199), base, 1)); // no black on dark papers
        }
    }
}

// A paper painted into part of a window, wider than its cached strip and off the origin,
// shows the same pixels as the colour and sheen blended in place.
TEST(SolidPaperBackground, LaidStripMatchesTheSheenBlendedInPlace)
{
    for (const SurfaceMode mode : {SurfaceMode::light, SurfaceMode::dark}) {
        const SolidPaperBackground paper {ThemeRGBA::fromQColor(QColor(238, 232, 220)), mode};
        const QRect area(37, 23, 301, 177);
        QImage laid(400, 240, QImage::Format_ARGB32_Premultiplied);
        laid.fill(Qt::red);
        QImage blended = laid;
        {
            QPainter painter(&laid);
            paper.paint(painter, QRectF(area));
        }
        {
            QPainter painter(&blended);
            painter.fillRect(area, paper.color.toQColor());
            QLinearGradient sheen(QRectF(area).topLeft(), QRectF(area).bottomLeft());
            sheen.setStops(SolidPaperBackground::sheenStops(mode));
            painter.fillRect(area, sheen);
        }
        EXPECT_EQ(laid, blended);
    }
}

TEST(GradientBackground, EveryLinearGradientRunsFromFirstToLastStop)
{
    const QSize size(200, 200);
    auto pixelAt = [&](UnitPoint p) {
        return QPoint(std::clamp(int(p.x * size.width()), 0, size.width() - 1),
            std::clamp(int(p.y * size.height()), 0, size.height() - 1));
    };
    for (const GradientSpec& gradientSpec : GradientSpec::all()) {
        if (gradientSpec.kind.type != GradientKind::Type::linear)
            continue;
        SCOPED_TRACE(gradientSpec.id.toStdString());
        const QImage image = paintTheme(AppTheme::gradient(gradientSpec.id), colorSchemeFor(gradientSpec.mode), size);
        EXPECT_TRUE(pixelNear(image, pixelAt(gradientSpec.kind.start), stopColor(gradientSpec, 0)));
        EXPECT_TRUE(pixelNear(image, pixelAt(gradientSpec.kind.end), stopColor(gradientSpec, gradientSpec.stops.size() - 1)));
        if (gradientSpec.stops.size() == 3) {
            EXPECT_TRUE(pixelNear(image, QPoint(100, 100), stopColor(gradientSpec, 1)));
        }
    }
}

TEST(GradientBackground, LeadingFollowsLayoutDirection)
{
    const GradientSpec& guava = *GradientSpec::byId("guava");
    const QImage rtl = paintTheme(AppTheme::gradient("guava"), ColorScheme::light, QSize(200, 200), Qt::RightToLeft);
    EXPECT_TRUE(pixelNear(rtl, QPoint(199, 199), stopColor(guava, 0)));
    EXPECT_TRUE(pixelNear(rtl, QPoint(0, 0), stopColor(guava, 2)));
}

TEST(GradientBackground, RadialGradientsReachTheirLastColourAtAFixedRadius)
{
    const GradientSpec& nebula = *GradientSpec::byId("nebula");
    // Wide enough to sample 820 points right of the centre.
    const QImage image = paintTheme(AppTheme::gradient("nebula"), ColorScheme::dark, QSize(1700, 100));
    EXPECT_TRUE(pixelNear(image, QPoint(850, 50), stopColor(nebula, 0)));
    EXPECT_TRUE(pixelNear(image, QPoint(850 + 410, 50), stopColor(nebula, 1)));
    EXPECT_TRUE(pixelNear(image, QPoint(850 + 820, 50), stopColor(nebula, 2)));
    // Far corners of a small area stay close to the first colour: the radius does not scale.
    const QImage small = paintTheme(AppTheme::gradient("nebula"), ColorScheme::dark, QSize(100, 100));
    EXPECT_TRUE(pixelNear(small, QPoint(0, 0), stopColor(nebula, 0), 20));

    const GradientSpec& pearl = *GradientSpec::byId("pearl");
    const QImage top = paintTheme(AppTheme::gradient("pearl"), ColorScheme::light, QSize(400, 300));
    EXPECT_TRUE(pixelNear(top, QPoint(200, 0), stopColor(pearl, 0)));
    // Same distance from the top centre, same colour.
    EXPECT_TRUE(pixelNear(top, QPoint(0, 0), top.pixelColor(200, 200), 1));
}

TEST(ThemeBackgroundView, DefaultFollowsTheScheme)
{
    const QImage light = paintTheme(AppTheme::adaptive(), ColorScheme::light, QSize(20, 100));
    EXPECT_TRUE(pixelNear(light, QPoint(10, 42), AppTheme::lightDefaultColor().toQColor(), 1));
    const QImage dark = paintTheme(AppTheme::adaptive(), ColorScheme::dark, QSize(20, 100));
    EXPECT_TRUE(pixelNear(dark, QPoint(10, 60), AppTheme::darkDefaultColor().toQColor(), 1));
    // An unknown gradient paints the ivory paper.
    const QImage unknown = paintTheme(AppTheme::gradient("nothing"), ColorScheme::dark, QSize(20, 100));
    EXPECT_TRUE(pixelNear(unknown, QPoint(10, 42), PaperSpec::ivory().base.toQColor(), 1));
}

} // namespace
