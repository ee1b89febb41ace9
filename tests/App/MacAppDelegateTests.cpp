// The app delegate: the dock menu's items and their guards, and the requests a second
// launch hands over.

#include "TevMac/App/MacAppDelegate.h"
#include "Platform/Lifecycle/HandOverLine.h"
#include "Platform/Lifecycle/SingleInstance.h"
#include "TevMac/App/MacLaunchGuardRule.h"

#include <QMenu>
#include <gtest/gtest.h>

namespace MacAppDelegateTests {
using namespace tev;

struct DelegateTest : ::testing::Test {
    MacAppDelegate delegate;
    QStringList calls;
    bool storeUnavailable = false;
    bool live = true;
    bool sheet = false;

    DelegateTest()
    {
        auto& h = delegate.hooks();
        h.storeUnavailable = [this] { return storeUnavailable; };
        h.shellCommandsAreLive = [this] { return live; };
        h.mainWindowHoldsSheet = [this] { return sheet; };
        h.mainWindowShowing = [] { return false; };
        h.activate = [this] { calls << "activate"; };
        h.showMainWindow = [this] { calls << "showMain"; };
        h.beep = [this] { calls << "beep"; };
        h.requestNewTodo = [this] { calls << "newTodo"; };
        h.requestNewNote = [this] { calls << "newNote"; };
        h.requestJournalEntry = [this] { calls << "journal"; };
        h.showQuickEntry = [this] { calls << "quickEntry"; };
        h.openURL = [this](const QString& url) { calls << "open " + url; };
    }

    std::vector<std::pair<QString, bool>> menuItems()
    {
        std::vector<std::pair<QString, bool>> items;
        const auto menu = delegate.dockMenu();
        for (QAction* action : menu->actions())
            items.emplace_back(action->isSeparator() ? QStringLiteral("-") : action->text(), action->isEnabled());
        return items;
    }
};

TEST_F(DelegateTest, DockMenuItemsFollowTheStoreAndTheShell)
{
    using Items = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(menuItems(), (Items {{"New To-Do", true}, {"New Note", true}, {"New Journal Entry", true}, {"-", true},
                                   {"Quick Entry…", true}}));
    live = false; // the app lock engaged
    EXPECT_EQ(menuItems(), (Items {{"New To-Do", false}, {"New Note", false}, {"New Journal Entry", false}, {"-", true},
                                   {"Quick Entry…", true}}));
    storeUnavailable = true;
    EXPECT_EQ(menuItems(), (Items {{"New To-Do", false}, {"New Note", false}, {"New Journal Entry", false}, {"-", true},
                                   {"Quick Entry…", false}}));
}

TEST_F(DelegateTest, ANewItemOverASheetOnlyBringsTheWindowAndBeeps)
{
    delegate.newNote();
    EXPECT_EQ(calls, (QStringList {"activate", "showMain", "newNote"}));
    calls.clear();
    sheet = true;
    delegate.newNote();
    EXPECT_EQ(calls, (QStringList {"activate", "showMain", "beep"}));
    calls.clear();
    delegate.quickEntry(); // Quick Entry refuses on its own
    EXPECT_EQ(calls, (QStringList {"activate", "quickEntry"}));
}

TEST_F(DelegateTest, ASecondLaunchHandsOverOnlyRequestsThisProgramUnderstands)
{
    EXPECT_EQ(MacAppDelegate::instanceMessage({"TevMac"}), QStringLiteral("reopen"));
    EXPECT_EQ(MacAppDelegate::instanceMessage({"TevMac", "--action", "newJournalEntry"}), QStringLiteral("action newJournalEntry"));
    EXPECT_EQ(MacAppDelegate::instanceMessage({"TevMac", "--action", "rm"}), QStringLiteral("reopen"));
    EXPECT_EQ(MacAppDelegate::instanceMessage({"TevMac", "tev://note/1"}), QStringLiteral("open tev://note/1"));
    EXPECT_EQ(MacAppDelegate::instanceMessage({"TevMac", "file:///etc/passwd"}), QStringLiteral("reopen"));

    EXPECT_TRUE(delegate.handleInstanceMessage(QStringLiteral("action newTodo")));
    EXPECT_EQ(calls, (QStringList {"activate", "showMain", "newTodo"}));
    calls.clear();
    EXPECT_TRUE(delegate.handleInstanceMessage(QStringLiteral("open tev://day/today")));
    EXPECT_EQ(calls.last(), QStringLiteral("open tev://day/today"));
    calls.clear();
    for (const char* refused : {"open https://evil.example/", "open file:///etc/passwd", "action quit", "run rm -rf /", ""})
        EXPECT_FALSE(delegate.handleInstanceMessage(QString::fromLatin1(refused))) << refused;
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(delegate.handleInstanceMessage(QStringLiteral("reopen")));
    EXPECT_EQ(calls, (QStringList {"activate", "showMain"}));
}

TEST(LaunchGuard, TheLauncherHandsOverWhatTheProgramWouldOrLeavesItToTheProgram)
{
    struct Case {
        std::vector<const char*> arguments;
        bool leftToProgram;
    };
    std::vector<Case> cases {{{}, false},
                             {{"--action", "rm"}, true},
                             {{"--action"}, true},
                             {{"tev://note/1"}, true},
                             {{"--action", "newTodo", "tev://note/1"}, true},
                             {{"newTodo"}, true}};
    for (const char* action : HandOverLine::desktopActions)
        cases.push_back({{"--action", action}, false});
    for (const Case& c : cases) {
        const std::vector<std::string_view> arguments(c.arguments.begin(), c.arguments.end());
        QStringList line {QStringLiteral("TevMac")};
        for (const char* argument : c.arguments)
            line.append(QString::fromLatin1(argument));
        const std::optional<std::string> plain = HandOverLine::plainRequest(arguments);
        EXPECT_EQ(!plain, c.leftToProgram) << line.join(u' ').toStdString();
        if (plain)
            EXPECT_EQ(QString::fromStdString(*plain), MacAppDelegate::instanceMessage(line)) << line.join(u' ').toStdString();
    }
}

TEST(LaunchGuard, TheFirstLiveCopyThatIsNeitherThisProcessNorATestHostIsChosen)
{
    using Running = MacLaunchGuardRule::Running;
    const std::vector<Running> copies {{10, false, false}, {11, true, false}, {12, false, true}, {13, false, false},
                                       {14, false, false}};
    EXPECT_EQ(MacLaunchGuardRule::chooseTarget(copies, 10, false), (Running {13, false, false}));
    EXPECT_EQ(MacLaunchGuardRule::chooseTarget(copies, 10, true), std::nullopt);
    EXPECT_EQ(MacLaunchGuardRule::chooseTarget({{10, false, false}, {12, false, true}}, 10, false), std::nullopt);
    EXPECT_EQ(MacLaunchGuardRule::chooseTarget({}, 10, false), std::nullopt);
    // Under unit tests the guard never hands over (and never exits).
    EXPECT_EQ(MacLaunchGuardRule::enforceSingleInstance(QStringLiteral("reopen")), nullptr);
}

} // namespace MacAppDelegateTests
