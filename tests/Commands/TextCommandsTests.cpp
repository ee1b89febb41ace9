// The Edit menu's text family on the focused field: the spelling switches of a view that marks
// words, Check Document Now walking the misspelt words after the caret, and speech, which stays
// off without an engine.

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Spelling/SpellChecker.h"
#include "TevMac/Commands/MacCommands.h"
#include "TevMac/Kit/MacEditorTextChecking.h"
#include "TevMac/Kit/MacSpellingMarks.h"
#include "TevMac/Kit/MacSystemBeep.h"

#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace textCommandsTest {
using namespace tev;

struct TextCommandsFixture : ::testing::Test {
    QWidget window;
    QTextEdit* view = new QTextEdit(&window);
    QLineEdit* field = new QLineEdit(&window);
    std::shared_ptr<FakeSpellChecker> checker; // outlives the view's marks
    MacSpellingMarks* marks = nullptr;
    std::unique_ptr<MacCommands> commands;
    int beeps = 0;
    bool engine = false;
    QStringList spoken;

    TextCommandsFixture()
    {
        checker = std::make_shared<FakeSpellChecker>(QSet<QString> {QStringLiteral("teh"), QStringLiteral("wrold")});
        setSharedSpellChecker(checker);
        marks = new MacSpellingMarks(view);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        layout->addWidget(field);
        setMacSystemBeeper([this] { ++beeps; });
        MacCommands::Dependencies deps;
        deps.activeWindow = [this] { return &window; };
        deps.speechAvailable = [this] { return engine; };
        deps.startSpeaking = [this](const QString& text) { spoken << text; };
        deps.stopSpeaking = [this] { spoken << QStringLiteral("(stop)"); };
        commands = std::make_unique<MacCommands>(deps);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    ~TextCommandsFixture() override
    {
        setMacSystemBeeper({});
        setSharedSpellChecker(nullptr);
        appDefaults().removeObject(QString::fromLatin1(editorSpellCheckingKey));
        appDefaults().removeObject(QString::fromLatin1(editorGrammarCheckingKey));
    }
    MacCommandValue value(const char* id) const { return commands->evaluate().value(QLatin1String(id)); }
    void placeCaret(int position)
    {
        QTextCursor cursor = view->textCursor();
        cursor.setPosition(position);
        view->setTextCursor(cursor);
    }
    QString selectedInView() const { return view->textCursor().selectedText(); }
};

TEST_F(TextCommandsFixture, CheckDocumentNowSelectsTheNextMisspeltWordAfterTheCaretThenWraps)
{
    view->setPlainText(QStringLiteral("teh cat\nhello wrold and teh end"));
    view->setFocus();
    placeCaret(2); // inside the first "teh": the next one starts after the caret
    EXPECT_TRUE(value("edit.spelling.check").enabled);

    const struct {
        int start;
        const char* word;
    } walk[] = {{14, "wrold"}, {24, "teh"}, {0, "teh"}, {14, "wrold"}};
    for (const auto& step : walk) {
        commands->perform(QStringLiteral("edit.spelling.check"));
        EXPECT_EQ(view->textCursor().selectionStart(), step.start) << step.word;
        EXPECT_EQ(selectedInView(), QString::fromLatin1(step.word));
    }
    EXPECT_EQ(beeps, 0);

    // A line field too; a clean text, or no dictionary at all, beeps and moves nothing.
    field->setText(QStringLiteral("say teh word"));
    field->setFocus();
    field->setCursorPosition(0);
    commands->perform(QStringLiteral("edit.spelling.check"));
    EXPECT_EQ(field->selectedText(), QStringLiteral("teh"));
    field->setText(QStringLiteral("all good"));
    field->setCursorPosition(3);
    commands->perform(QStringLiteral("edit.spelling.check"));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(field->cursorPosition(), 3);
    setSharedSpellChecker(nullptr);
    field->setText(QStringLiteral("say teh word"));
    commands->perform(QStringLiteral("edit.spelling.check"));
    EXPECT_EQ(beeps, 2);
}

TEST_F(TextCommandsFixture, TheSwitchesReadAndTurnTheFocusedViewsCheckingAndAreRemembered)
{
    field->setFocus();
    EXPECT_FALSE(value("edit.spelling.whileTyping").enabled) << "a plain field marks no words";
    EXPECT_FALSE(value("edit.spelling.grammar").enabled);

    view->setFocus();
    marks->setSpellingEnabled(true);
    marks->setGrammarEnabled(false);
    EXPECT_TRUE(value("edit.spelling.whileTyping").enabled);
    EXPECT_TRUE(value("edit.spelling.whileTyping").checked);
    EXPECT_FALSE(value("edit.spelling.grammar").checked);

    commands->perform(QStringLiteral("edit.spelling.whileTyping"));
    commands->perform(QStringLiteral("edit.spelling.grammar"));
    EXPECT_FALSE(marks->checking().spelling);
    EXPECT_TRUE(marks->checking().grammar);
    EXPECT_FALSE(value("edit.spelling.whileTyping").checked);
    EXPECT_TRUE(value("edit.spelling.grammar").checked);
    const MacEditorTextChecking stored = loadEditorTextChecking(appDefaults());
    EXPECT_FALSE(stored.spelling);
    EXPECT_TRUE(stored.grammar);
}

TEST_F(TextCommandsFixture, SpeechIsOffWithoutAnEngineAndReadsTheSelectionElseTheWholeText)
{
    view->setPlainText(QStringLiteral("first line\nsecond line"));
    view->setFocus();
    for (const char* id : {"edit.speech.start", "edit.speech.stop"})
        EXPECT_FALSE(value(id).enabled) << id;
    commands->perform(QStringLiteral("edit.speech.start"));
    EXPECT_TRUE(spoken.isEmpty());

    engine = true;
    for (const char* id : {"edit.speech.start", "edit.speech.stop"})
        EXPECT_TRUE(value(id).enabled) << id;
    commands->perform(QStringLiteral("edit.speech.start"));
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(6);
    cursor.setPosition(17, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    commands->perform(QStringLiteral("edit.speech.start"));
    commands->perform(QStringLiteral("edit.speech.stop"));
    EXPECT_EQ(spoken, (QStringList {QStringLiteral("first line\nsecond line"), QStringLiteral("line\nsecond"),
                                    QStringLiteral("(stop)")}));
}

} // namespace textCommandsTest
