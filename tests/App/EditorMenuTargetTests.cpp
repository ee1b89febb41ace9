// A note editor's command box, published for its window, drives the menu bar's Format and Item
// entries through the commands, and the menus' operations reach the box's installed actions.

#include "TevMac/Commands/MacCommands.h"
#include "TevMac/Commands/MacUndoCommands.h"
#include "TevMac/Day/MacItemActions.h"
#include "TevMac/NotesPage/MacEditorActionsBox.h"

#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

namespace editorMenuTargetTest {
using namespace tev;

class StandingCoordinator : public MacNoteEditorCoordinator {
public:
    NoteEditorViewModel* viewModel() const override { return nullptr; }
};

struct EditorMenuFixture : ::testing::Test {
    QWidget window;
    MacEditorActionsBox box;
    StandingCoordinator coordinator;
    std::unique_ptr<MacCommands> commands;
    QStringList calls;

    EditorMenuFixture()
    {
        MacCommands::Dependencies deps;
        deps.activeWindow = [this] { return &window; };
        deps.navigation.place = [] { return MacPlace::notes; };
        deps.navigation.shellCommandsAreLive = [] { return true; };
        commands = std::make_unique<MacCommands>(deps);
        box.setCoordinator(&coordinator);
        box.requestDuplicateNote = [this] { calls << QStringLiteral("duplicate"); };
        box.requestLinkPanel = [this] { calls << QStringLiteral("link"); };
    }
    MacCommandValue value(const char* id) const { return commands->evaluate().value(QLatin1String(id)); }
};

TEST_F(EditorMenuFixture, APublishedBoxTurnsTheFormatAndItemEntriesOnAndItsWithdrawalOff)
{
    EXPECT_FALSE(value("format.bold").enabled);
    EXPECT_FALSE(value("format.link").enabled);
    EXPECT_FALSE(value("item.duplicate").enabled);

    MacEditorActionsBox::publish(&window, &box);
    ASSERT_TRUE(MacFocusedValues::find(&window));
    EXPECT_EQ(MacFocusedValues::find(&window)->editorActions.data(), &box.commandTarget());
    EXPECT_TRUE(value("format.bold").enabled);
    EXPECT_TRUE(value("format.link").enabled);
    EXPECT_EQ(value("item.duplicate").title, QStringLiteral("Duplicate Note"));
    EXPECT_TRUE(value("item.duplicate").enabled);

    // The caret's facts reach the menu, with a change signal the bar refreshes on.
    QSignalSpy changed(&box.commandTarget(), &MacEditorCommandTarget::menuStateChanged);
    MacEditorCaretState caret;
    caret.blockType = BlockType::checklist;
    caret.coversChecklistItem = true;
    caret.isReadOnly = true;
    box.menu().setCaret(caret);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(value("format.bold").enabled) << "a read-only note offers no formatting";
    EXPECT_TRUE(value("format.checklist").checked);

    // The menus' operations reach the installed actions.
    caret.isReadOnly = false;
    box.menu().setCaret(caret);
    commands->perform(QStringLiteral("item.duplicate"));
    commands->perform(QStringLiteral("format.link"));
    EXPECT_EQ(calls, (QStringList {QStringLiteral("duplicate"), QStringLiteral("link")}));

    // A gone coordinator disables the editor's entries; withdrawing the box clears the value.
    box.setCoordinator(nullptr);
    EXPECT_FALSE(box.commandTarget().menuState().coordinatorAlive);
    EXPECT_FALSE(value("format.bold").enabled);
    box.setCoordinator(&coordinator);
    MacEditorActionsBox::publish(&window, nullptr);
    EXPECT_FALSE(MacFocusedValues::find(&window)->editorActions);
    EXPECT_FALSE(value("format.bold").enabled);
    EXPECT_FALSE(value("item.duplicate").enabled);
}

TEST_F(EditorMenuFixture, ABoxWithoutActionsOffersNeitherShareNorPrintNorDuplicate)
{
    MacEditorActionsBox bare;
    const MacEditorMenuSnapshot state = bare.commandTarget().menuState();
    EXPECT_FALSE(state.coordinatorAlive || state.canPrint || state.canShare || state.canDuplicateNote
                 || state.canRequestLinkPanel || state.canToggleSortChecked || state.canConvertToGrocery
                 || state.noteWasSaved || state.noteIsShareable);
    // And its operations do nothing rather than call an empty action.
    bare.commandTarget().print();
    bare.commandTarget().share(MacShareFormat::markdown);
    bare.commandTarget().requestNoteDetails();
}

} // namespace editorMenuTargetTest
