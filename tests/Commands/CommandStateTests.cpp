// The command state of the menu bar, computed from plain inputs: which New item carries Ctrl+N,
// the Go menu's tabs and Settings sections, paging titles, the sidebar title, the Item menu's
// pairs, the Format menu's rules, the find items, export and What's New.

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Commands/MacCommandState.h"
#include "TevMac/Commands/MacCommands.h"
#include "TevMac/Kit/MacKeyEquivalents.h"
#include "TevMac/Models/MacLastHighlight.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace CommandStateTests {
using namespace tev;

QString keyOf(const MacCommandValues& values, const char* id)
{
    const MacCommandValue& v = values.value(QString::fromLatin1(id));
    return v.key ? MacKeyEquivalents::shortcutText(*v.key) : QString();
}

const MacCommandValue& at(const MacCommandValues& values, const char* id)
{
    static MacCommandValue missing;
    const auto it = values.constFind(QString::fromLatin1(id));
    EXPECT_NE(it, values.cend()) << id;
    return it == values.cend() ? missing : *it;
}

MacCommandInputs live(MacPlace place)
{
    MacCommandInputs in;
    in.place = place;
    in.shellCommandsAreLive = true;
    in.hasKeyWindow = true;
    return in;
}

TEST(CommandState, CtrlNSitsOnTheNewItemOfThePlaceInFront)
{
    const struct {
        MacPlace place;
        bool countdowns;
        const char* carrier; // null: none
    } cases[] = {
        {MacPlace::calendarWeek, false, "file.newTodo"},
        {MacPlace::habitsToday, false, "file.newHabit"},
        {MacPlace::goals, false, "file.newGoal"},
        {MacPlace::goals, true, "file.newCountdown"},
        {MacPlace::countdowns, false, "file.newGoal"},
        {MacPlace::notesArchived, false, "file.newNote"},
        {MacPlace::journalTimeline, false, "file.newJournalEntry"},
        {MacPlace::settings, false, nullptr},
    };
    const char* const items[] = {"file.newTodo", "file.newEvent", "file.newHabit", "file.newGoal",
                                 "file.newCountdown", "file.newNote", "file.newJournalEntry"};
    for (const auto& c : cases) {
        SCOPED_TRACE(MacPlaces::rawValue(c.place).toStdString());
        MacCommandInputs in = live(c.place);
        in.countdownsInFront = c.countdowns;
        const MacCommandValues values = MacCommandState::evaluate(in);
        for (const char* item : items)
            EXPECT_EQ(keyOf(values, item), c.carrier && qstrcmp(item, c.carrier) == 0 ? QStringLiteral("Ctrl+N") : QString()) << item;
        EXPECT_EQ(keyOf(values, "file.newFolder"), QStringLiteral("Ctrl+Shift+N"));
    }
    // Locked or loading: the whole New group is disabled, Quick Entry and Search stay.
    MacCommandInputs locked = live(MacPlace::calendarToday);
    locked.shellCommandsAreLive = false;
    const MacCommandValues values = MacCommandState::evaluate(locked);
    for (const char* item : items)
        EXPECT_FALSE(at(values, item).enabled) << item;
    EXPECT_FALSE(at(values, "edit.settings").enabled);
    EXPECT_FALSE(at(values, "go.goToDate").enabled);
    EXPECT_FALSE(at(values, "go.rail1").enabled);
    EXPECT_TRUE(at(values, "file.quickEntry").enabled);
    EXPECT_TRUE(at(values, "go.search").enabled);
}

