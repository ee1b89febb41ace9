#include "Platform/Foundation/Clock.h"
#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Day/MacEditorSheet.h"
#include "TevMac/Day/MacEntryUndo.h"
#include "TevMac/Day/MacKeyboardReturns.h"
#include "TevMac/Day/MacPopupPicker.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacFootNoticeBand.h"
#include "TevMac/Kit/TevFontMemo.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace PopupKitTests {
using namespace tev;

TEST(PopupPicker, StaysOnTheScreenBesideOrAboveItsAnchor)
{
    const QRect room(0, 0, 900, 600);
    const QSize size(300, 200);
    struct Case {
        const char* name;
        QPoint wanted;
        QRect anchor;
        QPoint placed;
    };
    const Case cases[] = {
        {"fits beside", {204, 100}, {100, 100, 100, 80}, {204, 100}},
        {"beside, past the right edge: the left side", {804, 100}, {700, 100, 100, 80}, {396, 100}},
        {"beside, past the bottom: pushed up", {204, 500}, {100, 500, 100, 80}, {204, 400}},
        {"under, past the bottom: above", {100, 580}, {100, 560, 300, 20}, {100, 360}},
        {"under, fits", {100, 200}, {100, 150, 300, 50}, {100, 200}},
        {"too wide for the room: at its left", {50, 10}, {}, {0, 10}},
    };
    for (const Case& c : cases) {
        const QSize shown = QString(c.name).startsWith("too wide") ? QSize(1000, 200) : size;
        EXPECT_EQ(MacPopupPicker::fittedPosition(c.wanted, shown, c.anchor, room), c.placed) << c.name;
    }
}

QWidget* popupContent(int height)
{
    auto* w = new QWidget;
    w->setAutoFillBackground(true);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, QColor(20, 30, 90));
    w->setPalette(palette);
    w->setMinimumHeight(height);
    w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return w;
}

TEST(PopupSheet, OverflowsOnlyPastHalfAPointAndKeepsWordsOnlyWhileUnsaved)
{
    EXPECT_FALSE(MacEditorSheet::contentOverflows(100.5, 100));
    EXPECT_TRUE(MacEditorSheet::contentOverflows(100.6, 100));

    QWidget host;
    host.resize(900, 500);
    host.show();
    auto* sheet = new MacEditorSheet(580, popupContent(1200), new MacEditorFoot(std::nullopt, std::nullopt, MacEditorFoot::Act { "Save", true, {} }, true));
    MacSheetOverlay::present(&host, sheet);
    QApplication::processEvents();
    EXPECT_EQ(sheet->width(), 580);
    EXPECT_EQ(sheet->height(), 440) << "the sheet stops 60 points short of the window";
    EXPECT_TRUE(sheet->contentOverflows());
    EXPECT_TRUE(sheet->body()->fadeMask()->fades());

    // The foot of an overflowing sheet fades: the body's last rows are lighter than its top.
    const QString folder = QDir::temp().filePath(QStringLiteral("tev-popup-grabs"));
    QDir().mkpath(folder);
    const QImage image = host.grab().toImage();
    ASSERT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("popup-sheet-overflow.png"))));
    const QRect body(sheet->body()->mapTo(&host, QPoint(0, 0)), sheet->body()->size());
    const QColor top = image.pixelColor(body.center().x(), body.top() + 4);
    const QColor middle = image.pixelColor(body.center());
    const QColor foot = image.pixelColor(body.center().x(), body.bottom() - 3);
    EXPECT_EQ(top, middle) << "above its last 24 points the body is drawn whole";
    EXPECT_EQ(middle, QColor(20, 30, 90)) << "at full strength";
    EXPECT_NE(foot, middle) << "its last points fade";
    EXPECT_EQ(image.pixelColor(body.center().x(), body.bottom() - 30), middle) << "the fade is 24 points deep";

    host.resize(900, 1500);
    QApplication::processEvents();
    EXPECT_FALSE(sheet->contentOverflows());

    MacKeptEventWords words;
    words.draft.title = QStringLiteral("Typed");
    sheet->setKeptAcrossLock(MacKeptCardWords { words });
    EXPECT_FALSE(sheet->keptWords()) << "nothing unsaved: nothing to keep";
    sheet->setHoldsUnsavedWords(true);
    ASSERT_TRUE(sheet->keptWords());
    EXPECT_EQ(std::get<MacKeptEventWords>(*sheet->keptWords()).draft.title, QStringLiteral("Typed"));
}

TEST(PopupSheet, FootAnswersEscapeAndReturnOnlyAsDefault)
{
    for (bool isDefault : { true, false }) {
        int confirmed = 0;
        int cancelled = 0;
        MacEditorFoot foot(std::nullopt, MacEditorFoot::Act { "Cancel", true, [&] { ++cancelled; } },
                           MacEditorFoot::Act { "Add event", true, [&] { ++confirmed; } }, isDefault);
        QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        EXPECT_EQ(foot.handleKey(&ret), isDefault);
        foot.handleKey(&esc);
        EXPECT_EQ(confirmed, isDefault ? 1 : 0);
        EXPECT_EQ(cancelled, 1);
        // A disabled confirm takes Return but does nothing.
        foot.setActs(std::nullopt, std::nullopt, MacEditorFoot::Act { "Add event", false, [&] { ++confirmed; } }, true);
        foot.handleKey(&ret);
        foot.confirmButton()->click();
        EXPECT_EQ(confirmed, isDefault ? 1 : 0);
        EXPECT_EQ(foot.cancelButton(), nullptr);
    }
}

