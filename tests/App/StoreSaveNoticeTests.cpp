// Saves the store refuses while the app runs: the notice at the foot of the shell's pages, its
// "Try again", and the quit guard asking before unwritten changes are lost.

#include "TevMac/App/MacQuitSheets.h"
#include "TevMac/App/MacStoreSaveNotice.h"
#include "TevMac/Kit/MacFootNoticeBand.h"
#include "TevMac/Store/CoreDataManager.h"
#include "tests/App/RootTestSupport.h"
#include "tests/Store/StoreTestSupport.h"
#include "tests/Store/WriteRefusingVfs.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace StoreSaveNoticeTests {
using namespace tev;
using tev::storetest::WriteRefusingVfs;

// The write-refusing file system is in place before the app opens its store.
struct RefusingFileSystem {
    RefusingFileSystem() { WriteRefusingVfs::instance(); }
};

struct StoreSaveNoticeFixture : RefusingFileSystem, roottest::RootAppFixture {
    CoreDataManager& store() { return app->services().store(); }
    // Presses the notice's one act, as its button does (the action copied first).
    static void pressAct(MacStoreSaveNoticeHost& host)
    {
        const std::function<void()> act = host.notice()->content().acts.front().action;
        act();
    }
};

TEST_F(StoreSaveNoticeFixture, ShowsWhileSavesAreRefusedAndGoesWithTheSaveThatWrites)
{
    QWidget window;
    auto* page = new QWidget;
    auto* host = new MacStoreSaveNoticeHost(page, store(), &window);
    EXPECT_FALSE(host->isShown());
    EXPECT_FALSE(host->band()->isPresented());

    WriteRefusingVfs::Scope full;
    storetest::insertTodo(store().viewContext(), QStringLiteral("typed on a full disk"));
    EXPECT_FALSE(store().save(SaveOrigin::local));
    ASSERT_TRUE(host->isShown());
    EXPECT_TRUE(host->band()->isPresented());
    const MacFootNotice::Content& shown = host->notice()->content();
    EXPECT_EQ(shown.title, QStringLiteral("Tev can’t save your changes"));
    ASSERT_TRUE(shown.sentence);
    EXPECT_TRUE(shown.sentence->contains(QStringLiteral("out of space")));
    ASSERT_EQ(shown.acts.size(), 1u);
    EXPECT_EQ(shown.acts.front().title, QStringLiteral("Try again"));

    // "Try again" on a disk still full: still shown, and announced again.
    const std::optional<int> arrival = shown.arrival;
    pressAct(*host);
    EXPECT_TRUE(host->isShown());
    EXPECT_NE(host->notice()->content().arrival, arrival);

    WriteRefusingVfs::instance().setRefusing(false);
    pressAct(*host);
    EXPECT_FALSE(host->isShown());
    EXPECT_FALSE(host->band()->isPresented());
    EXPECT_FALSE(store().saveTrouble());
}

TEST_F(StoreSaveNoticeFixture, QuitAsksWhileChangesAreUnwrittenAndQuitsOnceTheyAreWritten)
{
    MacQuitSheets& guard = app->quitGuard();
    int asks = 0, exits = 0;
    bool answer = false;
    guard.confirmQuitWithoutSaving = [&] {
        ++asks;
        return answer;
    };
    guard.terminate = [&] {
        ++exits;
        return true;
    };
    guard.scheduleTick = [](std::function<void()> tick) { tick(); };

    guard.quitCommand();
    EXPECT_EQ(asks, 0) << "nothing unwritten: no question";
    EXPECT_EQ(exits, 1);

    {
        WriteRefusingVfs::Scope full;
        storetest::insertTodo(store().viewContext(), QStringLiteral("Buy stamps"));
        EXPECT_FALSE(store().save(SaveOrigin::local));
        guard.quitCommand();
        EXPECT_EQ(asks, 1) << "a quit would lose the to-do";
        EXPECT_EQ(exits, 1) << "Cancel keeps the program";
        EXPECT_TRUE(store().holdsUnwrittenChanges());
    }
    // Space again: the quit's own try writes the to-do and nothing is asked.
    guard.quitCommand();
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(exits, 2);
    EXPECT_FALSE(store().holdsUnwrittenChanges());
    EXPECT_FALSE(store().saveTrouble());
}

} // namespace StoreSaveNoticeTests
