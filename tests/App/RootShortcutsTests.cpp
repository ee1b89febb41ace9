// The keyboard shortcuts window: the column layout, the rows and their key texts, the Quick
// Entry row only while its chord works, and Escape closing the window.

#include "TevMac/App/MacNavigation.h"
#include "TevMac/App/MacQuickEntryChord.h"
#include "TevMac/App/MacShortcutsWindow.h"
#include "TevMac/Commands/MacMenuBar.h"
#include "tests/App/RootTestSupport.h"

#include <QDir>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace RootShortcutsTests {
using namespace tev;

TEST(ShortcutColumns, OneOrTwoColumnsByWidth)
{
    const auto heights = [](int i, double) { return 100.0 + i; };
    struct Case {
        std::optional<double> width;
        double columnWidth;
        int columns;
    } const cases[] = {{679, 420, 1}, {680, 320, 2}, {1000, 420, 2}, {300, 300, 1}, {std::nullopt, 420, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width.value_or(-1));
        const MacShortcutColumns::Layout layout = MacShortcutColumns::frames(c.width, 6, 4, heights);
        ASSERT_EQ(layout.frames.size(), 6);
        EXPECT_DOUBLE_EQ(layout.frames[0].width(), c.columnWidth);
        EXPECT_DOUBLE_EQ(layout.size.width(), c.columnWidth * c.columns + 40 * (c.columns - 1));
        if (c.columns == 1) {
            EXPECT_DOUBLE_EQ(layout.frames[5].x(), 0);
            EXPECT_DOUBLE_EQ(layout.size.height(), 100 + 101 + 102 + 103 + 104 + 105 + 5 * 24);
        } else {
            // Lists and formatting open the second column at the top.
            EXPECT_DOUBLE_EQ(layout.frames[4].x(), c.columnWidth + 40);
            EXPECT_DOUBLE_EQ(layout.frames[4].y(), 0);
            EXPECT_DOUBLE_EQ(layout.frames[5].y(), 104 + 24);
            EXPECT_DOUBLE_EQ(layout.frames[3].y(), 100 + 101 + 102 + 3 * 24);
            EXPECT_DOUBLE_EQ(layout.size.height(), 100 + 101 + 102 + 103 + 3 * 24);
        }
    }
    EXPECT_EQ(MacShortcutColumns::frames(500, 0, 4, heights).size, QSizeF(420, 0));
    // With fewer groups than the split, the second column stays empty and adds no height.
    EXPECT_DOUBLE_EQ(MacShortcutColumns::frames(900, 2, 4, heights).size.height(), 100 + 101 + 24);
}

TEST(ShortcutSheet, RowsAndTheirKeys)
{
    using Group = MacShortcutSheet::Group;
    const auto find = [](Group group, const QString& id, const std::optional<MacKeyEquivalent>& quick = std::nullopt) {
        for (const MacShortcut& row : MacShortcutSheet::rows(group, quick))
            if (row.id == id)
                return std::optional<MacShortcut>(row);
        return std::optional<MacShortcut>();
    };
    const QList<MacShortcut> places = MacShortcutSheet::rows(Group::places, std::nullopt);
    ASSERT_EQ(places.size(), 9);
    EXPECT_EQ(places[0].id, QStringLiteral("place.calendar"));
    EXPECT_EQ(places[0].title, QStringLiteral("Calendar"));
    EXPECT_EQ(places[4].keysText(), QStringLiteral("Ctrl+5"));
    EXPECT_FALSE(find(Group::places, QStringLiteral("quickEntry")));

    MacKeyEquivalent quick;
    quick.named = MacKeyEquivalent::Named::space;
    quick.modifiers = MacModifierBits::command | MacModifierBits::option;
    const std::optional<MacShortcut> quickRow = find(Group::places, QStringLiteral("quickEntry"), quick);
    ASSERT_TRUE(quickRow);
    EXPECT_EQ(quickRow->keysText(), QStringLiteral("Ctrl+Alt+Space"));
    EXPECT_EQ(MacShortcutSheet::rows(Group::places, quick).last().id, QStringLiteral("quickEntry"));

    struct KeysCase {
        Group group;
        const char* id;
        QString keys;
    } const cases[] = {
        {Group::views, "views", QStringLiteral("Ctrl+Alt+1…")},
        {Group::views, "paging", QStringLiteral("Ctrl+Left\u2002Ctrl+Right")},
        {Group::views, "today", QStringLiteral("Ctrl+T")},
        {Group::views, "sidebar", QStringLiteral("Meta+Ctrl+S")},
        {Group::views, "zoom", QStringLiteral("Ctrl+=\u2002Ctrl+-\u2002Ctrl+0")},
        {Group::wheel, "wheelMonth", QStringLiteral("Alt+Up\u2002Alt+Down")},
        {Group::wheel, "wheelToday", QStringLiteral("Esc")},
        {Group::items, "move", QStringLiteral("Ctrl+Alt+Up\u2002Ctrl+Alt+Down")},
        {Group::items, "delete", QStringLiteral("Ctrl+Backspace")},
        {Group::items, "undo", QStringLiteral("Ctrl+Z\u2002Ctrl+Shift+Z")},
        {Group::lists, "typeToSelect", QStringLiteral("A–Z")},
        {Group::lists, "complete", QStringLiteral("Space")},
        {Group::formatting, "blockQuote", QStringLiteral("Ctrl+'")},
        {Group::formatting, "bulletedList", QStringLiteral("Ctrl+Shift+7")},
        {Group::formatting, "link", QStringLiteral("Ctrl+K")},
    };
    for (const KeysCase& c : cases) {
        SCOPED_TRACE(c.id);
        const std::optional<MacShortcut> row = find(c.group, QString::fromLatin1(c.id));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->keysText(), c.keys);
    }
    EXPECT_EQ(MacShortcutSheet::rows(Group::formatting, std::nullopt).size(), 15);

    // No row prints a key of another desktop.
    for (Group group : MacShortcutSheet::groups())
        for (const MacShortcut& row : MacShortcutSheet::rows(group, quick))
            for (const QChar glyph : QStringLiteral("⌘⌥⇧⌃⎋⌫←→↑↓"))
                EXPECT_FALSE(row.keysText().contains(glyph)) << row.id.toStdString();
}

