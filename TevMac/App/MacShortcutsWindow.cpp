#include "TevMac/App/MacShortcutsWindow.h"

#include "TevMac/Commands/MacCommandTable.h"
#include "TevMac/Kit/MacKeyEquivalents.h"
#include "TevMac/Kit/MacListKeyTable.h"
#include "TevMac/Models/MacPlace.h"
#include "TevMac/App/MacQuickEntryChord.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacSheet.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QResizeEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace tev {

QString MacShortcut::keysText() const
{
    if (keys)
        return *keys;
    QStringList texts;
    for (const QString& id : commands)
        if (const MacCommandEntry* entry = MacCommandTable::entry(id); entry && entry->key)
            texts.append(MacCommandTable::keyText(*entry->key));
    return texts.join(QChar(0x2002));
}

namespace MacShortcutSheet {

namespace {

QString sheetTr(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("MacShortcutsWindow", text, comment);
}

MacShortcut commandRow(const char* id, QString title, std::initializer_list<const char*> commands)
{
    QStringList ids;
    for (const char* command : commands)
        ids.append(QString::fromLatin1(command));
    return {QString::fromLatin1(id), std::move(title), ids, std::nullopt};
}

MacShortcut listRow(const char* id, QString title)
{
    const MacListKey* key = MacListKeys::find(QString::fromLatin1(id));
    return {QString::fromLatin1(id), std::move(title), {}, key ? MacListKeys::text(*key) : QString()};
}

} // namespace

const QList<Group>& groups()
{
    static const QList<Group> all {Group::places, Group::views, Group::wheel, Group::items, Group::lists, Group::formatting};
    return all;
}

QString title(Group group)
{
    switch (group) {
    case Group::places: return sheetTr("Places", "Keyboard Shortcuts window: group caption over the keys that go to a place (Calendar, Settings, Search)");
    case Group::views: return sheetTr("Views", "Keyboard Shortcuts window: group caption over the keys that change what a page shows (its views, the day, the sidebar)");
    case Group::wheel: return sheetTr("Wheel of days", "Keyboard Shortcuts window: group caption over the keys of the wheel of days (the vertical ruler of days beside the Calendar's Timeline) while it has the keyboard");
    case Group::items: return sheetTr("Items", "Keyboard Shortcuts window: group caption over the keys that act on the selected row (New, Move, Delete)");
    case Group::lists: return sheetTr("Lists", "Keyboard Shortcuts window: group caption over the keys a list answers without the menu bar (arrows, Return, Space)");
    case Group::formatting: return sheetTr("Formatting", "Keyboard Shortcuts window: group caption over a note's style, list and link keys");
    }
    return {};
}

QList<MacShortcut> rows(Group group, const std::optional<MacKeyEquivalent>& quickEntry)
{
    switch (group) {
    case Group::places: {
        QList<MacShortcut> list;
        int position = 1;
        for (MacRailItem item : MacRailItems::all()) {
            const QByteArray command = MacCommandTable::railId(position++).toLatin1();
            const QByteArray id = "place." + MacPlaces::rawValue(MacRailItems::places(item).constFirst()).section(QLatin1Char('.'), 0, 0).toLatin1();
            list.append(commandRow(id.constData(), MacRailItems::title(item), {command.constData()}));
        }
        list.append(commandRow("settings", sheetTr("Settings"), {"edit.settings"}));
        list.append(commandRow("search", sheetTr("Search"), {"go.search"}));
        list.append(commandRow("find", sheetTr("Find"), {"edit.find.find"}));
        list.append(commandRow("searchNotes", sheetTr("Search notes"), {"go.searchNotes"}));
        if (quickEntry) {
            MacShortcut row = commandRow("quickEntry", sheetTr("Quick entry…"), {"file.quickEntry"});
            row.keys = MacKeyEquivalents::shortcutText(*quickEntry);
            list.append(row);
        }
        return list;
    }
    case Group::views: {
        MacShortcut views = commandRow("views", sheetTr("The page’s views, in order", "Keyboard Shortcuts window: Ctrl+Alt+1, Ctrl+Alt+2… pick the page's views (Day, Week, Month) in the order its switcher shows them"), {"go.tab1"});
        views.keys = MacCommandTable::keyText(MacKeyEquivalents::tab(1)) + QStringLiteral("…");
        return {views,
                commandRow("paging", sheetTr("Previous or next day, week or month", "Keyboard Shortcuts window: Ctrl+Left and Ctrl+Right page the view in front by its own unit"), {"go.previous", "go.next"}),
                commandRow("today", sheetTr("Today"), {"go.today"}),
                commandRow("sidebar", sheetTr("Show or hide the sidebar", "Keyboard Shortcuts window: View ▸ Hide Sidebar"), {"view.sidebar"}),
                commandRow("noteList", sheetTr("Show or hide the note list", "Keyboard Shortcuts window: View ▸ Hide Note List"), {"view.noteList"}),
                commandRow("zoom", sheetTr("Zoom in, zoom out, actual size", "Keyboard Shortcuts window: the keys that zoom the note in view"), {"view.zoomIn", "view.zoomOut", "view.actualSize"})};
    }
    case Group::wheel:
        return {listRow("wheelDay", sheetTr("A day earlier or later", "Keyboard Shortcuts window, Wheel of days: Up and Down turn the wheel a day back or forward")),
                listRow("wheelMonth", sheetTr("A month earlier or later", "Keyboard Shortcuts window, Wheel of days: Alt+Up and Alt+Down (or Alt with a scroll) turn the wheel to the first of a month")),
                listRow("wheelEnds", sheetTr("The first or last day", "Keyboard Shortcuts window, Wheel of days: Ctrl+Up and Ctrl+Down (or Home and End) turn the wheel to its oldest and its newest day")),
                listRow("wheelPlanned", sheetTr("The previous or next planned day", "Keyboard Shortcuts window, Wheel of days: Shift+Up and Shift+Down on the Calendar's Timeline jump to the nearest earlier or later day that holds a to-do or an event")),
                listRow("wheelToday", sheetTr("Back to today", "Keyboard Shortcuts window, Wheel of days: Escape turns the wheel back to today"))};
    case Group::items:
        return {commandRow("new", sheetTr("New on this page", "Keyboard Shortcuts window: Ctrl+N makes the page's own kind of item (a to-do on the Calendar, a habit on Habits, a note on Notes)"), {"file.newTodo"}),
                commandRow("newFolder", QCoreApplication::translate("MacNotes", "New Folder", "Notes: make a new folder (toolbar button, and the last row of the Move to Folder tray)"), {"file.newFolder"}),
                commandRow("itemComplete", sheetTr("Complete"), {"item.complete"}),
                commandRow("move", sheetTr("Move up or down", "Keyboard Shortcuts window: Ctrl+Alt+Up and Ctrl+Alt+Down move the selected row one place"), {"item.moveUp", "item.moveDown"}),
                commandRow("duplicate", sheetTr("Duplicate"), {"item.duplicate"}),
                commandRow("delete", sheetTr("Delete"), {"item.delete"}),
                commandRow("noteDetails", sheetTr("Note details", "Keyboard Shortcuts window: the open note's details (Item ▸ Note Details…)"), {"item.noteDetails"}),
                commandRow("print", sheetTr("Print…"), {"file.print"}),
                commandRow("undo", sheetTr("Undo or redo", "Keyboard Shortcuts window: Edit ▸ Undo and Redo"), {"edit.undo", "edit.redo"}),
                commandRow("lock", sheetTr("Lock Tev"), {"file.lock"})};
    case Group::lists:
        return {listRow("walk", sheetTr("Move through a list", "Keyboard Shortcuts window: Up and Down move the selection")),
                listRow("ends", sheetTr("First or last row", "Keyboard Shortcuts window: Ctrl+Up and Ctrl+Down (or Home and End) go to a list's first and last row")),
                listRow("open", sheetTr("Open or edit", "Keyboard Shortcuts window: Return opens the selected row's pop-up (a to-do, an event, a habit, a goal), or the selected note")),
                listRow("more", sheetTr("Show more", "Keyboard Shortcuts window: Ctrl+Return shows more of the selection (a habit's page, a month day's whole list, a note in its own window)")),
                listRow("complete", sheetTr("Complete or check off", "Keyboard Shortcuts window: Space completes a to-do or a goal, or checks off a habit")),
                listRow("extend", sheetTr("Add rows to the selection", "Keyboard Shortcuts window: Shift+Up and Shift+Down extend the selection a row")),
                listRow("selectAll", sheetTr("Select every row", "Keyboard Shortcuts window: Ctrl+A (Edit ▸ Select All) while a list has the keyboard")),
                listRow("typeToSelect", sheetTr("Type to select a row", "Keyboard Shortcuts window: typing a name's first letters selects the first row whose title starts with them")),
                listRow("back", sheetTr("Back out a step", "Keyboard Shortcuts window: Escape closes a pop-up or a day's list, then deselects"))};
    case Group::formatting:
        return {commandRow("title", sheetTr("Title"), {"format.title"}),
                commandRow("heading", sheetTr("Heading"), {"format.heading"}),
                commandRow("body", sheetTr("Body"), {"format.body"}),
                commandRow("bold", sheetTr("Bold"), {"format.bold"}),
                commandRow("italic", sheetTr("Italic"), {"format.italic"}),
                commandRow("underline", sheetTr("Underline"), {"format.underline"}),
                commandRow("strikethrough", sheetTr("Strikethrough"), {"format.strikethrough"}),
                [] {
                    MacShortcut row = commandRow("highlight", sheetTr("Highlight"), {"format.highlight.yellow"});
                    row.keys = MacCommandTable::keyText(MacKeyEquivalents::highlight());
                    return row;
                }(),
                commandRow("bulletedList", sheetTr("Bulleted list"), {"format.bulletedList"}),
                commandRow("numberedList", sheetTr("Numbered list"), {"format.numberedList"}),
                commandRow("blockQuote", sheetTr("Block quote", "Keyboard Shortcuts window: the key that makes the line a block quote"), {"format.blockQuote"}),
                commandRow("checklist", sheetTr("Checklist"), {"format.checklist"}),
                commandRow("check", sheetTr("Check or uncheck an item", "Keyboard Shortcuts window: checks the checklist item at the caret (Format ▸ Mark as Checked)"), {"format.markChecked"}),
                commandRow("codeBlock", sheetTr("Code block"), {"format.codeBlock"}),
                [] {
                    MacShortcut row = commandRow("link", sheetTr("Add a link", "Keyboard Shortcuts window: Ctrl+K in a note's text adds or edits a link"), {"format.link"});
                    row.keys = MacCommandTable::keyText(MacKeyEquivalents::link());
                    return row;
                }()};
    }
    return {};
}

} // namespace MacShortcutSheet

