#include "TevMac/Kit/MacAppMessageNotice.h"
#include "TevMac/Kit/MacFootNoticeBand.h"
#include "TevMac/Kit/MacInkButton.h"
#include "TevMac/Kit/MacPageLayout.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace ChromeNoticeTests {
using namespace tev;
namespace Rule = MacAppMessageNoticeRule;
using Act = Rule::Act;

TEST(MacAppMessageNoticeRule, AddressesAndActs)
{
    EXPECT_TRUE(Rule::webURL(QString("HTTPS://example.org/x")));
    EXPECT_TRUE(Rule::webURL(QString("http://example.org")));
    EXPECT_FALSE(Rule::webURL(QString("mailto:someone@example.org")));
    EXPECT_FALSE(Rule::webURL(QString("example.org/no-scheme")));
    EXPECT_FALSE(Rule::webURL(std::nullopt));
    EXPECT_TRUE(Rule::secureURL("https://example.org"));
    EXPECT_FALSE(Rule::secureURL("http://example.org"));

    const Act gotIt{Act::Kind::gotIt, {}};
    auto ack = [](QString t) { return Act{Act::Kind::acknowledge, t}; };
    struct Case {
        std::optional<QString> text, url;
        std::vector<Act> acts;
    };
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, {ack("Got it")}},
        {QString("Read more"), QString("https://example.org"), {gotIt, ack("Read more")}},
        {QString("Got it"), QString("https://example.org"), {ack("Got it")}},
        {QString("Write"), QString("mailto:a@example.org"), {ack("Write")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rule::acts(c.text, c.url), c.acts);
}

TEST(MacAppMessageNotice, ActsOpenThenDismissAndTheLinkOnlyOpensHttps)
{
    MacAppMessage m{"m1", "Title", "Body", QString("Read more"), QString("https://example.org/a"),
        MacAppMessage::Link{"Details", "http://example.org/plain"}};
    std::vector<QString> log;
    auto content = macAppMessageNoticeContent(
        m, [&] { log.push_back("dismiss"); }, [&](const QUrl& u) { log.push_back(u.toString()); });
    ASSERT_EQ(content.acts.size(), 2u);
    EXPECT_EQ(content.acts[0].title, "Got it");
    EXPECT_EQ(content.acts[0].role, MacFootNoticeAct::Role::secondary);
    EXPECT_EQ(content.acts[1].role, MacFootNoticeAct::Role::dismiss);
    content.acts[0].action();
    content.acts[1].action();
    content.link->action(); // not https: nothing
    EXPECT_EQ(log, (std::vector<QString>{"dismiss", "https://example.org/a", "dismiss"}));
}

TEST(MacFootNoticeColumn, FollowsTheListFrameOrTheMeasure)
{
    const auto r = [](std::optional<double> m, std::optional<QRectF> f, double width) {
        return macFootNoticeColumnRect(m, f, 36, width, 10);
    };
    EXPECT_EQ(r(std::nullopt, std::nullopt, 1200), QRectF(220, 0, 760, 10));
    EXPECT_EQ(r(std::nullopt, std::nullopt, 600), QRectF(36, 0, 528, 10));
    EXPECT_EQ(r(500, std::nullopt, 1200), QRectF(350, 0, 500, 10));
    EXPECT_EQ(r(500, QRectF(100, 0, 400, 50), 1200), QRectF(90, 0, 420, 10));
    EXPECT_EQ(r(500, QRectF(100, 0, 0, 50), 1200), QRectF(350, 0, 500, 10)); // empty frame: the measure
    EXPECT_EQ(r(500, QRectF(qInf(), 0, 10, 50), 1200), QRectF(350, 0, 500, 10));
}

TEST(MacAppMessageNoticeHost, ShowsWhileUnlockedAndRecordsOneViewPerShowing)
{
    std::optional<MacAppMessage> current = MacAppMessage{"m1", "Hello", "Words", std::nullopt, std::nullopt, std::nullopt};
    bool locked = false;
    std::vector<QString> views, dismissed;
    MacAppMessageFacts facts;
    facts.currentMessage = [&] { return current; };
    facts.showingMessage = [&] { return current.has_value(); };
    facts.isLocked = [&] { return locked; };
    facts.recordViewIfNew = [&](const QString& id) { views.push_back(id); };
    facts.dismiss = [&](const QString& id) {
        dismissed.push_back(id);
        current.reset();
    };
    QWidget root;
    root.resize(900, 600);
    auto* page = new QWidget;
    MacAppMessageNoticeHost host(page, facts, &root);
    host.band()->resize(900, 600);
    root.show();
    EXPECT_EQ(host.shownMessage()->id, "m1");
    EXPECT_EQ(host.notice()->content().acts.size(), 1u);
    locked = true;
    host.refresh();
    EXPECT_FALSE(host.shownMessage());
    locked = false;
    host.refresh();
    EXPECT_EQ(views, std::vector<QString>{"m1"});
    host.notice()->content().acts[0].action();
    EXPECT_EQ(dismissed, std::vector<QString>{"m1"});
    EXPECT_FALSE(host.shownMessage());
}

TEST(MacAppMessageNoticeHost, CardSpansTheListColumnWhileTheCompanionShows)
{
    std::optional<MacAppMessage> current = MacAppMessage{"m2", "Hello", "Words", std::nullopt, std::nullopt, std::nullopt};
    MacAppMessageFacts facts;
    facts.currentMessage = [&] { return current; };
    facts.showingMessage = [] { return true; };
    QWidget root;
    MacPageLayout::Options options;
    options.showsCompanion = true;
    auto* page = new MacPageLayout(options, new QWidget, [] { return new QWidget; });
    MacAppMessageNoticeHost host(page, facts, &root);
    host.followPage(page->listSource());
    root.resize(1400, 800);
    host.band()->resize(1400, 800);
    root.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(page->listMeasure());
    const QWidget* list = page->listColumn();
    const QRect card(host.notice()->mapToGlobal(QPoint(0, 0)), host.notice()->size());
    const QRect column(list->mapToGlobal(QPoint(0, 0)), list->size());
    EXPECT_EQ(card.left(), column.left() + 26);
    EXPECT_EQ(card.width(), column.width() - 52);

    page->setShowsCompanion(false); // no frame, no measure: 760 at most, padded 36
    QCoreApplication::processEvents();
    EXPECT_EQ(host.notice()->width(), 760);
}

} // namespace ChromeNoticeTests
