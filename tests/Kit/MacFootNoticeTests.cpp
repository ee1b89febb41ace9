#include "AnnouncementSpy.h"
#include "TevMac/Kit/MacFootNotice.h"

#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacFootNoticeBand.h"
#include "TevMac/Kit/MacInkButton.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacSentenceText.h"
#include "TevMac/Kit/MacTextView.h"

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

namespace MacFootNoticeBandTests {
using namespace tev;

MacFootNotice::Content bandContent(std::vector<MacFootNoticeAct> acts, std::optional<MacFootNoticeLink> link = std::nullopt)
{
    return { "Update ready", QString("Restart to finish."), std::move(link), std::move(acts), std::nullopt };
}

TEST(MacFootNotice, OneActStandsBesideTheWordsUntilTheyNoLongerFit)
{
    MacFootNotice notice(bandContent({ { "Later", MacFootNoticeAct::Role::dismiss, {} } }));
    notice.resize(700, notice.heightForWidth(700));
    notice.show();
    EXPECT_EQ(notice.arrangement(), MacFootNotice::Arrangement::compactRow);
    const QRect words = notice.titleView()->parentWidget()->geometry();
    const QRect button = notice.actButton(0)->geometry();
    EXPECT_GE(button.left() - words.right(), 12);

    notice.resize(200, notice.heightForWidth(200));
    EXPECT_EQ(notice.arrangement(), MacFootNotice::Arrangement::stacked);
    const QRect under = notice.actButton(0)->geometry();
    const QRect words2 = notice.titleView()->parentWidget()->geometry();
    EXPECT_EQ(under.top() - words2.bottom() - 1, 12) << "the button moves 12 points under the words";
    EXPECT_EQ(under.right(), words2.right()) << "right-aligned";
}

TEST(MacFootNotice, NarrowLinkTakesItsLineAndActsStackRightAligned)
{
    MacFootNotice notice(bandContent({ { "Not now, thank you", MacFootNoticeAct::Role::dismiss, {} },
                                       { "Install and restart", MacFootNoticeAct::Role::secondary, {} } },
                                     MacFootNoticeLink { "What's new", {} }));
    notice.resize(900, notice.heightForWidth(900));
    notice.show();
    EXPECT_EQ(notice.arrangement(), MacFootNotice::Arrangement::oneRow);
    EXPECT_EQ(notice.linkButton()->geometry().center().y(), notice.actButton(0)->geometry().center().y());

    notice.resize(250, notice.heightForWidth(250));
    EXPECT_EQ(notice.arrangement(), MacFootNotice::Arrangement::stacked);
    EXPECT_TRUE(notice.actsStacked());
    const QRect link = notice.linkButton()->geometry();
    const QRect first = notice.actButton(0)->geometry();
    const QRect second = notice.actButton(1)->geometry();
    EXPECT_LT(link.left(), first.left());
    EXPECT_GT(first.top(), link.bottom());
    EXPECT_EQ(second.top() - first.bottom() - 1, 8);
    EXPECT_EQ(first.right(), second.right());
    EXPECT_EQ(notice.actButton(0)->options().hoverStyle, MacInkButton::HoverStyle::pill);
    EXPECT_EQ(notice.actButton(1)->options().hoverStyle, MacInkButton::HoverStyle::ramp);
    EXPECT_EQ(notice.height(), notice.heightForWidth(250));
}

TEST(MacFootNotice, ArrivalChangeCrossFadesOnceAndAnEmptySentenceSpeaksTheTitle)
{
    MacSteppedAnimationClock clock;
    AnnouncementSpy spy;
    MacFootNotice notice({ "Saved", QString(), std::nullopt, {}, 1 });
    notice.resize(400, notice.heightForWidth(400));
    notice.show();
    EXPECT_FALSE(notice.sentenceView()->isVisible());
    notice.setContent({ "Saved", QString(), std::nullopt, {}, 1 });
    EXPECT_FALSE(notice.isCrossFading());
    notice.setContent({ "Saved again", QString(), std::nullopt, {}, 2 });
    EXPECT_TRUE(notice.isCrossFading());
    clock.advanceBy(400);
    EXPECT_FALSE(notice.isCrossFading());
    EXPECT_EQ(spy.heard, QStringList({ "Saved", "Saved again" }));
}

// A page under a band, with a notice of fixed look.
struct BandFixture {
    MacSteppedAnimationClock clock;
    QWidget* page = new QWidget;
    MacFootNotice* notice = new MacFootNotice(bandContent({ { "Later", MacFootNoticeAct::Role::dismiss, {} } }));
    MacFootNoticeBand band { page, notice };

