#include "TevMac/App/MacShortcutsWindow.h"

#include "TevMac/Kit/MacKeyEquivalents.h"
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
    for (const MacKeyEquivalent& chord : chords)
        texts.append(chord.displayText());
    return texts.join(QChar(0x2002));
}

namespace MacShortcutSheet {

namespace {

QString sheetTr(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("MacShortcutsWindow", text, comment);
}

using Named = MacKeyEquivalent::Named;
namespace Bits = MacModifierBits;

MacKeyEquivalent shortcutKey(const char* character, std::uint64_t modifiers = Bits::command)
{
    MacKeyEquivalent key;
    key.character = QString::fromUtf8(character);
    key.modifiers = modifiers;
    return key;
}

MacKeyEquivalent shortcutNamed(Named named, std::uint64_t modifiers = 0)
{
    MacKeyEquivalent key;
    key.named = named;
    key.modifiers = modifiers;
    return key;
}

QString shortcutJoined(std::initializer_list<MacKeyEquivalent> keys)
{
    return MacShortcut {{}, {}, QList<MacKeyEquivalent>(keys), std::nullopt}.keysText();
}

MacShortcut chordRow(const char* id, QString title, std::initializer_list<MacKeyEquivalent> chords)
{
    return {QString::fromLatin1(id), std::move(title), QList<MacKeyEquivalent>(chords), std::nullopt};
}

MacShortcut keysRow(const char* id, QString title, QString keys)
{
    return {QString::fromLatin1(id), std::move(title), {}, std::move(keys)};
}

constexpr std::uint64_t cmd = Bits::command, shiftCmd = Bits::shift | Bits::command, optCmd = Bits::option | Bits::command;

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
    const MacKeyEquivalent up = shortcutNamed(Named::upArrow), down = shortcutNamed(Named::downArrow);
    const auto upDown = [](std::uint64_t modifiers) {
        return shortcutJoined({shortcutNamed(Named::upArrow, modifiers), shortcutNamed(Named::downArrow, modifiers)});
    };
    const QString escape = QStringLiteral("⎋");
    switch (group) {
    case Group::places: {
        static const char* const placeIds[] = {"place.calendar", "place.habits", "place.goals", "place.notes", "place.journal"};
        QList<MacShortcut> list;
        int index = 0;
        for (MacRailItem item : MacRailItems::all())
            list.append(chordRow(placeIds[index++], MacRailItems::title(item), {MacKeyEquivalents::railItem(item)}));
        list.append(chordRow("settings", sheetTr("Settings"), {MacKeyEquivalents::settings()}));
        list.append(chordRow("search", sheetTr("Search"), {MacKeyEquivalents::search()}));
        list.append(chordRow("find", sheetTr("Find"), {shortcutKey("f")}));
        list.append(chordRow("searchNotes", sheetTr("Search notes"), {shortcutKey("f", shiftCmd)}));
        if (quickEntry)
            list.append(chordRow("quickEntry", sheetTr("Quick entry…"), {*quickEntry}));
        return list;
    }
    case Group::views: {
        MacShortcut views = chordRow("views", sheetTr("The page’s views, in order", "Keyboard Shortcuts window: ⌥⌘1, ⌥⌘2… pick the page's views (Day, Week, Month) in the order its switcher shows them"), {shortcutKey("1", optCmd)});
        views.keys = shortcutKey("1", optCmd).displayText() + QStringLiteral("…");
        return {views,
                chordRow("paging", sheetTr("Previous or next day, week or month", "Keyboard Shortcuts window: ⌘← and ⌘→ page the view in front by its own unit"),
                         {shortcutNamed(Named::leftArrow, cmd), shortcutNamed(Named::rightArrow, cmd)}),
                chordRow("today", sheetTr("Today"), {shortcutKey("t")}),
                chordRow("sidebar", sheetTr("Show or hide the sidebar", "Keyboard Shortcuts window: ⌃⌘S (View ▸ Hide Sidebar)"), {shortcutKey("s", Bits::control | cmd)}),
                chordRow("noteList", sheetTr("Show or hide the note list", "Keyboard Shortcuts window: ⌃⌘L (View ▸ Hide Note List)"), {shortcutKey("l", Bits::control | cmd)}),
                chordRow("zoom", sheetTr("Zoom in, zoom out, actual size", "Keyboard Shortcuts window: ⌘=, ⌘- and ⌘0 zoom the note in view"), {shortcutKey("="), shortcutKey("-"), shortcutKey("0")})};
    }
    case Group::wheel:
        return {keysRow("wheelDay", sheetTr("A day earlier or later", "Keyboard Shortcuts window, Wheel of days: ↑ and ↓ turn the wheel a day back or forward"), shortcutJoined({up, down})),
                keysRow("wheelMonth", sheetTr("A month earlier or later", "Keyboard Shortcuts window, Wheel of days: ⌥↑ and ⌥↓ (or Option with a scroll) turn the wheel to the first of a month"), upDown(Bits::option)),
                keysRow("wheelEnds", sheetTr("The first or last day", "Keyboard Shortcuts window, Wheel of days: ⌘↑ and ⌘↓ (or Home and End) turn the wheel to its oldest and its newest day"), upDown(cmd)),
                keysRow("wheelPlanned", sheetTr("The previous or next planned day", "Keyboard Shortcuts window, Wheel of days: ⇧↑ and ⇧↓ on the Calendar's Timeline jump to the nearest earlier or later day that holds a to-do or an event"), upDown(Bits::shift)),
                keysRow("wheelToday", sheetTr("Back to today", "Keyboard Shortcuts window, Wheel of days: Escape turns the wheel back to today"), escape)};
    case Group::items:
        return {chordRow("new", sheetTr("New on this page", "Keyboard Shortcuts window: ⌘N makes the page's own kind of item (a to-do on the Calendar, a habit on Habits, a note on Notes)"), {MacKeyEquivalents::newItem()}),
                chordRow("newFolder", QCoreApplication::translate("MacNotes", "New Folder", "Notes: make a new folder (toolbar button, and the last row of the Move to Folder tray)"), {MacKeyEquivalents::newFolder()}),
                chordRow("itemComplete", sheetTr("Complete"), {MacKeyEquivalents::complete()}),
                chordRow("move", sheetTr("Move up or down", "Keyboard Shortcuts window: ⌥⌘↑ and ⌥⌘↓ move the selected row one place"), {shortcutNamed(Named::upArrow, optCmd), shortcutNamed(Named::downArrow, optCmd)}),
                chordRow("duplicate", sheetTr("Duplicate"), {shortcutKey("d")}),
                chordRow("delete", sheetTr("Delete"), {shortcutNamed(Named::deleteKey, cmd)}),
                chordRow("noteDetails", sheetTr("Note details", "Keyboard Shortcuts window: ⌥⌘I shows the open note's details (Item ▸ Note Details…)"), {shortcutKey("i", optCmd)}),
                chordRow("print", sheetTr("Print…"), {shortcutKey("p")}),
                chordRow("undo", sheetTr("Undo or redo", "Keyboard Shortcuts window: ⌘Z and ⇧⌘Z"), {shortcutKey("z"), shortcutKey("z", shiftCmd)}),
                chordRow("lock", sheetTr("Lock Tev"), {MacKeyEquivalents::lock()})};
    case Group::lists:
        return {keysRow("walk", sheetTr("Move through a list", "Keyboard Shortcuts window: ↑ and ↓ move the selection"), shortcutJoined({up, down})),
                keysRow("ends", sheetTr("First or last row", "Keyboard Shortcuts window: ⌘↑ and ⌘↓ (or Home and End) go to a list's first and last row"), upDown(cmd)),
                keysRow("open", sheetTr("Open or edit", "Keyboard Shortcuts window: Return opens the selected row's pop-up (a to-do, an event, a habit, a goal), or the selected note"), shortcutNamed(Named::returnKey).displayText()),
                keysRow("more", sheetTr("Show more", "Keyboard Shortcuts window: ⌘Return shows more of the selection (a habit's page, a month day's whole list, a note in its own window)"), shortcutNamed(Named::returnKey, cmd).displayText()),
                keysRow("complete", sheetTr("Complete or check off", "Keyboard Shortcuts window: Space completes a to-do or a goal, or checks off a habit"), sheetTr("Space", "The Space bar's name, as key caps show it")),
                keysRow("extend", sheetTr("Add rows to the selection", "Keyboard Shortcuts window: ⇧↑ and ⇧↓ extend the selection a row"), upDown(Bits::shift)),
                keysRow("selectAll", sheetTr("Select every row", "Keyboard Shortcuts window: ⌘A (Edit ▸ Select All) while a list has the keyboard"), shortcutKey("a").displayText()),
                keysRow("typeToSelect", sheetTr("Type to select a row", "Keyboard Shortcuts window: typing a name's first letters selects the first row whose title starts with them"), QStringLiteral("A–Z")),
                keysRow("back", sheetTr("Back out a step", "Keyboard Shortcuts window: Escape closes a pop-up or a day's list, then deselects"), escape)};
    case Group::formatting:
        return {chordRow("title", sheetTr("Title"), {shortcutKey("t", shiftCmd)}),
                chordRow("heading", sheetTr("Heading"), {shortcutKey("h", shiftCmd)}),
                chordRow("body", sheetTr("Body"), {shortcutKey("b", shiftCmd)}),
                chordRow("bold", sheetTr("Bold"), {shortcutKey("b")}),
                chordRow("italic", sheetTr("Italic"), {shortcutKey("i")}),
                chordRow("underline", sheetTr("Underline"), {shortcutKey("u")}),
                chordRow("strikethrough", sheetTr("Strikethrough"), {shortcutKey("x", shiftCmd)}),
                chordRow("highlight", sheetTr("Highlight"), {MacKeyEquivalents::highlight()}),
                chordRow("bulletedList", sheetTr("Bulleted list"), {shortcutKey("7", shiftCmd)}),
                chordRow("numberedList", sheetTr("Numbered list"), {shortcutKey("9", shiftCmd)}),
                chordRow("blockQuote", sheetTr("Block quote", "Keyboard Shortcuts window: ⌘' makes the line a block quote"), {shortcutKey("'")}),
                chordRow("checklist", sheetTr("Checklist"), {shortcutKey("l", shiftCmd)}),
                chordRow("check", sheetTr("Check or uncheck an item", "Keyboard Shortcuts window: ⇧⌘U checks the checklist item at the caret (Format ▸ Mark as Checked)"), {shortcutKey("u", shiftCmd)}),
                chordRow("codeBlock", sheetTr("Code block"), {shortcutKey("m", shiftCmd)}),
                chordRow("link", sheetTr("Add a link", "Keyboard Shortcuts window: ⌘K adds or edits a link"), {shortcutKey("k")})};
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