namespace MacShortcutColumns {

Layout frames(std::optional<double> proposed, int count, int split, const std::function<double(int, double)>& heightAt)
{
    const double width = proposed.value_or(unproposed);
    const int columns = width >= twoColumnsFrom ? 2 : 1;
    const double columnWidth = std::min(maxColumn, columns == 2 ? (width - gap) * 0.5 : width);
    double running[2] = {0, 0};
    bool used[2] = {false, false};
    Layout layout;
    for (int i = 0; i < count; ++i) {
        const int column = columns == 2 && i >= split ? 1 : 0;
        const double height = heightAt(i, columnWidth);
        const double y = used[column] ? running[column] + rowGap : 0;
        layout.frames.append(QRectF(column * (columnWidth + gap), y, columnWidth, height));
        running[column] = y + height;
        used[column] = true;
    }
    double tallest = 0;
    for (int c = 0; c < 2; ++c)
        if (used[c])
            tallest = std::max(tallest, running[c]);
    layout.size = QSizeF(columnWidth * columns + gap * (columns - 1), tallest);
    return layout;
}

} // namespace MacShortcutColumns

namespace {

// A group: its caption and one row per shortcut (title leading, keys trailing).
class MacShortcutGroupView : public QWidget {
public:
    MacShortcutGroupView(MacShortcutSheet::Group group, const QList<MacShortcut>& rows, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("shortcutGroup"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* caption = new QLabel(MacShortcutSheet::title(group), this);
        QFont captionFont;
        captionFont.setPixelSize(11);
        captionFont.setWeight(QFont::Medium);
        caption->setFont(captionFont);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        caption->setFixedHeight(22);
        caption->setContentsMargins(0, 0, 0, 2);
        caption->setForegroundRole(QPalette::PlaceholderText);
        caption->setAccessibleName(caption->text());
        layout->addWidget(caption);
        QFont titleFont;
        titleFont.setPixelSize(13);
        QFont keysFont;
        keysFont.setPixelSize(12);
        keysFont.setWeight(QFont::Medium);
        for (const MacShortcut& shortcut : rows) {
            auto* row = new QWidget(this);
            row->setObjectName(shortcut.id);
            row->setAccessibleName(shortcut.title + QLatin1String(", ") + shortcut.keysText());
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 4, 0, 4);
            line->setSpacing(12);
            auto* title = new QLabel(shortcut.title, row);
            title->setFont(titleFont);
            title->setWordWrap(true);
            title->setMinimumHeight(16);
            auto* keys = new QLabel(shortcut.keysText(), row);
            keys->setFont(keysFont);
            keys->setForegroundRole(QPalette::PlaceholderText);
            keys->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            // Title and keys share their first baseline.
            keys->setContentsMargins(0, QFontMetrics(titleFont).ascent() - QFontMetrics(keysFont).ascent(), 0, 0);
            line->addWidget(title, 1, Qt::AlignTop);
            line->addWidget(keys, 0, Qt::AlignTop);
            layout->addWidget(row);
        }
    }
};

// Places the groups by `MacShortcutColumns::frames` at its own width.
class MacShortcutColumnsView : public QWidget {
public:
    MacShortcutColumnsView(int split, QWidget* parent) : QWidget(parent), m_split(split)
    {
        setObjectName(QStringLiteral("shortcutColumns"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QList<QWidget*> groups() const { return findChildren<QWidget*>(QStringLiteral("shortcutGroup"), Qt::FindDirectChildrenOnly); }
    MacShortcutColumns::Layout layoutAt(double width) const
    {
        const QList<QWidget*> views = groups();
        return MacShortcutColumns::frames(width, int(views.size()), m_split, [&](int i, double columnWidth) {
            QWidget* view = views.at(i);
            return double(view->hasHeightForWidth() ? view->heightForWidth(int(columnWidth)) : view->sizeHint().height());
        });
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(std::ceil(layoutAt(width).size.height())); }
    QSize sizeHint() const override { return QSize(760, heightForWidth(760)); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const QList<QWidget*> views = groups();
        const MacShortcutColumns::Layout layout = layoutAt(width());
        for (int i = 0; i < views.size(); ++i)
            views.at(i)->setGeometry(layout.frames.at(i).toRect());
    }

private:
    int m_split;
};

} // namespace

MacShortcutsWindow::MacShortcutsWindow(MacQuickEntryChord* quickEntry, QWidget* parent)
    : MacPaperWindow(parent), m_quickEntry(quickEntry)
{
    setObjectName(QStringLiteral("shortcutsWindow"));
    setWindowTitle(tr("Keyboard shortcuts", "Title of the window that lists every keyboard shortcut, opened from Help ▸ Keyboard Shortcuts…, in sentence case"));
    setClosesOnEscape(true);
    setMinimumSize(420, 360);
    resize(760, 660);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(22, 22, 22, 46);
    stack->setSpacing(18);
    stack->addWidget(new MacSheetTitle(windowTitle(), std::nullopt, content));
    m_columns = new MacShortcutColumnsView(split, content);
    m_columns->setMaximumWidth(880 - 44);
    stack->addWidget(m_columns);
    stack->addStretch(1);
    scroll->setWidget(content);
    // setWidget turns the content's background fill on; the paper must show through.
    content->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    rebuild();
    if (m_quickEntry)
        connect(m_quickEntry, &MacQuickEntryChord::chordChanged, this, &MacShortcutsWindow::rebuild);
}

QList<QWidget*> MacShortcutsWindow::groupViews() const
{
    return static_cast<MacShortcutColumnsView*>(m_columns)->groups();
}

void MacShortcutsWindow::rebuild()
{
    for (QWidget* old : groupViews())
        delete old;
    const std::optional<MacKeyEquivalent> quickEntry = m_quickEntry ? m_quickEntry->menuKeyEquivalent() : std::nullopt;
    for (MacShortcutSheet::Group group : MacShortcutSheet::groups())
        new MacShortcutGroupView(group, MacShortcutSheet::rows(group, quickEntry), m_columns);
    for (QWidget* view : groupViews())
        view->show();
    m_columns->updateGeometry();
    QResizeEvent event(m_columns->size(), m_columns->size());
    QCoreApplication::sendEvent(m_columns, &event);
}

} // namespace tev
