// The menu bar in a window, offscreen: every chord of the Day page's commands reaches its
// closure and nothing else; behind a sheet each beeps; text fields keep their own keys; Float on
// Top posts its notification.

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/UndoManager.h"
#include "TevMac/Commands/MacCommands.h"
#include "TevMac/Commands/MacMenuBar.h"
#include "TevMac/Commands/MacUndoCommands.h"
#include "TevMac/Day/MacEntryUndo.h"
#include "TevMac/Day/MacItemActions.h"
#include "TevMac/Kit/MacSystemBeep.h"
#include "TevMac/Kit/MacChord.h"
#include "TevMac/Kit/MacKeyEquivalents.h"
#include "TevMac/Kit/MacSheet.h"

#include <QAccessible>
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace MenuBarTests {
using namespace tev;

class FakeEditor : public MacEditorCommandTarget {
public:
    MacEditorMenuSnapshot state;
    QStringList calls;
    MacEditorMenuSnapshot menuState() const override { return state; }
    void applyBlockType(BlockType type, const QString& name) override
    {
        calls << QStringLiteral("block %1 %2").arg(int(type)).arg(name);
    }
};

struct MenuBarFixture : ::testing::Test {
    QWidget window;
    QListWidget* list = new QListWidget(&window);
    QLineEdit* field = new QLineEdit(&window);
    QStringList calls;
    int beeps = 0;
    MacPlace place = MacPlace::calendarToday;
    UndoManager windowUndo;
    MacUndoCommands undo;
    std::unique_ptr<MacCommands> commands;
    MacMenuBar* bar = nullptr;

    MenuBarFixture()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(list);
        layout->addWidget(field);
        setMacSystemBeeper([this] { ++beeps; });
        macSetUndoManager(&window, &windowUndo);
        undo.keyWindow = [this] { return &window; };
        undo.startObserving();

        MacCommands::Dependencies deps;
        deps.activeWindow = [this] { return &window; };
        auto& nav = deps.navigation;
        nav.place = [this] { return place; };
        nav.shellCommandsAreLive = [] { return true; };
        nav.mainWindowHoldsSheet = [this] { return windowHoldsSheet(&window); };
        nav.requestNewItem = [this](MacNewItemKind kind) { calls << QStringLiteral("new %1").arg(int(kind)); };
        nav.go = [this](MacPlace p) { calls << QStringLiteral("go ") + MacPlaces::rawValue(p); };
        nav.goToRailItem = [this](MacRailItem item, const std::function<void()>& reselect) {
            calls << QStringLiteral("rail %1%2").arg(int(item)).arg(reselect ? QStringLiteral(" reselect") : QString());
        };
        deps.showShortcuts = [this] { calls << QStringLiteral("shortcuts"); };
        deps.openWebsite = [this](const QString& path) { calls << QStringLiteral("web ") + path; };
        commands = std::make_unique<MacCommands>(deps, &undo);
        bar = MacMenuBar::install(&window, *commands);

        MacFocusedValues& values = MacFocusedValues::of(&window);
        MacDayNavigationActions paging;
        paging.previousDay = [this] { calls << QStringLiteral("previous"); };
        paging.nextDay = [this] { calls << QStringLiteral("next"); };
        paging.goToToday = [this] { calls << QStringLiteral("today"); };
        values.dayNavigation = paging;
        MacItemActions items;
        items.toggleComplete = [this] { calls << QStringLiteral("complete"); };
        items.moveUp = [this] { calls << QStringLiteral("up"); };
        items.moveDown = [this] { calls << QStringLiteral("down"); };
        items.duplicate = [this] { calls << QStringLiteral("duplicate"); };
        items.deleteSelection = [this] { calls << QStringLiteral("delete"); };
        values.itemActions = items;
        values.publish();

        window.resize(400, 300);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        list->setFocus();
    }
    ~MenuBarFixture() override { setMacSystemBeeper({}); }

    QStringList press(QWidget* target, QKeyCombination key)
    {
        calls.clear();
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
        return calls;
    }
};

