#include "../Kit/AnnouncementSpy.h"
#include "TevMac/Goals/MacGoalCelebrationNotice.h"
#include "TevMac/Kit/MacInkButton.h"

#include <QAction>
#include <gtest/gtest.h>

using namespace tev;
using tev::test::AnnouncementSpy;

namespace {

MacGoalNotice notice(GoalKind kind, int generation, int count = 1)
{
    MacGoalNotice n;
    n.itemId = Uuid::create();
    n.kind = kind;
    n.generation = generation;
    n.count = count;
    return n;
}

} // namespace

TEST(MacGoalCelebrationNotice, UndoButtonAndActionCallOnUndo)
{
    int undone = 0;
    MacGoalCelebrationNotice view(notice(GoalKind::goal, 1), [&] { ++undone; });
    view.setReduceMotion(true);
    view.show();
    QAbstractButton* undo = view.footNotice()->actButton(0);
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->text(), "Undo");
    EXPECT_FALSE(view.footNotice()->actButton(1));
    EXPECT_FALSE(view.footNotice()->linkButton()->isVisible());
    undo->click();
    view.undoAction()->trigger();
    EXPECT_EQ(undone, 2);
}

TEST(MacGoalCelebrationNotice, AnnouncesItsWordsForEachGeneration)
{
    AnnouncementSpy spy;
    MacGoalCelebrationNotice view(notice(GoalKind::goal, 1), [] {});
    view.show();
    view.setNotice(notice(GoalKind::goal, 2, 3));
    view.setNotice(notice(GoalKind::countdown, 3, 2));
    ASSERT_EQ(spy.heard.size(), 3);
    EXPECT_EQ(spy.heard[0], "Congrats!. You completed your goal!");
    EXPECT_EQ(spy.heard[1], "Congrats!. " + MacGoalCelebrationText::line(GoalKind::goal, 3));
    EXPECT_TRUE(spy.heard[1].contains("3"));
    EXPECT_EQ(spy.heard[2], "It finally happened!. Hope it was everything you were excited for.");
}
