#include "Platform/Foundation/UndoManager.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using tev::UndoManager;

namespace {

const QString sectionKey = QStringLiteral("com.brindlewharf.tev.mac.section");
const QString noteKey = QStringLiteral("com.brindlewharf.tev.mac.note");
const QString gateKey = QStringLiteral("com.brindlewharf.tev.mac.note-library");

int target; // the shared target: only its address matters

// The reversible pair the app's pages register: running one step registers the other
// under the same name and tags, each direction carrying its own gate.
void registerStep(UndoManager* manager, const QString& name, std::function<void()> undo,
                  std::function<void()> redo, QVariant undoGate = {}, QVariant redoGate = {})
{
    QPointer<UndoManager> weak(manager);
    manager->registerUndo(&target, [=] {
        undo();
        if (!weak)
            return;
        registerStep(weak, name, redo, undo, redoGate, undoGate);
    });
    manager->setActionName(name);
    manager->setActionUserInfoValue(sectionKey, QStringLiteral("today"));
    manager->setActionUserInfoValue(noteKey, QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    if (undoGate.isValid())
        manager->setActionUserInfoValue(gateKey, undoGate);
}

struct Fixture : ::testing::Test {
    UndoManager manager;
    int value = 0;
    Fixture() { manager.setGroupsByEvent(false); }

    // Sets value to `to` and registers the reversible pair.
    void change(int to, const QString& name = QStringLiteral("Change"))
    {
        const int from = value;
        value = to;
        registerStep(&manager, name, [this, from] { value = from; }, [this, to] { value = to; });
    }
};

using UndoManagerTest = Fixture;

} // namespace

TEST_F(UndoManagerTest, ReRegisteredStepsAlternateWithNameAndTags)
{
    change(1, QStringLiteral("Rename"));
    change(2, QStringLiteral("Move"));
    EXPECT_EQ(manager.undoMenuItemTitle(), "Undo Move");
    EXPECT_EQ(manager.redoMenuItemTitle(), "Redo");
    EXPECT_FALSE(manager.canRedo());

    manager.undo();
    EXPECT_EQ(value, 1);
    EXPECT_EQ(manager.undoMenuItemTitle(), "Undo Rename");
    EXPECT_EQ(manager.redoMenuItemTitle(), "Redo Move");
    EXPECT_EQ(manager.redoActionUserInfoValue(sectionKey).toString(), "today");

    manager.undo();
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(manager.canUndo());
    for (int round = 0; round < 3; ++round) {
        manager.redo();
        manager.redo();
        EXPECT_EQ(value, 2);
        EXPECT_FALSE(manager.canRedo());
        EXPECT_EQ(manager.undoActionName(), "Move");
        manager.undo();
        manager.undo();
        EXPECT_EQ(value, 0);
    }
    EXPECT_EQ(manager.undoCount(), 0);
    EXPECT_EQ(manager.redoCount(), 2);
}

TEST_F(UndoManagerTest, GatesAlternateAndAreNotCopiedToTheOtherSide)
{
    registerStep(&manager, "Lock", [] {}, [] {}, QStringLiteral("lock-gate"), {});
    EXPECT_EQ(manager.undoActionUserInfoValue(gateKey).toString(), "lock-gate");
    manager.undo();
    // The redo direction has no gate of its own: none must linger from the undo side.
    EXPECT_FALSE(manager.redoActionUserInfoValue(gateKey).isValid());
    EXPECT_EQ(manager.redoActionUserInfoValue(noteKey).toString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    manager.redo();
    EXPECT_EQ(manager.undoActionUserInfoValue(gateKey).toString(), "lock-gate");
    EXPECT_EQ(manager.undoActionName(), "Lock");
}

TEST_F(UndoManagerTest, GroupsUndoTogetherInReverseOrder)
{
    std::vector<int> order;
    manager.beginUndoGrouping();
    for (int i = 0; i < 3; ++i)
        manager.registerUndo(&target, [&order, i] { order.push_back(i); });
    // An inner group's name does not reach the enclosing group; setting it again does.
    manager.beginUndoGrouping();
    manager.registerUndo(&target, [&order] { order.push_back(3); });
    manager.setActionName("Inner");
    manager.setActionUserInfoValue(sectionKey, "habits");
    manager.endUndoGrouping();
    EXPECT_EQ(manager.groupingLevel(), 1);
    manager.endUndoGrouping();
    EXPECT_EQ(manager.undoActionName(), "");
    EXPECT_EQ(manager.undoActionUserInfoValue(sectionKey).toString(), "habits");

    manager.beginUndoGrouping();
    manager.registerUndo(&target, [&order] { order.push_back(9); });
    manager.beginUndoGrouping();
    manager.registerUndo(&target, [] {});
    manager.setActionName("Delete");
    manager.endUndoGrouping();
    if (manager.groupingLevel() > 0)
        manager.setActionName("Delete");
    manager.endUndoGrouping();
    EXPECT_EQ(manager.undoCount(), 2);
    EXPECT_EQ(manager.undoMenuItemTitle(), "Undo Delete");

    manager.undo();
    manager.undo();
    EXPECT_EQ(order, (std::vector<int>{9, 3, 2, 1, 0}));
}

TEST_F(UndoManagerTest, EmptyGroupsAndUnbalancedCallsLeaveNoStep)
{
    QSignalSpy closed(&manager, &UndoManager::didCloseUndoGroup);
    manager.beginUndoGrouping();
    manager.setActionName("Nothing");
    manager.endUndoGrouping();
    manager.endUndoGrouping(); // no group open: ignored
    EXPECT_FALSE(manager.canUndo());
    EXPECT_EQ(closed.count(), 1);
    manager.undo(); // nothing to undo: harmless
    EXPECT_FALSE(manager.canRedo());
}

TEST_F(UndoManagerTest, RegisteringOutsideUndoClearsRedo)
{
    change(1);
    manager.undo();
    EXPECT_TRUE(manager.canRedo());
    change(5);
    EXPECT_FALSE(manager.canRedo());
    manager.undo();
    EXPECT_EQ(value, 0);
}

TEST_F(UndoManagerTest, RemovingByTargetKeepsOtherTargetsSteps)
{
    int other;
    bool otherRan = false;
    manager.beginUndoGrouping();
    manager.registerUndo(&target, [] { FAIL() << "removed action ran"; });
    manager.registerUndo(&other, [&] { otherRan = true; });
    manager.endUndoGrouping();
    manager.registerUndo(&target, [] { FAIL() << "removed action ran"; });
    change(3); // registers on &target, then undone to fill the redo side
    manager.undo();
    EXPECT_TRUE(manager.canRedo());

    manager.removeAllActions(&target);
    EXPECT_FALSE(manager.canRedo());
    EXPECT_EQ(manager.undoCount(), 1); // the mixed group keeps its other action
    manager.undo();
    EXPECT_TRUE(otherRan);
    EXPECT_FALSE(manager.canUndo());
}

TEST_F(UndoManagerTest, LevelsDropTheOldestSteps)
{
    manager.setLevelsOfUndo(3);
    for (int i = 1; i <= 5; ++i)
        change(i, QString::number(i));
    EXPECT_EQ(manager.undoCount(), 3);
    manager.undo();
    manager.undo();
    manager.undo();
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(manager.canUndo());
    manager.setLevelsOfUndo(1);
    EXPECT_EQ(manager.redoCount(), 1);
    EXPECT_EQ(manager.redoActionName(), "3"); // the most recent undo stays redoable
}

TEST_F(UndoManagerTest, DisabledRegistrationIsDropped)
{
    manager.disableUndoRegistration();
    manager.disableUndoRegistration();
    manager.registerUndo(&target, [] {});
    manager.enableUndoRegistration();
    manager.registerUndo(&target, [] {});
    EXPECT_FALSE(manager.canUndo());
    manager.enableUndoRegistration();
    EXPECT_TRUE(manager.isUndoRegistrationEnabled());
    manager.registerUndo(&target, [] {});
    EXPECT_TRUE(manager.canUndo());
}

TEST_F(UndoManagerTest, StateDuringUndoAndNotifications)
{
    QSignalSpy changed(&manager, &UndoManager::stacksChanged);
    QSignalSpy didUndo(&manager, &UndoManager::didUndoChange);
    QSignalSpy didRedo(&manager, &UndoManager::didRedoChange);
    bool sawUndoing = false;
    manager.registerUndo(&target, [&] {
        sawUndoing = manager.isUndoing() && !manager.isRedoing();
        manager.undo(); // re-entrant: ignored
    });
    EXPECT_GT(changed.count(), 0);
    manager.undo();
    EXPECT_TRUE(sawUndoing);
    EXPECT_FALSE(manager.isUndoing());
    EXPECT_EQ(didUndo.count(), 1);
    EXPECT_EQ(didRedo.count(), 0);
}

TEST(UndoManagerEvents, RegistrationsOfOneEventFormOneStep)
{
    UndoManager manager; // groupsByEvent by default
    int undone = 0;
    manager.registerUndo(&target, [&] { ++undone; });
    manager.setActionName("Paste");
    manager.registerUndo(&target, [&] { ++undone; });
    EXPECT_EQ(manager.groupingLevel(), 1);
    EXPECT_TRUE(manager.canUndo());
    EXPECT_EQ(manager.undoActionName(), "Paste");
    QCoreApplication::processEvents();
    EXPECT_EQ(manager.groupingLevel(), 0);
    manager.registerUndo(&target, [&] { undone += 10; });
    // undo() closes the open automatic group first.
    manager.undo();
    EXPECT_EQ(undone, 10);
    manager.undo();
    EXPECT_EQ(undone, 12);
    QCoreApplication::processEvents();
    EXPECT_EQ(manager.groupingLevel(), 0);
}

TEST(UndoManagerEvents, ManagerReleasedByItsHandler)
{
    auto* manager = new UndoManager;
    QPointer<UndoManager> weak(manager);
    manager->setGroupsByEvent(false);
    bool ran = false;
    manager->registerUndo(&target, [&] {
        ran = true;
        delete manager;
    });
    manager->undo();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(weak.isNull());
}