TEST(CommandState, GoMenuTabsFollowThePageAndSettingsSections)
{
    const auto tabs = [](const MacCommandInputs& in) {
        const MacCommandValues values = MacCommandState::evaluate(in);
        QStringList shown;
        for (int position = 1; position <= 5; ++position) {
            const MacCommandValue& v = values.value(QStringLiteral("go.tab%1").arg(position));
            if (v.visible)
                shown << v.title + QLatin1Char('|') + (v.key ? MacKeyEquivalents::shortcutText(*v.key) : QString())
                        + (v.checked ? QStringLiteral("|✓") : QString()) + (v.enabled ? QString() : QStringLiteral("|off"));
        }
        EXPECT_EQ(values.value(QStringLiteral("go.tabs.divider")).visible, !shown.isEmpty());
        return shown;
    };
    EXPECT_EQ(tabs(live(MacPlace::journalToday)), QStringList());
    EXPECT_EQ(tabs(live(MacPlace::notesArchived)),
              (QStringList {"Notes|Ctrl+Alt+1", "Archived|Ctrl+Alt+2|✓", "Recently Deleted|Ctrl+Alt+3"}));
    EXPECT_EQ(tabs(live(MacPlace::calendarToday)),
              (QStringList {"Day|Ctrl+Alt+1|✓", "Week|Ctrl+Alt+2", "Month|Ctrl+Alt+3", "Timeline|Ctrl+Alt+4"}));
    // Tabs are never disabled, not even while commands are not live.
    MacCommandInputs notLive = live(MacPlace::habitsArchived);
    notLive.shellCommandsAreLive = false;
    EXPECT_EQ(tabs(notLive), (QStringList {"Habits|Ctrl+Alt+1", "Archived|Ctrl+Alt+2|✓"}));

    MacCommandInputs settings = live(MacPlace::settings);
    EXPECT_EQ(tabs(settings), QStringList()) << "no Settings face, no section items";
    settings.settingsSections = {{"general", "Profile"}, {"paperColors", "Paper Colors"}, {"security", "Planner Lock"},
                                 {"account", "Account"}, {"updates", "Updates"}};
    settings.visibleSettingsSections = {"general", "paperColors", "security", "updates"};
    settings.settingsSection = QStringLiteral("account"); // not listed: the page shows Profile
    EXPECT_EQ(tabs(settings), (QStringList {"Profile|Ctrl+Alt+1", "Paper Colors|Ctrl+Alt+2", "Planner Lock|Ctrl+Alt+3",
                                            "Account|Ctrl+Alt+4|off", "Updates|Ctrl+Alt+5"}));
    settings.settingsSectionChosen = true;
    settings.settingsSection = QStringLiteral("security");
    EXPECT_EQ(tabs(settings).at(2), QStringLiteral("Planner Lock|Ctrl+Alt+3|✓"));
}

TEST(CommandState, PagingTitlesFollowTheUnit)
{
    const struct {
        std::optional<MacCommandInputs::DayNavigation> paging;
        const char *previous, *next;
        bool previousOn, nextOn, todayOn;
    } cases[] = {
        {std::nullopt, "Previous Day", "Next Day", false, false, false},
        {MacCommandInputs::DayNavigation {true, MacPagingUnit::day}, "Previous Day", "Next Day", true, true, true},
        {MacCommandInputs::DayNavigation {false, MacPagingUnit::week}, "Previous Week", "Next Week", true, false, true},
        {MacCommandInputs::DayNavigation {true, MacPagingUnit::month}, "Previous Month", "Next Month", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.previous);
        MacCommandInputs in = live(MacPlace::calendarToday);
        in.dayNavigation = c.paging;
        const MacCommandValues values = MacCommandState::evaluate(in);
        EXPECT_EQ(at(values, "go.previous").title, QString::fromUtf8(c.previous));
        EXPECT_EQ(at(values, "go.next").title, QString::fromUtf8(c.next));
        EXPECT_EQ(at(values, "go.previous").enabled, c.previousOn);
        EXPECT_EQ(at(values, "go.next").enabled, c.nextOn);
        EXPECT_EQ(at(values, "go.today").enabled, c.todayOn);
        EXPECT_EQ(keyOf(values, "go.previous"), QStringLiteral("Ctrl+Left"));
        EXPECT_EQ(keyOf(values, "go.today"), QStringLiteral("Ctrl+T"));
    }
}