TEST_F(MenuBarFixture, EveryChordReachesItsClosureAndNothingElse)
{
    EXPECT_FALSE(bar->isNativeMenuBar());
    const struct {
        QKeyCombination key;
        const char* call;
    } cases[] = {
        {Qt::CTRL | Qt::Key_Left, "previous"},
        {Qt::CTRL | Qt::Key_Right, "next"},
        {Qt::CTRL | Qt::Key_T, "today"},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_C, "complete"},
        {Qt::CTRL | Qt::ALT | Qt::Key_Up, "up"},
        {Qt::CTRL | Qt::ALT | Qt::Key_Down, "down"},
        {Qt::CTRL | Qt::Key_D, "duplicate"},
        {Qt::CTRL | Qt::Key_Backspace, "delete"},
        {Qt::CTRL | Qt::Key_N, "new 0"},
        {Qt::CTRL | Qt::Key_2, "rail 1 reselect"},
        {Qt::CTRL | Qt::Key_1, "rail 0 reselect"},
        {Qt::CTRL | Qt::ALT | Qt::Key_2, "go calendar.week"},
        {Qt::CTRL | Qt::Key_Slash, "shortcuts"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(press(list, c.key), QStringList {QString::fromLatin1(c.call)}) << c.call;
    EXPECT_EQ(beeps, 0);

    // Ctrl+Alt+1 on the Day tab already in front takes the day back to today.
    EXPECT_EQ(press(list, Qt::CTRL | Qt::ALT | Qt::Key_1), QStringList {QStringLiteral("today")});

    // Behind a sheet each chord beeps and changes nothing.
    auto* sheet = new QWidget(&window);
    sheet->setProperty(macSheetOverlayProperty, true);
    sheet->show();
    for (const auto& c : cases) {
        if (c.key == (Qt::CTRL | Qt::Key_Slash))
            continue; // the shortcuts window is no command on the window's content
        const int before = beeps;
        EXPECT_EQ(press(list, c.key), QStringList()) << c.call;
        EXPECT_EQ(beeps, before + 1) << c.call;
    }
}

TEST_F(MenuBarFixture, TextFieldsKeepTheirKeysAndCtrlZFallsThroughAnEmptyField)
{
    MacEntryUndo::letUndoThrough(field);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("two words"));
    EXPECT_EQ(press(field, Qt::CTRL | Qt::Key_Left), QStringList());
    EXPECT_EQ(field->cursorPosition(), 4) << "the caret moved a word, the day stayed";

    int windowUndone = 0;
    windowUndo.setGroupsByEvent(false);
    windowUndo.registerUndo(&windowUndo, [&] { ++windowUndone; });
    windowUndo.setActionName(QStringLiteral("Complete"));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(field->text().isEmpty()) << "Ctrl+Z undid the typing";
    EXPECT_EQ(windowUndone, 0);
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(windowUndone, 1) << "with nothing to undo in the field, the window's step";
}

TEST_F(MenuBarFixture, EditMenuReadsUndoCompleteAndMenusExposeTheirItems)
{
    windowUndo.setGroupsByEvent(false);
    windowUndo.registerUndo(&windowUndo, [] {});
    windowUndo.setActionName(QStringLiteral("Complete"));
    QMenu* edit = bar->menu(MacMenu::edit);
    QMetaObject::invokeMethod(edit, "aboutToShow");
    EXPECT_EQ(bar->action(QStringLiteral("edit.undo"))->text(), QStringLiteral("Undo Complete"));
    EXPECT_TRUE(bar->action(QStringLiteral("edit.undo"))->isEnabled());
    EXPECT_EQ(bar->action(QStringLiteral("edit.cut"))->text(), QStringLiteral("Cut\tCtrl+X"));
    EXPECT_TRUE(bar->action(QStringLiteral("edit.cut"))->shortcut().isEmpty()) << "the focused widget answers Ctrl+X";
    EXPECT_EQ(bar->action(QStringLiteral("file.quit"))->text(), QStringLiteral("Quit Tev\tCtrl+Q"));
    EXPECT_FALSE(bar->action(QStringLiteral("format.bold"))->isEnabled());
    EXPECT_EQ(bar->action(QStringLiteral("go.previous"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Left));
}

// Transformations change the field's selection as one step of its own history.
TEST_F(MenuBarFixture, TransformationsChangeTheSelectionAsOneEdit)
{
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("straße am see"));
    field->setSelection(0, 6);
    QMetaObject::invokeMethod(bar->menu(MacMenu::edit), "aboutToShow");
    EXPECT_TRUE(bar->action(QStringLiteral("edit.transform.upper"))->isEnabled());
    bar->action(QStringLiteral("edit.transform.upper"))->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("STRASSE am see"));
    field->setSelection(8, 6);
    bar->action(QStringLiteral("edit.transform.capitalize"))->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("STRASSE Am See"));
    field->undo();
    EXPECT_EQ(field->text(), QStringLiteral("STRASSE am see"));
}

