// The shell's foot notices: the backend's app message shows at the foot of the page slot and
// goes when dismissed; with no message the band takes no height.

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Account/AppMessageManager.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/App/MacShell.h"
#include "TevMac/App/MacShellFootNotices.h"
#include "TevMac/App/MacShellPages.h"
#include "TevMac/Kit/MacAppMessageNotice.h"
#include "TevMac/Kit/MacFootNoticeBand.h"
#include "TevMac/Kit/MacMotion.h"
#include "tests/App/RootTestSupport.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <gtest/gtest.h>

namespace ShellFootNoticeTests {
using namespace tev;

struct FootFixture : roottest::RootAppFixture {
    MacSteppedAnimationClock clock;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(folder.filePath(QStringLiteral("d.json")));
    QList<AppMessageRow> served;
    AppMessageManager messages {AppMessageManager::Environment {
        [this]() -> QCoro::Task<BackendResult<AppMessagesResponse>> {
            AppMessagesResponse reply;
            reply.messages = served;
            co_return reply;
        },
        defaults.get(), [](const QString&, const QString&) {}}};
    MacShellPages pages;
    QWidget window;
    QPointer<QWidget> page;
    int pagesMade = 0;
    MacShell* shell = nullptr;

    FootFixture()
    {
        app->services().navigation().model().mainWindowHoldsSheet = [] { return false; };
        pages.registerPage({MacPlace::calendarToday}, [this](QWidget* parent) {
            ++pagesMade;
            return page = new QWidget(parent);
        });
        app->services().navigation().model().go(MacPlace::calendarToday);
        shell = new MacShell(app->services().coordinator(), app->services().navigation().model(),
                             app->services().navigation().columns(), *defaults, pages, {}, &window,
                             macShellFootNotices(messages));
        window.resize(1000, 640);
        shell->resize(1000, 640);
        window.show();
        settle();
    }
    ~FootFixture() override { delete shell; }
    void settle()
    {
        clock.advanceBy(2000);
        QApplication::processEvents();
    }
    MacFootNoticeBand* band() const { return qobject_cast<MacFootNoticeBand*>(shell->slotContent()); }
    void serve(const QString& id)
    {
        AppMessageRow row;
        row.id = id;
        row.title = QStringLiteral("New: shared lists");
        row.body = QStringLiteral("Plan with someone.");
        served = {row};
        QCoro::waitFor(messages.refresh());
        settle();
    }
};

TEST_F(FootFixture, NoMessageTakesNoHeight)
{
    ASSERT_TRUE(band()) << "the page slot carries the band";
    ASSERT_TRUE(page);
    EXPECT_EQ(pagesMade, 1) << "the first page is made once, inside its notices";
    EXPECT_EQ(band()->page(), page.data());
    EXPECT_FALSE(band()->isPresented());
    EXPECT_EQ(page->height(), band()->height());
    EXPECT_FALSE(band()->notice()->isVisible());
}

TEST_F(FootFixture, AMessageShowsAndGoesWhenDismissed)
{
    serve(QStringLiteral("m1"));
    ASSERT_TRUE(band()->isPresented());
    auto* column = qobject_cast<MacFootNoticeColumn*>(band()->notice());
    ASSERT_TRUE(column);
    auto* card = qobject_cast<MacFootNotice*>(column->card());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->content().title, QStringLiteral("New: shared lists"));
    EXPECT_LT(page->height(), band()->height()) << "the page ends above the card";
    const QString dir = QDir::temp().filePath(QStringLiteral("tev-root-grabs"));
    QDir().mkpath(dir);
    window.grab().save(QDir(dir).filePath(QStringLiteral("shell-app-message.png")));

    ASSERT_FALSE(card->content().acts.empty());
    card->content().acts.front().action(); // "Got it"
    settle();
    EXPECT_FALSE(band()->isPresented());
    EXPECT_EQ(page->height(), band()->height());
    EXPECT_TRUE(defaults->stringArray(AppMessageManager::seenMessagesKey).value_or(QStringList()).contains(QStringLiteral("m1")));

    // A rebuilt page (another section) comes without the dismissed message.
    app->services().navigation().model().go(MacPlace::settings);
    settle();
    ASSERT_TRUE(band());
    EXPECT_FALSE(band()->isPresented());
}

} // namespace ShellFootNoticeTests