TEST(PopupFields, TitleJoinsPastedLinesUnlessItsOwnerTakesThem)
{
    int submitted = 0;
    MacEditorTitleField joined(QStringLiteral("What's happening?"), std::nullopt, nullptr, [&] { ++submitted; });
    joined.insertPlainText(QStringLiteral("one\ntwo"));
    EXPECT_EQ(joined.text(), QStringLiteral("one two"));
    QTest::keyClick(&joined, Qt::Key_Return);
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(joined.text(), QStringLiteral("one two")) << "Return submits, it adds no line";

    joined.resize(200, joined.height());
    joined.setText(QString(400, u'w').replace(QStringLiteral("wwwww"), QStringLiteral("word ")));
    const int fourLines = int(std::ceil(4 * (TevFontMemo::lineHeight(joined.font()) + 3)));
    EXPECT_EQ(joined.height(), fourLines) << "a long name shows four lines and scrolls";

    QList<QStringList> lines;
    MacEditorTitleField split(QStringLiteral("Name"), std::nullopt, [&](const QStringList& l) { lines << l; }, {});
    split.insertPlainText(QStringLiteral("one\ntwo"));
    EXPECT_EQ(lines, (QList<QStringList> { { "one", "two" } }));
    split.setText(QString());
    split.insertPlainText(QStringLiteral("single\n"));
    EXPECT_EQ(split.text(), QStringLiteral("single "));
    EXPECT_EQ(lines.size(), 1);
}

// On a card the name field is opaque, laying the card's paper under its text itself, so a key
// repaints it alone; what shows is the same as the card painting its paper beneath it.
TEST(PopupFields, ANotesPadKeepsTabAsAWordAndLetsCtrlTabMoveOnAndBack)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    auto* pad = new MacEditorNotesPad(QStringLiteral("Write a note"));
    auto* after = new QLineEdit;
    layout->addWidget(before);
    layout->addWidget(pad);
    layout->addWidget(after);
    window.show();
    QApplication::setActiveWindow(&window);
    pad->setFocus();
    QTest::keyClick(pad, Qt::Key_Tab);
    EXPECT_EQ(pad->toPlainText(), QStringLiteral("\t"));
    EXPECT_TRUE(pad->hasFocus());
    QTest::keyClick(pad, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(after->hasFocus());
    pad->setFocus();
    QTest::keyClick(pad, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(before->hasFocus());
    EXPECT_EQ(pad->toPlainText(), QStringLiteral("\t"));
}

TEST(PopupFields, TheNameFieldOnACardLaysTheCardsPaperItself)
{
    QWidget host;
    host.resize(900, 600);
    host.show();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* name = new MacEditorTitleField(QStringLiteral("What do you need to do?"), std::nullopt, nullptr, {});
    column->addWidget(name);
    auto* sheet = new MacEditorSheet(580, content, new MacEditorFoot(std::nullopt, std::nullopt, MacEditorFoot::Act {"Save", true, {}}, true));
    MacSheetOverlay::present(&host, sheet);
    QApplication::processEvents();
    name->setText(QStringLiteral("Water the plants"));
    EXPECT_TRUE(name->viewport()->testAttribute(Qt::WA_OpaquePaintEvent));
    const QImage own = sheet->grab().toImage();
    name->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false); // the card paints beneath it
    const QImage beneath = sheet->grab().toImage();
    EXPECT_EQ(own, beneath);

    // Off a card it stays see-through.
    MacEditorTitleField loose(QStringLiteral("Name"), std::nullopt, nullptr, {});
    loose.show();
    EXPECT_FALSE(loose.viewport()->testAttribute(Qt::WA_OpaquePaintEvent));
}

