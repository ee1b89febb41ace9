#include "TevMac/Commands/MacCommandTable.h"

#include "TevMac/Kit/MacKeyEquivalents.h"
#include "TevMac/Models/MacPlace.h"

#include <QCoreApplication>

namespace tev::MacCommandTable {

namespace {

QString tableTr(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("MacCommands", text, comment);
}

using Kind = MacCommandEntry::Kind;
namespace Keys = MacKeyEquivalents;

struct TableBuilder {
    QList<MacCommandEntry> list;
    MacMenu menu = MacMenu::file;
    QString parent;
    int dividers = 0;

    MacCommandEntry& item(const char* id, QString title, std::optional<MacKeyEquivalent> key = std::nullopt)
    {
        MacCommandEntry e;
        e.id = QString::fromLatin1(id);
        e.menu = menu;
        e.parent = parent;
        e.title = std::move(title);
        e.key = std::move(key);
        list.append(e);
        return list.last();
    }
    MacCommandEntry& shown(const char* id, QString title, const MacKeyEquivalent& key)
    {
        MacCommandEntry& e = item(id, std::move(title), key);
        e.keyShownOnly = true;
        return e;
    }
    MacCommandEntry& check(const char* id, QString title, std::optional<MacKeyEquivalent> key = std::nullopt)
    {
        MacCommandEntry& e = item(id, std::move(title), std::move(key));
        e.checkable = true;
        return e;
    }
    void divider(const char* id = nullptr)
    {
        MacCommandEntry e;
        e.id = id ? QString::fromLatin1(id) : QStringLiteral("divider.%1").arg(++dividers);
        e.kind = Kind::divider;
        e.menu = menu;
        e.parent = parent;
        list.append(e);
    }
    void submenu(const char* id, QString title)
    {
        MacCommandEntry e;
        e.id = QString::fromLatin1(id);
        e.kind = Kind::submenu;
        e.menu = menu;
        e.title = std::move(title);
        list.append(e);
        parent = e.id;
    }
    void endSubmenu() { parent.clear(); }
};

QList<MacCommandEntry> buildTable()
{
    TableBuilder t;

    t.menu = MacMenu::file;
    t.item("file.newTodo", tableTr("New To-Do", "Menu item (title case): make a new to-do. Replaces 'New To-do' in every menu."), Keys::newItem());
    t.item("file.newEvent", tableTr("New Event", "Menu item (title case): make a new calendar event in its pop-up"));
    t.item("file.newHabit", tableTr("New Habit"), Keys::newItem());
    t.item("file.newGoal", tableTr("New Goal"), Keys::newItem());
    t.item("file.newCountdown", tableTr("New Countdown"), Keys::newItem());
    t.item("file.newNote", tableTr("New Note"), Keys::newItem());
    t.item("file.newFolder", tableTr("New Folder…", "Mac Notes: the menu item that asks for a new folder's name (File menu, and the last item of Move to Folder)"), Keys::newFolder());
    t.item("file.newJournalEntry", tableTr("New Journal Entry"), Keys::newItem());
    t.divider();
    t.item("file.quickEntry", tableTr("Quick Entry…"));
    t.divider();
    t.submenu("file.revertTo", tableTr("Revert To"));
    t.item("file.browseVersions", tableTr("Browse All Versions…"));
    t.endSubmenu();
    t.submenu("file.shareNote", tableTr("Share Note"));
    t.item("file.shareText", tableTr("Text"));
    t.item("file.shareMarkdown", tableTr("Markdown"));
    t.endSubmenu();
    t.item("file.exportMarkdown", tableTr("Export as Markdown…"));
    t.item("file.exportPDF", tableTr("Export as PDF…"));
    t.divider();
    t.item("file.print", tableTr("Print…"), Keys::print());
    t.divider();
    t.item("file.lock", tableTr("Lock Tev"), Keys::lock());
    t.shown("file.quit", tableTr("Quit Tev"), Keys::quit());

    t.menu = MacMenu::edit;
    t.item("edit.undo", tableTr("Undo"), Keys::undo());
    t.item("edit.redo", tableTr("Redo"), Keys::redo());
    t.divider();
    t.shown("edit.cut", tableTr("Cut"), Keys::cut());
    t.shown("edit.copy", tableTr("Copy"), Keys::copy());
    t.shown("edit.paste", tableTr("Paste"), Keys::paste());
    t.shown("edit.pasteAndMatchStyle", tableTr("Paste and Match Style"), Keys::pasteAndMatchStyle());
    t.item("edit.delete", tableTr("Delete"));
    t.shown("edit.selectAll", tableTr("Select All"), Keys::selectAll());
    t.divider();
    t.item("edit.copyAsMarkdown", tableTr("Copy as Markdown"));
    t.divider();
    t.submenu("edit.find", tableTr("Find"));
    t.item("edit.find.find", tableTr("Find…"), Keys::find());
    t.item("edit.find.replace", tableTr("Find and Replace…"), Keys::findAndReplace());
    t.item("edit.find.next", tableTr("Find Next"), Keys::findNext());
    t.item("edit.find.previous", tableTr("Find Previous"), Keys::findPrevious());
    t.item("edit.find.useSelection", tableTr("Use Selection for Find"), Keys::useSelection());
    t.item("edit.find.hide", tableTr("Hide Find"));
    t.endSubmenu();
    t.submenu("edit.spelling", tableTr("Spelling and Grammar"));
    t.item("edit.spelling.check", tableTr("Check Document Now"), Keys::checkDocument());
    t.divider();
    t.check("edit.spelling.whileTyping", tableTr("Check Spelling While Typing"));
    t.check("edit.spelling.grammar", tableTr("Check Grammar With Spelling"));
    t.endSubmenu();
    t.submenu("edit.transformations", tableTr("Transformations"));
    t.item("edit.transform.upper", tableTr("Make Upper Case"));
    t.item("edit.transform.lower", tableTr("Make Lower Case"));
    t.item("edit.transform.capitalize", tableTr("Capitalize"));
    t.endSubmenu();
    t.submenu("edit.speech", tableTr("Speech"));
    t.item("edit.speech.start", tableTr("Start Speaking"));
    t.item("edit.speech.stop", tableTr("Stop Speaking"));
    t.endSubmenu();
    t.divider();
    t.item("edit.settings", tableTr("Settings…"), Keys::settings());

    t.menu = MacMenu::view;
    t.item("view.sidebar", tableTr("Hide Sidebar", "View menu item: hide the window's sidebar (Apple's word, ⌃⌘S)"), Keys::sidebar());
    t.item("view.noteList", tableTr("Hide Note List", "View menu item: hide the Notes page's list of notes, so the note has the whole page (⌃⌘L)"), Keys::noteList());
    t.divider();
    t.item("view.zoomIn", tableTr("Zoom In"), Keys::zoomIn());
    t.item("view.zoomOut", tableTr("Zoom Out"), Keys::zoomOut());
    t.item("view.actualSize", tableTr("Actual Size"), Keys::actualSize());
    t.divider();
    t.check("view.showDeclinedEvents", tableTr("Show Declined Events"));
    t.check("view.monthShowsTodos", tableTr("Show To-Dos in Month"));

    t.menu = MacMenu::format;
    t.check("format.title", tableTr("Title"), Keys::styleTitle());
    t.check("format.heading", tableTr("Heading"), Keys::styleHeading());
    t.check("format.body", tableTr("Body"), Keys::styleBody());
    t.divider();
    t.item("format.bold", tableTr("Bold"), Keys::bold());
    t.item("format.italic", tableTr("Italic"), Keys::italic());
    t.item("format.underline", tableTr("Underline"), Keys::underline());
    t.item("format.strikethrough", tableTr("Strikethrough"), Keys::strikethrough());
    t.item("format.inlineCode", tableTr("Inline Code"));
    t.divider();
    t.check("format.bulletedList", tableTr("Bulleted List"), Keys::bulletedList());
    t.check("format.numberedList", tableTr("Numbered List"), Keys::numberedList());
    t.check("format.blockQuote", tableTr("Block Quote"), Keys::blockQuote());
    t.check("format.checklist", tableTr("Checklist"), Keys::checklist());
    t.item("format.markChecked", tableTr("Mark as Checked"), Keys::markChecked());
    t.check("format.sortChecked", tableTr("Sort Checked Items"));
    t.check("format.codeBlock", tableTr("Code Block"), Keys::codeBlock());
    t.item("format.divider", tableTr("Divider"));
    t.divider();
    t.submenu("format.highlight", tableTr("Highlight"));
    t.check("format.highlight.yellow", tableTr("Yellow"));
    t.check("format.highlight.pink", tableTr("Pink"));
    t.check("format.highlight.green", tableTr("Green"));
    t.check("format.highlight.blue", tableTr("Blue"));
    t.check("format.highlight.orange", tableTr("Orange"));
    t.check("format.highlight.purple", tableTr("Purple"));
    t.divider();
    t.item("format.highlight.remove", tableTr("Remove Highlight"));
    t.endSubmenu();
    t.item("format.link", tableTr("Add Link…"));
    t.item("format.removeLink", tableTr("Remove Link"));
    t.divider();
    t.item("format.increaseIndent", tableTr("Increase Indent"), Keys::increaseIndent());
    t.item("format.decreaseIndent", tableTr("Decrease Indent"), Keys::decreaseIndent());
    t.divider();
    t.item("format.moveUp", tableTr("Move Up"), Keys::moveBlockUp());
    t.item("format.moveDown", tableTr("Move Down"), Keys::moveBlockDown());
    t.divider();
    t.item("format.turnIntoGrocery", tableTr("Turn into Grocery List"));

    t.menu = MacMenu::go;
    for (MacRailItem rail : MacRailItems::all())
        t.item(railId(MacRailItems::index(rail) + 1).toLatin1().constData(), MacRailItems::title(rail), Keys::railItem(rail));
    t.divider("go.tabs.divider");
    for (int position = 1; position <= tabSlots; ++position)
        t.check(tabId(position).toLatin1().constData(), QString(), Keys::tab(position));
    t.divider();
    t.item("go.previous", tableTr("Previous Day"), Keys::previous());
    t.item("go.next", tableTr("Next Day"), Keys::next());
    t.item("go.previousPlannedDay", tableTr("Previous Planned Day"));
    t.item("go.nextPlannedDay", tableTr("Next Planned Day"));
    t.item("go.previousQuestion", tableTr("Previous Question"));
    t.item("go.nextQuestion", tableTr("Next Question"));
    t.item("go.today", tableTr("Today"), Keys::today());
    t.item("go.goToDate", tableTr("Go to Date…", "Go menu item (title case): open the Calendar's date popover to jump to a day, as Apple Calendar's Go to Date…"));
    t.divider();
    t.item("go.searchNotes", tableTr("Search Notes"), Keys::searchNotes());
    t.item("go.search", tableTr("Search…", "Go menu item (⌘K): open the palette to jump to a place, a note or a day, run a verb, or search the app"), Keys::search());

    t.menu = MacMenu::item;
    t.item("item.edit", tableTr("Edit…"));
    t.item("item.complete", tableTr("Complete"), Keys::complete());
    t.divider();
    t.item("item.moveToTomorrow", tableTr("Move to Tomorrow", "Quick menu: move the item to tomorrow"));
    t.item("item.moveToAnotherDay", tableTr("Move to Another Day…"));
    t.item("item.moveUp", tableTr("Move Up"), Keys::moveUp());
    t.item("item.moveDown", tableTr("Move Down"), Keys::moveDown());
    t.item("item.duplicate", tableTr("Duplicate"), Keys::duplicate());
    t.item("item.stopRepeating", tableTr("Stop Repeating", "Menu item (title case): end a repeating to-do's series. The to-dos that already exist stay"));
    t.divider();
    t.item("item.openInNewWindow", tableTr("Open in New Window"));
    t.item("item.noteDetails", tableTr("Note Details…"), Keys::noteDetails());
    t.item("item.pin", tableTr("Pin Note"));
    t.item("item.lock", tableTr("Lock Note"));
    t.submenu("item.moveToFolder", tableTr("Move to Folder", "Notes: the title of the tray that moves a note into a folder"));
    t.endSubmenu();
    t.divider();
    t.item("item.archive", tableTr("Archive"));
    t.item("item.restore", tableTr("Restore"));
    t.item("item.delete", tableTr("Delete"), Keys::deleteItem());
    t.item("item.deletePermanently", tableTr("Delete Permanently…"));

    t.menu = MacMenu::window;
    t.check("window.floatOnTop", tableTr("Float on Top"));

    t.menu = MacMenu::help;
    t.item("help.help", tableTr("Tev Help"), Keys::help());
    t.item("help.shortcuts", tableTr("Keyboard Shortcuts…", "Help menu item (title case, ⌘/): open the window that lists every keyboard shortcut"), Keys::shortcuts());
    t.item("help.whatsNew", tableTr("What’s New in Tev", "Help menu item (title case): show the installed version's release notes"));
    t.divider();
    t.item("help.privacy", tableTr("Privacy Policy"));
    t.item("help.terms", tableTr("Terms of Service"));
    t.divider();
    t.item("help.feedback", tableTr("Send Us a Note…", "Help menu item (title case): open Settings on its 'Send us a note' page, with the caret in the note"));
    t.divider();
    t.item("help.checkForUpdates", tableTr("Check for Updates…"));
    t.item("help.about", tableTr("About Tev"));
    return t.list;
}

} // namespace

const QList<MacCommandEntry>& entries()
{
    static const QList<MacCommandEntry> table = buildTable();
    return table;
}

const MacCommandEntry* entry(const QString& id)
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> map;
        for (int i = 0; i < entries().size(); ++i)
            map.insert(entries().at(i).id, i);
        return map;
    }();
    const auto it = index.constFind(id);
    return it == index.cend() ? nullptr : &entries().at(*it);
}

QList<MacMenu> menus()
{
    return {MacMenu::file, MacMenu::edit, MacMenu::view, MacMenu::format, MacMenu::go, MacMenu::item, MacMenu::window, MacMenu::help};
}

QString menuTitle(MacMenu menu)
{
    switch (menu) {
    case MacMenu::file: return tableTr("&File");
    case MacMenu::edit: return tableTr("&Edit");
    case MacMenu::view: return tableTr("&View");
    case MacMenu::format: return tableTr("F&ormat");
    case MacMenu::go: return tableTr("&Go");
    case MacMenu::item: return tableTr("&Item");
    case MacMenu::window: return tableTr("&Window");
    case MacMenu::help: return tableTr("&Help");
    }
    return {};
}

QKeySequence keySequence(const std::optional<MacKeyEquivalent>& key)
{
    return key ? MacKeyEquivalents::keySequence(*key) : QKeySequence();
}

QString keyText(const MacKeyEquivalent& key)
{
    return MacKeyEquivalents::shortcutText(key);
}

QString tabId(int position) { return QStringLiteral("go.tab%1").arg(position); }
QString railId(int position) { return QStringLiteral("go.rail%1").arg(position); }

} // namespace tev::MacCommandTable