// Chords a US keymap types with Shift: the X server reports Ctrl+Shift+7 as the digit with Shift,
// and "?" as Shift+/.
TEST_F(MenuBarFixture, ShiftedChordsReachTheirActions)
{
    FakeEditor editor;
    editor.state.coordinatorAlive = true;
    MacFocusedValues& values = MacFocusedValues::of(&window);
    values.editorActions = &editor;
    values.publish();
    QTest::keyClick(list, Qt::Key_7, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(list, Qt::Key_9, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor.calls, (QStringList {QStringLiteral("block 2 Bulleted List"), QStringLiteral("block 3 Numbered List")}));
    EXPECT_EQ(press(list, Qt::CTRL | Qt::Key_Question), QStringList {QStringLiteral("web /support")});
    values.editorActions = nullptr;
    values.publish();
}

TEST_F(MenuBarFixture, FloatOnTopTwicePostsTwoNotificationsWithTheNewState)
{
    QList<bool> floats;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationNames::TevMacWindowFloatDidChange), &window,
        [&](const Notification& n) { floats << n.userInfo.value(QStringLiteral("floats")).toBool(); }, &window);
    bar->action(QStringLiteral("window.floatOnTop"))->trigger();
    EXPECT_TRUE(bar->action(QStringLiteral("window.floatOnTop"))->isChecked());
    bar->action(QStringLiteral("window.floatOnTop"))->trigger();
    EXPECT_EQ(floats, (QList<bool> {true, false}));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    NotificationCenter::defaultCenter().removeObserver(token);
}

// A chord recorder reads the key equivalents of the window's menu bar (every action with a
// shortcut, submenus included): Ctrl+T (Today) and Ctrl+D are among them, and clash.
TEST_F(MenuBarFixture, TheBarsKeysAreTheChordRecordersMenuChords)
{
    QList<MacChordRecorderRule::MenuChord> chords;
    std::function<void(const QList<QAction*>&)> collect = [&](const QList<QAction*>& actions) {
        for (QAction* action : actions) {
            if (QMenu* submenu = action->menu())
                collect(submenu->actions());
            for (const QKeySequence& sequence : action->shortcuts())
                if (const auto chord = macMenuChord(sequence))
                    chords.append(*chord);
        }
    };
    collect(bar->actions());
    const auto has = [&](const MacKeyEquivalent& key) {
        return chords.contains(MacChordRecorderRule::MenuChord {key.character, key.modifiers});
    };
    EXPECT_TRUE(has(MacKeyEquivalents::today()));
    EXPECT_TRUE(has(MacKeyEquivalents::duplicate()));
    EXPECT_FALSE(has(MacKeyEquivalents::cut())) << "a key the focused widget answers is not bound";
    EXPECT_TRUE(MacChordRecorderRule::clashesWithMenu({QStringLiteral("t")}, MacModifierBits::command, chords));
}

// One focus change tells the bar several times over: it evaluates once, when the event loop
// turns, and at once when a key arrives first, so the key meets its action's current state.
TEST_F(MenuBarFixture, ChangesAreEvaluatedOncePerTurnAndBeforeAKey)
{
    QCoreApplication::sendPostedEvents(bar);
    const int before = bar->refreshCount();
    field->setFocus();
    MacFocusedValues& values = MacFocusedValues::of(&window);
    values.publish();
    commands->invalidate();
    EXPECT_EQ(bar->refreshCount(), before);
    QCoreApplication::sendPostedEvents(bar);
    EXPECT_EQ(bar->refreshCount(), before + 1);
    QCoreApplication::sendPostedEvents(bar);
    EXPECT_EQ(bar->refreshCount(), before + 1) << "nothing changed since";

    list->setFocus();
    const auto items = values.itemActions;
    values.itemActions.reset();
    values.publish();
    QCoreApplication::sendPostedEvents(bar);
    EXPECT_EQ(press(list, Qt::CTRL | Qt::SHIFT | Qt::Key_C), QStringList());
    values.itemActions = items;
    values.publish();
    EXPECT_EQ(press(list, Qt::CTRL | Qt::SHIFT | Qt::Key_C), QStringList{QStringLiteral("complete")});
}

} // namespace MenuBarTests

