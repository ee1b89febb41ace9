#include "AnnouncementSpy.h"
#include "TevMac/Kit/MacFootNotice.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace tev;
using tev::test::AnnouncementSpy;

TEST(MacFootNotice, AnnouncementJoinsTitleAndSentence)
{
    EXPECT_EQ(MacFootNotice::announcement("Saved", QString("All done")), "Saved. All done");
    EXPECT_EQ(MacFootNotice::announcement("Saved", QString()), "Saved");
    EXPECT_EQ(MacFootNotice::announcement("Saved", std::nullopt), "Saved");
}

TEST(MacFootNotice, ActsRunTheirActionsAndLinkShowsOnlyWhenGiven)
{
    QStringList ran;
    MacFootNotice notice({"Title", QString("Line"), std::nullopt,
                          {{"Undo", MacFootNoticeAct::Role::dismiss, [&] { ran << "undo"; }},
                           {"More", MacFootNoticeAct::Role::secondary, [&] { ran << "more"; }}},
                          1});
    notice.setReduceMotion(true);
    notice.show();
    ASSERT_TRUE(notice.actButton(1));
    EXPECT_EQ(notice.actButton(0)->text(), "Undo");
    EXPECT_EQ(notice.actButton(0)->property("role").toString(), "dismiss");
    EXPECT_FALSE(notice.actButton(2));
    EXPECT_FALSE(notice.linkButton()->isVisible());
    notice.actButton(1)->click();
    notice.actButton(0)->click();
    EXPECT_EQ(ran, QStringList({"more", "undo"}));

    bool linked = false;
    MacFootNotice withLink({"Title", std::nullopt, MacFootNoticeLink{"Open", [&] { linked = true; }}, {}, std::nullopt});
    withLink.show();
    ASSERT_TRUE(withLink.linkButton()->isVisible());
    withLink.linkButton()->click();
    EXPECT_TRUE(linked);
}

TEST(MacFootNotice, AnnouncesWhenShownAndWhenArrivalChanges)
{
    AnnouncementSpy spy;
    MacFootNotice notice({"First", QString("One"), std::nullopt, {}, 1});
    notice.setContent({"Early", QString(), std::nullopt, {}, 2}); // hidden: nothing heard
    notice.show();
    notice.setContent({"Same", QString(), std::nullopt, {}, 2}); // same arrival: silent
    notice.setContent({"Second", QString("Two"), std::nullopt, {}, 3});
    EXPECT_EQ(spy.heard, QStringList({"Early", "Second. Two"}));
    EXPECT_EQ(notice.accessibleName(), "Second. Two");
}
