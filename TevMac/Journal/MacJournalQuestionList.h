#pragma once

#include "Platform/Foundation/Uuid.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace tev {

class MacJournalFormModel;
class MacJournalQuestionRow;
class MacTextView;
class MacTipCard;

// The sentence under a page whose questions are all done.
QString macJournalClosingLine();
// The journal's motto, set under tonight's questions.
QString macJournalMottoText();

// "If you're proud of your day…": the journal's motto in quiet italic serif, wrapping.
class MacJournalMotto : public QWidget {
    Q_OBJECT
public:
    explicit MacJournalMotto(Qt::Alignment alignment = Qt::AlignLeading, QWidget* parent = nullptr);
    MacTextView* text() const { return m_text; }

private:
    MacTextView* m_text;
};

// Tonight's questions as numbered rows with a progress line under them and the motto at the
// foot, in a scroll area capped to the page's list width. The list is one focus stop: arrows
// step the selection, a digit picks a question by its number, Return opens the selection,
// Ctrl+Return completes it (or opens it when there is nothing to complete) and Escape goes
// back. It decides nothing itself: it reports, and the page acts.
class MacJournalQuestionList : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(const QString& kind)> onOpen;
        std::function<void(int step)> onStep;
        std::function<void(int number)> onNumber;
        std::function<void()> onOpenSelection;
        std::function<bool()> onComplete;
        std::function<void()> onEscape;
        std::function<void()> onDismissTip;
        // Handed to every row's menu; unset: no delete item.
        std::function<void(const Uuid&)> onDeleteAnswer;
        std::function<void(const QString&)> announce;
        // The list gained (true) or lost (false) the keyboard.
        std::function<void(bool)> onKeysChanged;
    };

    MacJournalQuestionList(MacJournalFormModel& model, Hooks hooks, QWidget* parent = nullptr);

    MacJournalFormModel* model() const { return m_model; }
    void setSelected(const std::optional<QString>& kind);
    const std::optional<QString>& selected() const { return m_selected; }
    void setIntroducesJournal(bool introduces);
    bool introducesJournal() const { return m_introduces; }
    bool hasKeys() const { return hasFocus(); }
    // Counts of the asked questions (tonight's five the form holds) and of those done with words.
    int askedCount() const;
    int doneCount() const;
    // The progress line as shown: "2 of 5 done", the closing line, or nothing.
    QString progressText() const;
    // The least height of the list's column in a view of `viewportHeight`.
    static int minimumStackHeight(int viewportHeight);
    // Rebuilds the rows from the model's fields.
    void rebuild();
    QList<MacJournalQuestionRow*> rows() const { return m_rowWidgets; }
    MacJournalQuestionRow* row(const QString& kind) const;
    MacTipCard* tipCard() const { return m_tip; }
    QScrollArea* scrollArea() const { return m_scroll; }
    MacJournalMotto* motto() const { return m_motto; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshFoot();
    void refreshRowStates();
    void scrollSelectionIn();

    QPointer<MacJournalFormModel> m_model;
    Hooks m_hooks;
    std::optional<QString> m_selected;
    bool m_introduces = false;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_stack = nullptr;
    QVBoxLayout* m_tipSlot = nullptr;
    QVBoxLayout* m_rows = nullptr;
    MacTipCard* m_tip = nullptr;
    MacTextView* m_progress = nullptr;
    MacTextView* m_closing = nullptr;
    MacJournalMotto* m_motto = nullptr;
    QList<MacJournalQuestionRow*> m_rowWidgets;
};

} // namespace tev