TEST(PopupEntryUndo, RewritesOnlyTheOwnersFieldAndLetsUndoThrough)
{
    QMainWindow window;
    int windowUndos = 0;
    auto* undo = new QAction(QStringLiteral("Undo"), &window);
    undo->setShortcut(QKeySequence::Undo);
    QObject::connect(undo, &QAction::triggered, [&] { ++windowUndos; });
    window.addAction(undo);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* entry = new QLineEdit;
    auto* other = new QPlainTextEdit;
    layout->addWidget(entry);
    layout->addWidget(other);
    window.setCentralWidget(central);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    entry->setFocus();
    QTest::keyClicks(entry, QStringLiteral("Buy milk"));
    other->setPlainText(QStringLiteral("Buy milk"));
    EXPECT_TRUE(entry->isUndoAvailable());

    int refreshed = 0;
    EXPECT_FALSE(MacEntryUndo::replaceEntryText(entry, QStringLiteral(" -- "), QString())) << "no entries";
    EXPECT_FALSE(MacEntryUndo::replaceEntryText(entry, QStringLiteral("Buy"), QString())) << "typed on since";
    EXPECT_TRUE(MacEntryUndo::replaceEntryText(entry, QStringLiteral("Buy milk"), QString(), [&] { ++refreshed; }));
    EXPECT_EQ(entry->text(), QString());
    EXPECT_FALSE(entry->isUndoAvailable()) << "no typing left to undo";
    EXPECT_EQ(other->toPlainText(), QStringLiteral("Buy milk")) << "another editor with the same words keeps them";
    EXPECT_EQ(refreshed, 1);

    MacEntryUndo::letUndoThrough(entry);
    QTest::keySequence(entry, QKeySequence::Undo);
    EXPECT_EQ(windowUndos, 1) << "Undo in a field with no history reaches the window";
    QTest::keyClicks(entry, QStringLiteral("x"));
    QTest::keySequence(entry, QKeySequence::Undo);
    EXPECT_EQ(windowUndos, 1) << "the field undoes its own typing first";
    EXPECT_EQ(entry->text(), QString());

    EXPECT_FALSE(MacEntryUndo::clearTextView(other, QStringLiteral("Buy milk ")));
    EXPECT_TRUE(MacEntryUndo::clearTextView(other, QStringLiteral("Buy milk")));
    EXPECT_TRUE(other->toPlainText().isEmpty());
}

TEST(PopupReturns, RuleDecidesWhereFocusSettles)
{
    using namespace MacKeyboardReturnRule;
    enum { name = 0, notes = 1 };
    EXPECT_EQ(settle(name, notes, name, false, 0.5), Settle::back(notes));
    EXPECT_EQ(settle(name, std::nullopt, name, false, 0.5), Settle::back(std::nullopt));
    EXPECT_EQ(settle(name, name, name, false, 0.5), Settle::caretAtEnd());
    EXPECT_EQ(settle(name, notes, name, true, 0.5), Settle::leave());
    EXPECT_EQ(settle(notes, name, name, false, 0.5), Settle::leave());
    EXPECT_EQ(settle(name, notes, name, false, 1.01), Settle::leave());
}

class PopupTrips : public ::testing::Test {
protected:
    void SetUp() override
    {
        card.resize(400, 200);
        auto* layout = new QVBoxLayout(&card);
        layout->addWidget(name);
        layout->addWidget(notes);
        returns = new MacKeyboardReturns(&card, 0, false, clock);
        returns->addField(0, name);
        returns->addField(1, notes);
        card.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
    }
    TestClock clock { Date::fromSecondsSince1970(1800000000) };
    QWidget card;
    QLineEdit* name = new QLineEdit(QStringLiteral("Lunch"));
    QPlainTextEdit* notes = new QPlainTextEdit;
    MacKeyboardReturns* returns = nullptr;
};

TEST_F(PopupTrips, StrayFocusGoesBackWithinOneSecondOnly)
{
    for (double after : { 0.9, 1.5 }) {
        SCOPED_TRACE(after);
        notes->setFocus();
        returns->setPopoverIsUp(true);
        returns->setPopoverIsUp(false);
        clock.advance(after);
        name->setFocus(); // the closing popover hands focus to the name field
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), after <= 1 ? static_cast<QWidget*>(notes) : static_cast<QWidget*>(name));
        EXPECT_FALSE(returns->trip() && after > 1) << "a stale trip is forgotten";
    }
}

TEST_F(PopupTrips, NameFieldKeepsFocusWithACaretAndMenuBarMenusStartNoTrip)
{
    name->setFocus();
    QMenu menu;
    menu.addAction(QStringLiteral("Weekly"));
    menu.popup(card.mapToGlobal(QPoint(10, 10)));
    QApplication::processEvents();
    ASSERT_TRUE(returns->trip());
    EXPECT_EQ(returns->trip()->before, 0);
    menu.hide();
    QApplication::processEvents();
    ASSERT_TRUE(returns->trip() && returns->trip()->ended);
    name->selectAll();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_FALSE(name->hasSelectedText());
    EXPECT_EQ(name->cursorPosition(), name->text().size());

    QMainWindow window;
    QMenu* barMenu = window.menuBar()->addMenu(QStringLiteral("Edit"));
    barMenu->addAction(QStringLiteral("Undo"));
    clock.advance(5);
    barMenu->popup(QPoint(0, 0));
    QApplication::processEvents();
    barMenu->hide();
    EXPECT_TRUE(!returns->trip() || returns->trip()->ended) << "a menu-bar menu opens no trip";
}

TEST_F(PopupTrips, ThePersonsOwnClickStays)
{
    notes->setFocus();
    returns->setPopoverIsUp(true);
    returns->setPopoverIsUp(false);
    QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_FALSE(returns->trip()) << "the person's move clears the trip";
}

} // namespace PopupKitTests
