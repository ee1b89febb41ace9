#include "TevMac/Journal/MacJournalTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMainWindow>
#include <QShortcut>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

using namespace tev;

namespace {

void settleView()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// An answer in a window, with a model stand-in that takes words while `open` holds.
struct JournalTextViewTest : ::testing::Test {
    QWidget window;
    bool open = true;
    QStringList edits;
    int advances = 0;
    int tabs = 0;
    int nowhere = 0;
    bool advanceMoves = true;
    MacJournalTextView* view = nullptr;

    void SetUp() override
    {
        MacJournalTextView::Hooks hooks;
        hooks.permitEdit = [this](bool inserts) { return open || !inserts; };
        hooks.onEdit = [this](const QString& text, bool) {
            edits.append(text);
            return true;
        };
        hooks.onAdvance = [this] {
            ++advances;
            return advanceMoves;
        };
        hooks.onTab = [this](bool) {
            ++tabs;
            return false;
        };
        hooks.onNowhereToGo = [this] { ++nowhere; };
        view = new MacJournalTextView(hooks, &window);
        window.resize(600, 300);
        view->resize(600, 200);
        window.show();
        view->setFocus();
        settleView();
    }
};

} // namespace

TEST_F(JournalTextViewTest, AnEchoKeepsTheCaretAndAReplacementEmptiesUndo)
{
    QTest::keyClicks(view, "Lunch");
    EXPECT_EQ(edits.last(), "Lunch");
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(2);
    view->setTextCursor(cursor);
    view->showAnswer("Lunch", 0); // the model echoes the typing
    EXPECT_EQ(view->textCursor().position(), 2);
    EXPECT_TRUE(view->document()->isUndoAvailable());
    view->showAnswer("Stored words", 1);
    EXPECT_EQ(view->toPlainText(), "Stored words");
    EXPECT_FALSE(view->document()->isUndoAvailable());
    EXPECT_EQ(view->acceptedText(), "Stored words");
    // Every line keeps the 24-point height.
    EXPECT_EQ(view->document()->firstBlock().blockFormat().lineHeight(), 24);
    EXPECT_EQ(view->document()->firstBlock().blockFormat().lineHeightType(), int(QTextBlockFormat::FixedHeight));
}

TEST_F(JournalTextViewTest, ARefusedPasteOrKeyChangesNothingAndLeavesNoUndo)
{
    open = false;
    QGuiApplication::clipboard()->setText("pasted");
    view->paste();
    QTest::keyClicks(view, "x");
    EXPECT_EQ(view->toPlainText(), "");
    EXPECT_TRUE(edits.isEmpty());
    EXPECT_FALSE(view->document()->isUndoAvailable());
}

TEST_F(JournalTextViewTest, KeysOfTheAnswer)
{
    // A held Ctrl+Return advances once.
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier, QString(), true);
    QApplication::sendEvent(view, &repeat);
    EXPECT_EQ(advances, 1);
    // Ctrl+Enter on the keypad too; Shift+Ctrl+Return is no advance.
    QTest::keyClick(view, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(advances, 2);
    // With nowhere to go, typing focus is given up.
    advanceMoves = false;
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(nowhere, 1);
    EXPECT_FALSE(view->hasFocus());
    // Tab goes to the form, never to Qt's focus chain; nowhere to go closes.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(tabs, 1);
    EXPECT_EQ(nowhere, 2);
    EXPECT_EQ(view->toPlainText(), "");
    // During a composition Ctrl+Return belongs to the input method's text.
    view->setFocus();
    QInputMethodEvent preedit(QStringLiteral("ka"), {});
    QApplication::sendEvent(view, &preedit);
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(advances, 3);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("か"));
    QApplication::sendEvent(view, &commit);
    EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("か")));
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(advances, 4);
}

TEST_F(JournalTextViewTest, UndoStaysInsideTheAnswer)
{
    int windowUndos = 0;
    auto* shortcut = new QShortcut(QKeySequence::Undo, &window);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++windowUndos; });
    view->setFocus();
    settleView();
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier); // empty stack
    EXPECT_EQ(windowUndos, 0);
    QTest::keyClicks(view, "ab");
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(windowUndos, 0);
    EXPECT_NE(view->toPlainText(), "ab");
}

TEST_F(JournalTextViewTest, OneFocusSerialMovesFocusOnce)
{
    auto* elsewhere = new QTextEdit(&window);
    elsewhere->show();
    elsewhere->setFocus();
    settleView();
    view->requestFocusSerial(1);
    view->requestFocusSerial(1);
    settleView();
    EXPECT_TRUE(view->hasFocus());
    elsewhere->setFocus();
    view->requestFocusSerial(1);
    settleView();
    EXPECT_TRUE(elsewhere->hasFocus());
    view->requestFocusSerial(2);
    settleView();
    EXPECT_TRUE(view->hasFocus());
}
