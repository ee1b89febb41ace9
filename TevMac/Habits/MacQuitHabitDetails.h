#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Day/MacDatedNotes.h"
#include "TevMac/Day/MacPlanAccessible.h"
#include "TevMac/Habits/MacHabitsSheet.h"
#include "TevMac/Kit/MacPlainButton.h"
#include "TevMac/Models/Habit.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace tev {

class MacActionButton;
class MacGoalCardName;
class MacQuitHabitFigure;
class MacQuitTryRecord;
class MacTextView;

// The panel that stands where a quit habit's reason would be: a plus and the title on a
// rounded wash that deepens under the pointer.
class MacQuitWritePanel : public MacPlainButton {
    Q_OBJECT
public:
    MacQuitWritePanel(const QString& title, std::function<void()> action, QWidget* parent = nullptr);
    double washOpacity() const { return m_hoverWash.value(); }
    QSize sizeHint() const override;

protected:
    void paintFace(QPainter& painter) override;
    void stateChanged() override;

private:
    QString m_title;
    MacAnimatedValue m_hoverWash {this, 0.16};
};

// A quit habit's reason shown on its page: the written words, one accessible element with the
// action "Edit" (none for an archived habit), a menu of "Edit" and "Copy", a double click
// that edits.
class MacQuitReasonWords : public QWidget, public MacPlanAccessibleHost {
    Q_OBJECT
public:
    MacQuitReasonWords(const QString& words, bool archived, std::function<void()> onEdit, QWidget* parent = nullptr);
    QStringList menuItems() const;
    void runMenuItem(const QString& item);
    QString planAccessibleValue() const override { return {}; }
    QStringList planActionNames() const override;
    void planDoAction(const QString& name) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString m_words;
    bool m_archived;
    std::function<void()> m_onEdit;
};

// The page of one quit habit: its name, the figure of the days kept (or the newer-version
// notice), "Start over" with its undo, the reason, the tries and the notes to yourself. It
// writes nothing: every change leaves through its actions. The container passes `now` (a new
// one every 30 seconds) and the newest copy of the habit.
class MacQuitHabitDetails : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(MacQuitEditFocus)> edit;
        std::function<void()> startOver;
        std::function<void()> undoStartOver; // unset: nothing to take back
        std::function<void()> writeWhy;
        std::function<void(const Uuid&)> writeLesson;
    };

    // `notes`: how the notes section writes (unset: no notes section).
    MacQuitHabitDetails(const Habit& habit, Date now, Actions actions,
                        std::optional<MacDatedNotes::Dependencies> notes = std::nullopt, QWidget* parent = nullptr);

    void setHabit(const Habit& habit);
    void setNow(Date now);
    void setActions(Actions actions);
    const Habit& habit() const { return m_habit; }
    Date now() const { return m_now; }

    // What the page shows, for its container and tests.
    MacGoalCardName* nameButton() const { return m_nameButton; }
    MacTextView* nameText() const { return m_nameText; }
    MacQuitHabitFigure* figure() const { return m_figure; }
    MacTextView* newerVersionNotice() const { return m_notice; }
    MacActionButton* startOverButton() const { return m_startOver; }
    MacActionButton* undoButton() const { return m_undo; }
    MacQuitReasonWords* reason() const { return m_reason; }
    MacQuitWritePanel* writePanel() const { return m_writePanel; }
    bool showsReasonSection() const { return m_reasonSection != nullptr; }
    const std::vector<MacQuitTryRecord*>& tryRecords() const { return m_tries; }
    MacDatedNotes* notes() const { return m_notes; }

    bool isArchived() const { return m_habit.isArchived; }
    bool isUnreadable() const;

private:
    void rebuild();
    void orderTabs();
    void syncNotes();

    Habit m_habit;
    Date m_now;
    Actions m_actions;
    std::optional<MacDatedNotes::Dependencies> m_notesDeps;
    QVBoxLayout* m_layout;
    QWidget* m_body = nullptr;
    MacGoalCardName* m_nameButton = nullptr;
    MacTextView* m_nameText = nullptr;
    MacQuitHabitFigure* m_figure = nullptr;
    MacTextView* m_notice = nullptr;
    MacActionButton* m_startOver = nullptr;
    MacActionButton* m_undo = nullptr;
    QWidget* m_reasonSection = nullptr;
    MacQuitReasonWords* m_reason = nullptr;
    MacQuitWritePanel* m_writePanel = nullptr;
    std::vector<MacQuitTryRecord*> m_tries;
    QWidget* m_notesHolder = nullptr;
    MacDatedNotes* m_notes = nullptr;
};

} // namespace tev