struct ShortcutsFixture : roottest::RootAppFixture {};

TEST_F(ShortcutsFixture, TheWindowFollowsItsWidthAndEscapeClosesIt)
{
    QPointer<MacShortcutsWindow> window = &app->shortcutsWindow();
    EXPECT_EQ(window->size(), QSize(760, 660));
    EXPECT_EQ(window->minimumSize(), QSize(420, 360));
    window->show();
    QApplication::processEvents();
    const QList<QWidget*> groups = window->groupViews();
    ASSERT_EQ(groups.size(), 6);
    EXPECT_EQ(groups[4]->y(), 0); // two columns at 760
    EXPECT_GT(groups[4]->x(), groups[0]->x());
    const QString dir = QDir::temp().filePath(QStringLiteral("tev-root-grabs"));
    QDir().mkpath(dir);
    window->grab().save(QDir(dir).filePath(QStringLiteral("shortcuts-760.png")));

    window->resize(500, 660);
    QApplication::processEvents();
    EXPECT_EQ(window->groupViews()[4]->x(), 0);
    EXPECT_GT(window->groupViews()[4]->y(), window->groupViews()[3]->y());
    window->grab().save(QDir(dir).filePath(QStringLiteral("shortcuts-500.png")));

    // The Quick Entry row follows the chord store.
    MacQuickEntryChord& chord = app->services().navigation().quickEntryChord();
    const bool hadRow = window->findChild<QWidget*>(QStringLiteral("quickEntry")) != nullptr;
    EXPECT_EQ(hadRow, chord.menuKeyEquivalent().has_value());

    QTest::keyClick(window.data(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(window.isNull() || !window->isVisible());

    // Ctrl+/ in the main window opens it again, a fresh one.
    QWidget& main = app->mainWindow();
    main.show();
    QApplication::setActiveWindow(&main);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::keyClick(&main, Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_TRUE(app->shortcutsWindow().isVisible());
}

// The window never advertises a key nothing binds: a row of commands prints exactly the keys
// their actions in the main window's menu bar carry.
TEST_F(ShortcutsFixture, EveryCommandRowPrintsItsActionsKeys)
{
    app->mainWindow();
    MacMenuBar* bar = app->mainMenuBar();
    ASSERT_TRUE(bar);
    bar->refresh();
    int checked = 0;
    for (MacShortcutSheet::Group group : MacShortcutSheet::groups()) {
        for (const MacShortcut& row : MacShortcutSheet::rows(group, std::nullopt)) {
            if (row.keys)
                continue; // list keys and the rows that name a key that moves
            QStringList bound;
            for (const QString& id : row.commands) {
                QAction* action = bar->action(id);
                ASSERT_TRUE(action) << id.toStdString();
                bound << action->shortcut().toString(QKeySequence::NativeText);
            }
            EXPECT_EQ(row.keysText(), bound.join(QChar(0x2002))) << row.id.toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 30);
}

} // namespace RootShortcutsTests