TEST(CommandState, SidebarTitleByItsThreeRules)
{
    using Columns = MacCommandInputs::Columns;
    const struct {
        std::optional<Columns> columns;
        bool autoHidden;
        const char* title;
    } cases[] = {
        {std::nullopt, false, "Hide Sidebar"},
        {std::nullopt, true, "Show Sidebar"},
        {Columns {false, false, false, false}, true, "Show Sidebar"},
        {Columns {false, false, true, false}, true, "Hide Sidebar"},
        {Columns {true, false, true, false}, false, "Show Sidebar"},
        {Columns {false, false, false, false}, false, "Hide Sidebar"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MacCommandState::sidebarTitle(c.columns, c.autoHidden), QString::fromLatin1(c.title));

    MacCommandInputs in = live(MacPlace::calendarToday);
    EXPECT_FALSE(at(MacCommandState::evaluate(in), "view.sidebar").enabled);
    in.windowColumns = Columns {false, true, false, false};
    MacCommandValues values = MacCommandState::evaluate(in);
    EXPECT_TRUE(at(values, "view.sidebar").enabled);
    EXPECT_FALSE(at(values, "view.noteList").enabled) << "no notes list on this page";
    in.windowColumns->showsNotesList = true;
    values = MacCommandState::evaluate(in);
    EXPECT_TRUE(at(values, "view.noteList").enabled);
    EXPECT_EQ(at(values, "view.noteList").title, QStringLiteral("Show Note List"));
}

TEST(CommandState, ItemMenuPairsTitlesAndTheGroceryRecord)
{
    MacCommandInputs in = live(MacPlace::calendarToday);
    MacCommandValues values = MacCommandState::evaluate(in);
    for (const char* id : {"item.edit", "item.complete", "item.duplicate", "item.pin", "item.lock", "item.archive",
                           "item.delete", "item.moveToFolder", "item.noteDetails"})
        EXPECT_FALSE(at(values, id).enabled) << id;
    EXPECT_EQ(at(values, "item.duplicate").title, QStringLiteral("Duplicate"));
    EXPECT_EQ(keyOf(values, "item.complete"), QStringLiteral("Ctrl+Shift+C"));
    EXPECT_EQ(keyOf(values, "item.moveDown"), QStringLiteral("Ctrl+Alt+Down"));
    EXPECT_EQ(keyOf(values, "item.duplicate"), QStringLiteral("Ctrl+D"));
    EXPECT_EQ(keyOf(values, "item.delete"), QStringLiteral("Ctrl+Backspace"));

    MacCommandInputs::ItemActions a;
    a.pin = a.unpin = true;  // both: pinning is offered
    a.removeLock = true;     // only the second: its title
    a.unarchive = true;
    a.toggleComplete = true;
    a.completeTitle = QStringLiteral("Uncomplete");
    in.itemActions = a;
    values = MacCommandState::evaluate(in);
    EXPECT_EQ(at(values, "item.pin").title, QStringLiteral("Pin Note"));
    EXPECT_EQ(at(values, "item.lock").title, QStringLiteral("Remove Lock"));
    EXPECT_EQ(at(values, "item.archive").title, QStringLiteral("Unarchive"));
    EXPECT_EQ(at(values, "item.complete").title, QStringLiteral("Uncomplete"));
    EXPECT_TRUE(at(values, "item.complete").enabled);

    // An open note's editor offers to duplicate its own note when the record has no duplicate.
    in.editor = MacEditorMenuSnapshot {};
    in.editor->canDuplicateNote = true;
    values = MacCommandState::evaluate(in);
    EXPECT_EQ(at(values, "item.duplicate").title, QStringLiteral("Duplicate Note"));
    EXPECT_TRUE(at(values, "item.duplicate").enabled);
    in.itemActions->duplicate = true;
    EXPECT_EQ(at(MacCommandState::evaluate(in), "item.duplicate").title, QStringLiteral("Duplicate"));
}

TEST(CommandState, FormatMenuFollowsTheEditorsCaret)
{
    MacCommandInputs in = live(MacPlace::notes);
    MacCommandValues values = MacCommandState::evaluate(in);
    for (const char* id : {"format.title", "format.bold", "format.checklist", "format.sortChecked", "format.link",
                           "format.turnIntoGrocery", "format.highlight"})
        EXPECT_FALSE(at(values, id).enabled) << id;
    EXPECT_TRUE(at(values, "format.sortChecked").checked) << "a fresh box sorts checked items";
    EXPECT_FALSE(at(values, "format.body").checked);
    EXPECT_EQ(keyOf(values, "format.bulletedList"), QStringLiteral("Ctrl+Shift+7"));
    EXPECT_EQ(keyOf(values, "format.numberedList"), QStringLiteral("Ctrl+Shift+9"));

    MacEditorMenuSnapshot editor;
    editor.coordinatorAlive = true;
    editor.caret.titleHasKeyboard = true;
    editor.caret.noteHasChecklist = true;
    in.editor = editor;
    values = MacCommandState::evaluate(in);
    EXPECT_FALSE(at(values, "format.title").enabled);
    EXPECT_FALSE(at(values, "format.moveUp").enabled);
    EXPECT_TRUE(at(values, "format.sortChecked").enabled);
    EXPECT_TRUE(at(values, "format.turnIntoGrocery").enabled);

    in.editor->caret.titleHasKeyboard = false;
    in.editor->caret.blockType = BlockType::checklist;
    in.editor->caret.coversChecklistItem = true;
    values = MacCommandState::evaluate(in);
    EXPECT_TRUE(at(values, "format.checklist").checked);
    EXPECT_FALSE(at(values, "format.title").checked) << "a list item checks no text style";
    EXPECT_EQ(at(values, "format.markChecked").title, QStringLiteral("Mark as Checked"));
    in.editor->caret.checklistItemsAreChecked = true;
    EXPECT_EQ(at(MacCommandState::evaluate(in), "format.markChecked").title, QStringLiteral("Mark as Unchecked"));

    // Read-only: the whole menu, Turn into Grocery List too.
    in.editor->caret.isReadOnly = true;
    values = MacCommandState::evaluate(in);
    EXPECT_FALSE(at(values, "format.turnIntoGrocery").enabled);
    EXPECT_FALSE(at(values, "format.sortChecked").enabled);

    // Ctrl+Shift+E sits on the last highlight; Ctrl+K on the link only in the note's text.
    in.editor->caret.isReadOnly = false;
    in.lastHighlight = HighlightColor::pink;
    values = MacCommandState::evaluate(in);
    EXPECT_EQ(keyOf(values, "format.highlight.pink"), QStringLiteral("Ctrl+Shift+E"));
    EXPECT_EQ(keyOf(values, "format.highlight.yellow"), QString());
    EXPECT_EQ(keyOf(values, "format.link"), QString());
    EXPECT_EQ(keyOf(values, "go.search"), QStringLiteral("Ctrl+K"));
    in.keyboardInNoteText = true;
    values = MacCommandState::evaluate(in);
    EXPECT_EQ(keyOf(values, "format.link"), QStringLiteral("Ctrl+K"));
    EXPECT_EQ(keyOf(values, "go.search"), QString());
}

TEST(CommandState, LastHighlightIsStoredAndUnknownColoursReadYellow)
{
    QTemporaryDir dir;
    auto defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
    defaults->set(QStringLiteral("macLastHighlightColor"), QStringLiteral("teal"));
    EXPECT_EQ(MacLastHighlight(*defaults).color(), HighlightColor::yellow);
    {
        MacLastHighlight last(*defaults);
        int changes = 0;
        QObject::connect(&last, &MacLastHighlight::colorChanged, [&changes] { ++changes; });
        last.setColor(HighlightColor::pink);
        last.setColor(HighlightColor::pink);
        EXPECT_EQ(changes, 1);
    }
    EXPECT_EQ(MacLastHighlight(*defaults).color(), HighlightColor::pink) << "a new instance reads the stored colour";
}

TEST(CommandState, FindExportAndHelpItems)
{
    MacCommandInputs in = live(MacPlace::habitsToday);
    MacCommandValues values = MacCommandState::evaluate(in);
    EXPECT_TRUE(at(values, "edit.find.find").enabled) << "Habits opens the palette";
    EXPECT_FALSE(at(values, "edit.find.next").enabled);
    EXPECT_FALSE(at(values, "file.exportMarkdown").enabled);
    EXPECT_FALSE(at(values, "help.whatsNew").visible);
    EXPECT_TRUE(at(values, "help.shortcuts").enabled);
    EXPECT_EQ(keyOf(values, "help.shortcuts"), QStringLiteral("Ctrl+/"));
    EXPECT_EQ(keyOf(values, "help.help"), QStringLiteral("Ctrl+?"));

    in.rewindFind = MacCommandInputs::RewindFind {true, false};
    values = MacCommandState::evaluate(in);
    EXPECT_TRUE(at(values, "edit.find.next").enabled);
    EXPECT_FALSE(at(values, "edit.find.previous").enabled);
    EXPECT_FALSE(at(values, "edit.find.replace").enabled);

    // Export: a never-saved note no, a shareable one yes; a grocery door by its own answer.
    in.editor = MacEditorMenuSnapshot {};
    EXPECT_FALSE(at(MacCommandState::evaluate(in), "file.exportMarkdown").enabled);
    in.editor->noteIsShareable = true;
    EXPECT_TRUE(at(MacCommandState::evaluate(in), "edit.copyAsMarkdown").enabled);
    in.editor.reset();
    in.hasGroceryDoor = true;
    EXPECT_FALSE(at(MacCommandState::evaluate(in), "file.exportPDF").enabled);
    in.groceryDoorPermitsExport = true;
    EXPECT_TRUE(at(MacCommandState::evaluate(in), "file.exportPDF").enabled);

    in.hasWhatsNew = true;
    in.shellCommandsAreLive = false;
    values = MacCommandState::evaluate(in);
    EXPECT_TRUE(at(values, "help.whatsNew").visible);
    EXPECT_FALSE(at(values, "help.whatsNew").enabled);
    EXPECT_FALSE(at(values, "help.feedback").enabled);
    EXPECT_TRUE(at(values, "help.privacy").enabled);
}

TEST(CommandTable, IdsAreUniqueAndTitlesUseTheTypographersMarks)
{
    QSet<QString> ids;
    for (const MacCommandEntry& e : MacCommandTable::entries()) {
        EXPECT_FALSE(ids.contains(e.id)) << e.id.toStdString();
        ids.insert(e.id);
        EXPECT_FALSE(e.title.contains(QStringLiteral("..."))) << e.id.toStdString();
        EXPECT_FALSE(e.title.contains(QLatin1Char('\''))) << e.id.toStdString();
    }
    EXPECT_EQ(MacCommandTable::menuTitle(MacMenu::help), QStringLiteral("&Help"));
}

TEST(MarkdownExport, WritesUtf8WithOneFinalLineFeedAndReportsFailure)
{
    QTemporaryDir dir;
    const struct {
        QString markdown;
        QByteArray written;
    } cases[] = {
        {QStringLiteral("# Café"), QByteArray("# Caf\xc3\xa9\n")},
        {QStringLiteral("- milk\n"), QByteArray("- milk\n")},
        {QString(), QByteArray("\n")},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("note.md"));
        EXPECT_FALSE(MacCommands::writeMarkdown(path, c.markdown).has_value());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.written);
    }
    const auto failure = MacCommands::writeMarkdown(dir.filePath(QStringLiteral("missing/folder/note.md")), QStringLiteral("x"));
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->isEmpty());
}

} // namespace CommandStateTests
