#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Day/MacDatedNotes.h"
#include "TevMac/Day/MacEditorSheet.h"
#include "TevMac/Goals/MacGoalEditorRule.h"
#include "TevMac/Goals/MacGoalWords.h"
#include "TevMac/Models/Goal.h"

#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace tev {

class MacEditorFoot;
class MacGoalCardName;
class MacInkGroup;
class MacOpenDayClock;
class SleepClock;

// What the goal views read around them: the open day, and how an item's dated notes are
// written (none: the notes section writes nothing).
struct MacGoalViewsContext {
    std::function<Date()> openDay;
    std::function<MacDatedNotes::Dependencies(const Goal&)> notes;
    // The open day is watched with this clock (none: the shared one, when there is one).
    MacOpenDayClock* openDayClock = nullptr;
    SleepClock* sleepClock = nullptr;
};

// The big day figure of a goal's detail and the date line under it: the count with its unit,
// or the word Today, Past or Done, on one baseline set by a hidden serif "0". Spoken as the
// item's tile words.
class MacGoalPageFigure : public QWidget {
    Q_OBJECT
public:
    explicit MacGoalPageFigure(QWidget* parent = nullptr);
    void setItem(const Goal& item, Date today);

    const GoalFigure& figure() const { return m_figure; }
    QString dateLine() const { return m_dateLine; }
    // The drawn words: the count ("12") and the unit, or the word alone.
    std::pair<QString, QString> words() const;
    // The figure's baseline from the top.
    double baseline() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double blockHeight() const;
    GoalFigure m_figure;
    QString m_dateLine;
};

// The detail column shared by the goal card and the goal's page: the name (a click opens the
// editor), the figure on an ink plate with its date line, and the notes-to-yourself section
// (none for a completed item without notes).
class MacGoalDetail : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onEdit;
        std::function<void()> onNotesEdited;
        std::function<void(const MacGoalFocus&)> onFocus;
    };
    MacGoalDetail(const Goal& item, Date today, const MacGoalViewsContext& context, Callbacks callbacks,
                  QWidget* parent = nullptr);
    void setItem(const Goal& item, Date today);
    void setCallbacks(Callbacks callbacks) { m_cb = std::move(callbacks); }

    MacGoalCardName* name() const { return m_name; }
    MacGoalPageFigure* figure() const { return m_figure; }
    MacInkGroup* plate() const { return m_plate; }
    MacDatedNotes* notes() const { return m_notes; }
    void focus(const MacGoalFocus& target);

    // Whether an item shows the notes section.
    static bool showsNotes(const Goal& item);

signals:
    void holdsWordsChanged(bool holds);

private:
    void placeNotes();
    Goal m_item;
    Date m_today;
    MacGoalViewsContext m_context;
    Callbacks m_cb;
    QVBoxLayout* m_column;
    MacGoalCardName* m_name;
    MacGoalPageFigure* m_figure;
    MacInkGroup* m_plate;
    MacDatedNotes* m_notes = nullptr;
};

// The pop-up card of one goal or countdown: its detail above Edit, Close and the completion
// act. It writes nothing: its acts go to the presenter. It shows the item as the goals list
// holds it now, re-counts when the open day turns and closes when the item leaves the list.
struct MacGoalCardRequest {
    Uuid id;
    Goal goal;
    bool writesNote = false;
};

class MacGoalCard : public MacEditorSheet {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onEdit;
        std::function<void()> onToggle;
        std::function<void()> onNotesEdited;
        std::function<void()> onClose;
    };
    MacGoalCard(const Goal& goal, bool writesNote, const std::vector<Goal>& goals, MacGoalViewsContext context,
                Callbacks callbacks, QWidget* parent = nullptr);

    // The goals list changed: the card follows its item, and closes when it left the list.
    void setGoals(const std::vector<Goal>& goals);
    // The open day may have turned.
    void openDayChanged();

    const Goal& liveGoal() const { return m_live; }
    bool isListed() const { return m_listed; }
    Date today() const { return m_today; }
    MacGoalDetail* detail() const { return m_detail; }
    MacEditorFoot* foot() const { return m_foot; }
    std::optional<MacGoalFocus> focusTarget() const { return m_focus; }

private:
    void refresh();
    Goal m_goal;
    Goal m_live;
    bool m_listed = false;
    Date m_today;
    MacGoalViewsContext m_context;
    Callbacks m_cb;
    MacGoalDetail* m_detail;
    MacEditorFoot* m_foot;
    std::optional<MacGoalFocus> m_focus;
};

} // namespace tev