    BandFixture()
    {
        band.resize(500, 600);
        band.show();
    }
    double reserve() const { return MacEnvironment::read<MacEnv::FootNoticeReserve>(page); }
};

TEST(MacFootNoticeBand, ShortensThePageAndFadesItsFoot)
{
    BandFixture f;
    EXPECT_EQ(f.page->height(), 600);
    EXPECT_FALSE(MacEnvironment::read<MacEnv::FootNoticeBandShows>(f.page));
    f.band.setPresented(true);
    f.clock.advanceBy(2000);
    const double padded = f.notice->height() + 32;
    EXPECT_DOUBLE_EQ(f.band.bandHeight(), padded);
    EXPECT_EQ(f.page->height(), 600 - int(padded));
    EXPECT_EQ(f.notice->mapTo(&f.band, QPoint(0, f.notice->height())).y(), 600 - 20);
    EXPECT_TRUE(f.band.fadeMask()->fades());
    EXPECT_TRUE(f.page->graphicsEffect());
    EXPECT_DOUBLE_EQ(f.reserve(), 0);
    EXPECT_TRUE(MacEnvironment::read<MacEnv::FootNoticeBandShows>(f.page));

    f.band.setPresented(false);
    f.clock.advanceBy(2000);
    EXPECT_EQ(f.page->height(), 600);
    EXPECT_FALSE(f.page->graphicsEffect()) << "no mask left on a page that no longer fades";
    EXPECT_DOUBLE_EQ(f.band.bandHeight(), padded) << "the measured height is kept";
}

TEST(MacFootNoticeBand, AListUnderTheNoticeKeepsItsHeightAndGrowsItsReserve)
{
    BandFixture f;
    auto* list = new QWidget(f.page);
    MacFootNoticeUnderList::publish(list, true);
    EXPECT_TRUE(f.band.underList());
    f.band.setPresented(true);
    f.clock.advanceBy(2000);
    EXPECT_EQ(f.page->height(), 600);
    EXPECT_FALSE(f.band.fadeMask()->fades());
    EXPECT_DOUBLE_EQ(f.reserve(), f.band.bandHeight());
    // The card lies over the list, and its button takes the press.
    MacInkButton* later = f.notice->actButton(0);
    ASSERT_TRUE(later);
    EXPECT_EQ(f.band.childAt(later->mapTo(&f.band, later->rect().center())), later);

    // A band inside the page lifts its card above the room the outer band keeps.
    auto* innerPage = new QWidget;
    auto* innerNotice = new MacFootNotice(bandContent({ { "Close", MacFootNoticeAct::Role::dismiss, {} } }));
    auto* inner = new MacFootNoticeBand(innerPage, innerNotice, f.page);
    inner->resize(500, 600);
    inner->show();
    inner->setPresented(true);
    f.clock.advanceBy(2000);
    EXPECT_EQ(innerNotice->mapTo(inner, QPoint(0, innerNotice->height())).y(), 600 - 20 - int(f.reserve()));
    EXPECT_TRUE(MacEnvironment::read<MacEnv::FootNoticeBandShows>(innerPage));
}

TEST(MacFootNoticeBand, ReduceMotionFadesInPlaceAndOddLayoutsAreEmpty)
{
    BandFixture f;
    MacEnvironment::set<MacEnv::ReduceMotion>(&f.band, true);
    f.band.setPresented(true);
    f.clock.advanceBy(60);
    ASSERT_GT(f.band.presence(), 0);
    ASSERT_LT(f.band.presence(), 1);
    EXPECT_EQ(f.notice->mapTo(&f.band, QPoint(0, f.notice->height())).y(), 600 - 20) << "no rise, only a fade";

    MacFootNoticeBandLayout single;
    single.addWidget(new QWidget);
    EXPECT_EQ(single.sizeHint(), QSize(0, 0));
    EXPECT_EQ(single.minimumSize(), QSize(0, 0));
    EXPECT_DOUBLE_EQ(MacFootFadeMask::opacityAt(590, 600, true), 10.0 / 24);
    EXPECT_DOUBLE_EQ(MacFootFadeMask::opacityAt(570, 600, true), 1);
    EXPECT_DOUBLE_EQ(MacFootFadeMask::opacityAt(599, 600, false), 1);
}

} // namespace MacFootNoticeBandTests
