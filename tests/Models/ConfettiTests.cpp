#include "TevMac/Models/Confetti.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <random>

using namespace tev;

namespace {

ConfettiRandom seeded(unsigned seed)
{
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine] { return std::uniform_real_distribution<double>(0, 1)(*engine); };
}

} // namespace

TEST(Confetti, pieceCountsAndDuration)
{
    EXPECT_EQ(confettiPieceCount(880, 478, 1.0, 0.6), 144);
    EXPECT_EQ(confettiPieceCount(10, 10, 1.0, 0.6), 144);
    EXPECT_EQ(confettiPieceCount(2 * 880, 478, 1.0, 0.6), 288);
    EXPECT_EQ(confettiPieceCount(4000, 4000, 1.0, 0.6), 432);
    EXPECT_EQ(confettiPieceCount(880, 478, -1.0, 0.6), 0);

    const ConfettiShower shower = ConfettiShower::make(144, 8, 1.0, seeded(1));
    EXPECT_DOUBLE_EQ(shower.duration, 4.2);
    for (const ConfettiPiece& p : shower.pieces) {
        EXPECT_GE(p.release, 0);
        EXPECT_LE(p.release, 1.3);
        EXPECT_LT(p.color, 8);
        EXPECT_LE(p.release + p.fall, shower.duration);
    }
    EXPECT_DOUBLE_EQ(ConfettiShower::make(0, 8, -2, seeded(1)).duration, 2.9);
}

TEST(Confetti, motionStartsAboveAndFadesOutBelow)
{
    const QSizeF area(400, 300);
    const ConfettiShower shower = ConfettiShower::make(50, 3, 1.0, seeded(7));
    for (const ConfettiPiece& p : shower.pieces) {
        const double margin = 0.5 * std::hypot(p.width, p.height) + 6;
        const std::optional<ConfettiPlacement> start = p.placement(p.release, area);
        ASSERT_TRUE(start);
        EXPECT_NEAR(start->position.y(), -(margin + p.startAbove), 6.0 + 1e-9);
        EXPECT_LE(start->position.y() + 0.5 * std::hypot(p.width, p.height), 1e-9); // wholly above the top
        ConfettiPiece atZero = p;
        atZero.release = 0;
        EXPECT_FALSE(atZero.placement(atZero.fall, area)); // faded to nothing
        EXPECT_FALSE(p.placement(p.release - 0.01, area));
        // A flip never collapses a piece below a tenth of its size.
        for (double t = 0; t < p.fall; t += 0.05) {
            if (const auto at = p.placement(p.release + t, area)) {
                EXPECT_GE(at->scale.width(), 0.1 * p.width - 1e-9);
                EXPECT_GE(at->scale.height(), 0.1 * p.height - 1e-9);
            }
        }
    }
}

TEST(Confetti, drawsOffscreenIntoAnImage)
{
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const ConfettiShower shower = ConfettiShower::make(200, 1, 1.0, seeded(3));
    {
        QPainter painter(&image);
        drawConfetti(painter, shower, {QColor(255, 0, 0)}, 1.5, image.size());
    }
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) {
                ++painted;
                EXPECT_GE(qRed(image.pixel(x, y)), qBlue(image.pixel(x, y)));
            }
    EXPECT_GT(painted, 0);

    QImage empty(50, 50, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    {
        QPainter painter(&empty);
        drawConfetti(painter, shower, {}, 1.5, empty.size());
    }
    EXPECT_EQ(qAlpha(empty.pixel(25, 25)), 0);
    EXPECT_EQ(standardConfettiColors().size(), 8u);
}
