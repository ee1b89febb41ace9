#pragma once

#include <QColor>
#include <QList>
#include <QTextEdit>
#include <functional>
#include <optional>

class QAction;

namespace tev {

class MacEditorTextCheckingFollower;
class MacSpellingMarks;

// The plain-text surface one journal answer is typed on. It holds no answer of its own: every
// change is first permitted, then handed to the form model, and a refused change puts the last
// accepted words back with no undo left behind. The model's own replacements (a reset, a stored
// answer taken in) come through `showAnswer`; an echo of the typing touches nothing, so caret,
// selection and undo survive it. Each answer keeps its own undo stack, apart from the window's.
class MacJournalTextView : public QTextEdit {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool(bool insertsText)> permitEdit;
        std::function<bool(const QString& text, bool insertsText)> onEdit;
        std::function<void(bool focused)> onFocusChange;
        std::function<void()> onWindowWillClose;
        std::function<bool(bool forward)> onTab;  // true: focus went to another answer
        std::function<bool()> onAdvance;          // Ctrl+Return; true: focus went to another answer
        std::function<void()> onEscape;
        std::function<void()> onNowhereToGo;      // typing focus was given up
        std::function<QList<QAction*>(QObject* parent)> contextMenuItems;
    };

    static constexpr int lineHeight = 24;
    static constexpr int fontSize = 17;

    explicit MacJournalTextView(Hooks hooks, QWidget* parent = nullptr);
    ~MacJournalTextView() override;

    // What the model holds: replaces the words only when they differ; a new serial (the model
    // replaced the words itself) also empties the undo stack.
    void showAnswer(const QString& text, int replacementSerial);
    const QString& acceptedText() const { return m_acceptedText; }
    // A pending focus request addressed to this answer; each serial is carried out once, on the
    // next turn of the event loop.
    void requestFocusSerial(int serial);
    std::optional<int> handledFocusSerial() const { return m_handledFocusSerial; }
    void setInk(const QColor& ink);
    void setOnStage(bool onStage);
    bool isOnStage() const { return m_onStage; }
    // Laid-out height plus a margin, never below the card's minimum.
    int answerHeight() const;
    MacSpellingMarks* spellingMarks() const { return m_marks; }
    // Hears its window close (the sitting ends then), whether the answer shows or not.
    void watchWindow();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool permit(bool insertsText);
    void takeTextChange();
    void replaceWholeText(const QString& text);
    void applyBlockFormats();
    void applyFocus(int serial);
    void giveUpTypingFocus();

    Hooks m_hooks;
    QString m_acceptedText;
    int m_replacementSerial = 0;
    std::optional<int> m_handledFocusSerial;
    std::optional<bool> m_pendingInsertsText;
    bool m_replacing = false;
    bool m_preediting = false; // an input method's composition is open
    bool m_onStage = true;
    QColor m_ink;
    QWidget* m_watchedWindow = nullptr;
    MacSpellingMarks* m_marks = nullptr;
    MacEditorTextCheckingFollower* m_follower = nullptr;
};

} // namespace tev
