#include "TevMac/Kit/CelebrationConfettiOverlay.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace tev;

TEST(CelebrationConfettiOverlay, showingStartsOneShowerAndHidingClearsIt)
{
    CelebrationConfettiOverlay overlay(standardConfettiColors(), 1.0, 0.6);
    overlay.resize(880, 478);
    overlay.show();
    ASSERT_TRUE(overlay.falling());
    EXPECT_EQ(overlay.falling()->shower.pieces.size(), 144u);
    EXPECT_DOUBLE_EQ(overlay.falling()->shower.duration, 4.2);
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    QImage frame(overlay.size(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    overlay.render(&frame);
    overlay.hide();
    EXPECT_FALSE(overlay.falling());
}

TEST(CelebrationConfettiOverlay, reduceMotionAndNoColoursDrawNothing)
{
    CelebrationConfettiOverlay calm(standardConfettiColors(), 1.0, 0.6);
    calm.setReduceMotion(true);
    calm.resize(200, 200);
    calm.show();
    EXPECT_FALSE(calm.falling());

    CelebrationConfettiOverlay colourless({}, 1.0, 0.6);
    colourless.resize(200, 200);
    colourless.show();
    EXPECT_FALSE(colourless.falling());
}
