#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Day/MacPlanAccessible.h"
#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacPlainButton.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Models/JournalEntry.h"

#include <QTextLayout>

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace tev {

class MacJournalQuestionFace;
class MacRowSurface;

// A day's written answers: those whose words are more than white space, in question order
// (morning, hardest, best, differently, change, forward, grateful, the margin question, then
// any other), answers of one place by when they were made.
std::vector<JournalEntryListItem> journalWrittenEntries(std::vector<JournalEntryListItem> items);
// The question an answer answered: the margin question for "mind", a daily question (retired
// ones too) for its kind, none otherwise.
std::optional<QString> journalAnswerQuestion(const std::optional<QString>& promptKind);

// What a record hands each answer: how to ask for its deletion.
struct MacJournalEntryActions {
    std::function<void(const JournalEntryListItem&)> requestDelete;
};

// A question on a small ink strip, above an answer of a past day.
class MacJournalQuestionRowStrip : public QWidget {
    Q_OBJECT
public:
    MacJournalQuestionRowStrip(std::optional<int> number, const QString& question, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// An answer's words in the written-words look, selectable by mouse and (once clicked) by
// keyboard, the matches of a search marked behind them. Copy copies the selection.
class MacJournalEntryWords : public MacTextView {
    Q_OBJECT
public:
    explicit MacJournalEntryWords(const QString& words, QWidget* parent = nullptr);

    void setHighlight(const std::optional<QString>& query);
    // The marks drawn: one per match of the query.
    QList<QTextLayout::FormatRange> matchFormats() const;
    void setSelection(int start, int end);
    QString selectedText() const;
    bool hasSelectedText() const { return m_anchor != m_cursor; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Laid;
    std::vector<std::unique_ptr<QTextLayout>> layOutParagraphs(const QList<QTextLayout::FormatRange>& formats) const;
    int positionAt(const QPointF& point) const;

    std::optional<QString> m_query;
    int m_anchor = 0;
    int m_cursor = 0;
};

// The "More" disc beside an answer's first line: out of sight and transparent to the mouse until
// the answer is hovered, then fading in; a click opens the answer's menu. Never keyboard focus.
class MacJournalMoreDisc : public MacPlainButton {
    Q_OBJECT
public:
    explicit MacJournalMoreDisc(QWidget* parent = nullptr);
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    double opacity() const;
    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintFace(QPainter& painter) override;

private:
    bool m_shown = false;
    MacAnimatedValue* m_opacity;
};

// One written answer: its words, selectable, with "Copy Entry" and "Delete Entry…" in its menu.
class MacJournalEntryView : public QWidget, public MacPlanAccessibleHost {
    Q_OBJECT
public:
    MacJournalEntryView(const JournalEntryListItem& entry, MacJournalEntryActions actions, QWidget* parent = nullptr);
    const JournalEntryListItem& entry() const { return m_entry; }
    MacJournalEntryWords* words() const { return m_words; }
    MacJournalMoreDisc* moreDisc() const { return m_disc; }
    // "Copy Entry", a divider and "Delete Entry…", made for `parent`.
    QList<QAction*> menuItems(QObject* parent) const;

    // Assistive technology reads the entry by its words, with its menu's items as actions.
    QString planAccessibleValue() const override { return {}; }
    QStringList planActionNames() const override;
    void planDoAction(const QString& name) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeDisc();
    void openMenu(const QPoint& at);

    JournalEntryListItem m_entry;
    MacJournalMoreDisc* m_disc = nullptr;
    MacJournalEntryActions m_actions;
    MacJournalEntryWords* m_words;
};

// The record of a written day: one card per answer, the question on its strip above the words.
// The column is one focus stop: Up and Down move the card that has the keyboard (no wrapping),
// Escape leaves, Copy copies that card's words.
class MacJournalDayAnswers : public QWidget {
    Q_OBJECT
public:
    MacJournalDayAnswers(std::vector<JournalEntryListItem> entries, Date day, MacJournalEntryActions actions,
                         std::function<void()> onEscape, QWidget* parent = nullptr);

    // The card with the keyboard, clamped into the list; none for an empty list.
    static std::optional<int> keyedIndex(int count, int stored);
    std::optional<int> keyedIndex() const { return keyedIndex(int(m_entries.size()), m_keyedCard); }
    std::optional<JournalEntryListItem> keyedEntry() const;
    const std::vector<JournalEntryListItem>& entries() const { return m_entries; }
    Date day() const { return m_day; }
    QList<MacJournalEntryView*> entryViews() const { return m_views; }
    // Marks the query's matches in every answer (none: no marks).
    void setHighlight(const std::optional<QString>& query);
    // The card of the answer at `index`, in this widget's coordinates (invalid when none).
    QRect cardRect(int index) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refreshKeyed();

    std::vector<JournalEntryListItem> m_entries;
    Date m_day;
    MacJournalEntryActions m_actions;
    std::function<void()> m_onEscape;
    int m_keyedCard = 0;
    QList<MacRowSurface*> m_surfaces;
    QList<MacJournalEntryView*> m_views;
};

// "Nothing written about this day."
QWidget* makeMacJournalEmptyDay(QWidget* parent = nullptr);
// Before any day is written: what the Rewind is for and, while nothing at all is written, the
// invitation to tonight's page.
QWidget* makeMacJournalRewindFirstRun(bool invitesTonight, std::function<void()> onWrite, QWidget* parent = nullptr);

} // namespace tev
