#include "TevMac/Commands/MacCommandState.h"

#include "TevMac/Day/MacDayNavigationActions.h"
#include "TevMac/Kit/MacKeyEquivalents.h"

#include <QCoreApplication>

namespace tev::MacCommandState {

namespace {

QString stateTr(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("MacCommands", text, comment);
}

class StateWriter {
public:
    explicit StateWriter(MacCommandValues& values) : m_values(values) {}

    MacCommandValue& operator[](const char* id) { return at(QString::fromLatin1(id)); }
    MacCommandValue& at(const QString& id) { return m_values[id]; }
    void enable(const char* id, bool on) { (*this)[id].enabled = on; }

private:
    MacCommandValues& m_values;
};

std::optional<MacNewItemKind> newItemKindOfEntry(const QString& id)
{
    static const QHash<QString, MacNewItemKind> kinds {
        {QStringLiteral("file.newTodo"), MacNewItemKind::todo},
        {QStringLiteral("file.newHabit"), MacNewItemKind::habit},
        {QStringLiteral("file.newGoal"), MacNewItemKind::goal},
        {QStringLiteral("file.newCountdown"), MacNewItemKind::countdown},
        {QStringLiteral("file.newNote"), MacNewItemKind::note},
        {QStringLiteral("file.newJournalEntry"), MacNewItemKind::journalEntry},
    };
    const auto it = kinds.constFind(id);
    return it == kinds.cend() ? std::nullopt : std::optional<MacNewItemKind>(*it);
}

void fileMenu(const MacCommandInputs& in, StateWriter& s)
{
    const auto kind = MacPlaces::newItemKind(in.place, in.countdownsInFront);
    for (const char* id : {"file.newTodo", "file.newEvent", "file.newHabit", "file.newGoal", "file.newCountdown",
                           "file.newNote", "file.newFolder", "file.newJournalEntry"}) {
        MacCommandValue& v = s[id];
        v.enabled = in.shellCommandsAreLive;
        const auto entryKind = newItemKindOfEntry(QString::fromLatin1(id));
        if (entryKind)
            v.key = entryKind == kind ? std::optional(MacKeyEquivalents::newItem()) : std::nullopt;
    }
    s["file.quickEntry"].key = in.quickEntryKey;

    const bool box = in.editor.has_value();
    const bool revert = box && in.editor->noteWasSaved && in.hasMEK;
    s.enable("file.revertTo", revert);
    s.enable("file.browseVersions", revert);
    const bool share = box && in.editor->canShare;
    for (const char* id : {"file.shareNote", "file.shareText", "file.shareMarkdown"})
        s.enable(id, share);
    const bool canExport = box ? in.editor->noteIsShareable : in.hasGroceryDoor && in.groceryDoorPermitsExport;
    s.enable("file.exportMarkdown", canExport);
    s.enable("file.exportPDF", canExport);
    s.enable("file.print", box && in.editor->canPrint);
    s.enable("file.lock", in.lockCommandIsAvailable);
}

void editMenu(const MacCommandInputs& in, StateWriter& s)
{
    MacCommandValue& undo = s["edit.undo"];
    undo.title = in.undoTitle.isEmpty() ? stateTr("Undo") : in.undoTitle;
    undo.enabled = in.canUndo && in.undoAllowed;
    MacCommandValue& redo = s["edit.redo"];
    redo.title = in.redoTitle.isEmpty() ? stateTr("Redo") : in.redoTitle;
    redo.enabled = in.canRedo && in.redoAllowed;

    const bool box = in.editor.has_value();
    s.enable("edit.copyAsMarkdown", box ? in.editor->noteIsShareable : in.hasGroceryDoor && in.groceryDoorPermitsExport);

    const bool liveEditor = box && in.editor->coordinatorAlive;
    s.enable("edit.find.find", in.shellCommandsAreLive || liveEditor || in.rewindFind);
    s.enable("edit.find.replace", liveEditor);
    s.enable("edit.find.next", liveEditor || (in.rewindFind && in.rewindFind->next));
    s.enable("edit.find.previous", liveEditor || (in.rewindFind && in.rewindFind->previous));
    s.enable("edit.find.useSelection", liveEditor);
    s.enable("edit.find.hide", liveEditor);

    const bool text = in.textResponder.has_value();
    for (const char* id : {"edit.spelling", "edit.transformations", "edit.speech", "edit.transform.upper",
                           "edit.transform.lower", "edit.transform.capitalize"})
        s.enable(id, text);
    // Any field can be checked now; only a view that marks words has switches to turn.
    s.enable("edit.spelling.check", text);
    for (const char* id : {"edit.spelling.whileTyping", "edit.spelling.grammar"})
        s.enable(id, text && in.textResponder->hasSpellingSwitches);
    s["edit.spelling.whileTyping"].checked = text && in.textResponder->checksSpelling;
    s["edit.spelling.grammar"].checked = text && in.textResponder->checksGrammar;
    s.enable("edit.speech", text && in.speechAvailable);
    s.enable("edit.speech.start", text && in.speechAvailable);
    s.enable("edit.speech.stop", text && in.speechAvailable);
    s.enable("edit.settings", in.shellCommandsAreLive);
}

void viewMenu(const MacCommandInputs& in, StateWriter& s)
{
    MacCommandValue& sidebar = s["view.sidebar"];
    sidebar.title = sidebarTitle(in.windowColumns, in.sidebarAutoHidden);
    sidebar.enabled = in.windowColumns.has_value();
    MacCommandValue& noteList = s["view.noteList"];
    noteList.title = in.windowColumns && in.windowColumns->noteListHidden
        ? stateTr("Show Note List", "View menu item: show the Notes page's list of notes again (⌃⌘L)")
        : stateTr("Hide Note List", "View menu item: hide the Notes page's list of notes, so the note has the whole page (⌃⌘L)");
    noteList.enabled = in.windowColumns && in.windowColumns->showsNotesList;
    const bool liveEditor = in.editor && in.editor->coordinatorAlive;
    for (const char* id : {"view.zoomIn", "view.zoomOut", "view.actualSize"})
        s.enable(id, liveEditor);
    s["view.showDeclinedEvents"].checked = in.showDeclinedEvents;
    s["view.monthShowsTodos"].checked = in.monthShowsTodos;
}

void formatMenu(const MacCommandInputs& in, StateWriter& s)
{
    const MacEditorCaretState caret = in.editor ? in.editor->caret : MacEditorCaretState {};
    const bool whole = in.editor && in.editor->coordinatorAlive && !caret.isReadOnly;
    const bool group = whole && !caret.titleHasKeyboard;
    for (const MacCommandEntry& e : MacCommandTable::entries())
        if (e.menu == MacMenu::format && e.kind != MacCommandEntry::Kind::divider)
            s.at(e.id).enabled = group;

    // The caret names a text style only for a paragraph, so a list item checks none of them.
    s["format.title"].checked = caret.textStyle == TextStyle::title;
    s["format.heading"].checked = caret.textStyle == TextStyle::heading;
    s["format.body"].checked = caret.textStyle == TextStyle::body;
    s["format.bulletedList"].checked = caret.blockType == BlockType::bulletList;
    s["format.numberedList"].checked = caret.blockType == BlockType::numberedList;
    s["format.blockQuote"].checked = caret.blockType == BlockType::blockQuote;
    s["format.checklist"].checked = caret.blockType == BlockType::checklist;
    s["format.codeBlock"].checked = caret.blockType == BlockType::codeBlock;

    MacCommandValue& mark = s["format.markChecked"];
    mark.title = caret.checklistItemsAreChecked ? stateTr("Mark as Unchecked") : stateTr("Mark as Checked");
    mark.enabled = group && caret.coversChecklistItem;
    MacCommandValue& sort = s["format.sortChecked"];
    sort.checked = caret.sortsCheckedItems;
    sort.enabled = whole && caret.noteHasChecklist;

    for (HighlightColor color : {HighlightColor::yellow, HighlightColor::pink, HighlightColor::green,
                                 HighlightColor::blue, HighlightColor::orange, HighlightColor::purple}) {
        MacCommandValue& v = s.at(highlightId(color));
        v.checked = caret.highlightColor == color;
        v.key = color == in.lastHighlight ? std::optional(MacKeyEquivalents::highlight()) : std::nullopt;
    }
    s.enable("format.highlight.remove", group && caret.highlightColor.has_value());

    MacCommandValue& link = s["format.link"];
    link.title = caret.isOnLink ? stateTr("Edit Link…") : stateTr("Add Link…");
    link.key = in.keyboardInNoteText ? std::optional(MacKeyEquivalents::link()) : std::nullopt;
    s.enable("format.removeLink", group && caret.isOnLink);
    s.enable("format.moveUp", group && caret.canMoveUp);
    s.enable("format.moveDown", group && caret.canMoveDown);
    s.enable("format.turnIntoGrocery", whole);
}

void goMenu(const MacCommandInputs& in, StateWriter& s)
{
    for (int position = 1; position <= 5; ++position)
        s.enable(MacCommandTable::railId(position).toLatin1().constData(), in.shellCommandsAreLive);

    bool anyTab = false;
    if (in.place == MacPlace::settings) {
        for (int position = 1; position <= MacCommandTable::tabSlots; ++position) {
            MacCommandValue& v = s.at(MacCommandTable::tabId(position));
            if (position > in.settingsSections.size()) {
                v.visible = false;
                continue;
            }
            const auto& section = in.settingsSections.at(position - 1);
            const bool listed = in.visibleSettingsSections.contains(section.raw);
            const QString shown = in.visibleSettingsSections.contains(in.settingsSection)
                ? in.settingsSection : QStringLiteral("general");
            v.title = section.title;
            v.enabled = listed;
            v.checked = section.raw == shown && in.settingsSectionChosen;
            anyTab = true;
        }
    } else {
        const QList<MacPlace> tabs = tabsOf(in.place);
        const MacPlace front = MacPlaces::folded(in.place);
        for (int position = 1; position <= MacCommandTable::tabSlots; ++position) {
            MacCommandValue& v = s.at(MacCommandTable::tabId(position));
            if (position > tabs.size()) {
                v.visible = false;
                continue;
            }
            const MacPlace tab = tabs.at(position - 1);
            v.title = MacPlaces::title(tab);
            v.checked = tab == front;
            anyTab = true;
        }
    }
    s["go.tabs.divider"].visible = anyTab;

    const MacPagingUnit unit = in.dayNavigation ? in.dayNavigation->unit : MacPagingUnit::day;
    MacCommandValue& previous = s["go.previous"];
    previous.title = macPreviousMenuTitle(unit);
    previous.enabled = in.dayNavigation.has_value();
    MacCommandValue& next = s["go.next"];
    next.title = macNextMenuTitle(unit);
    next.enabled = in.dayNavigation && in.dayNavigation->canGoForward;
    s.enable("go.today", in.dayNavigation.has_value());
    s.enable("go.previousPlannedDay", in.hasTimelineJumps);
    s.enable("go.nextPlannedDay", in.hasTimelineJumps);
    s.enable("go.previousQuestion", in.journalQuestions && in.journalQuestions->previous);
    s.enable("go.nextQuestion", in.journalQuestions && in.journalQuestions->next);
    s.enable("go.goToDate", in.shellCommandsAreLive && MacPlaces::isCalendarPlace(in.place) && !in.calendarLocked);
    s.enable("go.searchNotes", in.shellCommandsAreLive);
    s["go.search"].key = in.keyboardInNoteText ? std::nullopt : std::optional(MacKeyEquivalents::search());
}

void itemMenu(const MacCommandInputs& in, StateWriter& s)
{
    const MacCommandInputs::ItemActions a = in.itemActions.value_or(MacCommandInputs::ItemActions {});
    const auto single = [&](const char* id, bool present, const std::optional<QString>& title = std::nullopt) {
        MacCommandValue& v = s[id];
        v.enabled = present;
        if (title)
            v.title = *title;
    };
    single("item.edit", a.edit, a.editTitle);
    single("item.complete", a.toggleComplete, a.completeTitle);
    single("item.moveToTomorrow", a.moveToTomorrow, a.moveToNextDayTitle);
    single("item.moveToAnotherDay", a.moveToAnotherDay);
    single("item.moveUp", a.moveUp);
    single("item.moveDown", a.moveDown);
    const bool duplicateNote = !a.duplicate && in.editor && in.editor->canDuplicateNote;
    single("item.duplicate", a.duplicate || duplicateNote,
           duplicateNote ? stateTr("Duplicate Note") : stateTr("Duplicate"));
    single("item.stopRepeating", a.stopRepeating);
    single("item.openInNewWindow", a.openInNewWindow);
    single("item.noteDetails", in.editor && in.editor->noteWasSaved);
    single("item.pin", a.pin || a.unpin, a.unpin && !a.pin ? stateTr("Unpin Note") : stateTr("Pin Note"));
    single("item.lock", a.lock || a.removeLock, a.removeLock && !a.lock ? stateTr("Remove Lock") : stateTr("Lock Note"));
    // The folder tray of the notes library fills this submenu; until then it stays empty.
    single("item.moveToFolder", false);
    single("item.archive", a.archive || a.unarchive, a.unarchive && !a.archive ? stateTr("Unarchive") : stateTr("Archive"));
    single("item.restore", a.restore);
    single("item.delete", a.deleteSelection, a.deleteTitle);
    single("item.deletePermanently", a.deletePermanently);
}

void windowAndHelp(const MacCommandInputs& in, StateWriter& s)
{
    MacCommandValue& floats = s["window.floatOnTop"];
    floats.enabled = in.hasKeyWindow;
    floats.checked = in.keyWindowFloats;
    MacCommandValue& whatsNew = s["help.whatsNew"];
    whatsNew.visible = in.hasWhatsNew;
    whatsNew.enabled = in.shellCommandsAreLive;
    s.enable("help.feedback", in.shellCommandsAreLive);
    s.enable("help.checkForUpdates", in.updaterConfigured && in.updaterCanCheck);
}

} // namespace

MacCommandValues evaluate(const MacCommandInputs& in)
{
    MacCommandValues values;
    values.reserve(MacCommandTable::entries().size());
    for (const MacCommandEntry& e : MacCommandTable::entries())
        values.insert(e.id, MacCommandValue {e.title, true, false, true, e.key});
    StateWriter s(values);
    fileMenu(in, s);
    editMenu(in, s);
    viewMenu(in, s);
    formatMenu(in, s);
    goMenu(in, s);
    itemMenu(in, s);
    windowAndHelp(in, s);
    return values;
}

QList<MacPlace> tabsOf(MacPlace place)
{
    const auto rail = MacPlaces::railItem(place);
    if (!rail)
        return {};
    const QList<MacPlace>& tabs = MacRailItems::places(*rail);
    return tabs.size() >= 2 ? tabs : QList<MacPlace> {};
}

QString sidebarTitle(const std::optional<MacCommandInputs::Columns>& columns, bool autoHidden)
{
    const QString show = stateTr("Show Sidebar", "View menu item: show the window's sidebar again (Apple's word, ⌃⌘S)");
    const QString hide = stateTr("Hide Sidebar", "View menu item: hide the window's sidebar (Apple's word, ⌃⌘S)");
    if (!columns)
        return autoHidden ? show : hide;
    if (autoHidden)
        return columns->peekingSidebar ? hide : show;
    return columns->sidebarHidden ? show : hide;
}

QString highlightId(HighlightColor color)
{
    switch (color) {
    case HighlightColor::yellow: return QStringLiteral("format.highlight.yellow");
    case HighlightColor::pink: return QStringLiteral("format.highlight.pink");
    case HighlightColor::green: return QStringLiteral("format.highlight.green");
    case HighlightColor::blue: return QStringLiteral("format.highlight.blue");
    case HighlightColor::orange: return QStringLiteral("format.highlight.orange");
    case HighlightColor::purple: return QStringLiteral("format.highlight.purple");
    }
    return {};
}

} // namespace tev::MacCommandState
