#pragma once

#include "Platform/Foundation/Calendar.h"
#include "TevMac/Day/MacEditorSheet.h"
#include "TevMac/Goals/MacGoalCard.h"
#include "TevMac/Goals/MacGoalEditorRule.h"

#include <functional>
#include <optional>

namespace tev {

class MacDayCountTile;
class MacDayPickerMonth;
class MacEditorFoot;
class MacEditorTitleField;
class MacTextView;

// The pop-up in which a goal or countdown is created, or its title and day changed: the title
// field, the day panel (heading, tile and written day, month picker) and a foot that follows
// the state (new; changed; unchanged). It writes nothing: every outcome goes to the
// presenter. It follows the item as the goals list holds it: an untouched title or day takes
// a change made elsewhere, and the editor closes when the item is removed.
class MacGoalEditor : public MacEditorSheet {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const QString& title, Date day)> onCreate;
        std::function<void(std::optional<QString> title, std::optional<Date> day)> onSave;
        std::function<void()> onToggle;
        std::function<void()> onDelete;
        std::function<void()> onClose;
    };
    struct Clock {
        std::function<Date()> now;          // unset: the current clock
        std::function<int()> boundaryHour;  // unset: the cached late-checkout hour
    };

    MacGoalEditor(GoalKind kind, const MacGoalEditorRequest& request, const std::vector<Goal>& goals,
                  Callbacks callbacks, Clock clock = {}, MacGoalViewsContext context = {}, QWidget* parent = nullptr);

    void setGoals(const std::vector<Goal>& goals);
    void openDayChanged();

    // Return in the title field.
    void submit();
    // A day picked in the month (`byMouse`: the pick came from a click).
    void pick(Date day, bool byMouse);

    bool isNew() const { return !m_goal.has_value(); }
    QString title() const;
    Date day() const { return m_day; }
    Date today() const { return m_today; }
    Date visibleMonth() const;
    const std::optional<Goal>& liveGoal() const { return m_live; }
    bool titleChanged() const;
    bool dayChanged() const;
    MacGoalEditorRule::Foot footState() const;
    MacGoalEditorRule::SelectableDays selectableDays() const;
    MacDayCountTileRule::Face tileFace() const;
    MacKeptGoalWords keptGoalWords() const;

    MacEditorTitleField* titleField() const { return m_title; }
    MacDayPickerMonth* picker() const { return m_picker; }
    MacEditorFoot* foot() const { return m_foot; }
    MacDayCountTile* tile() const { return m_tile; }
    MacTextView* heading() const { return m_heading; }
    MacTextView* dateLine() const { return m_dateLine; }

    static QString undoName(GoalKind kind) { return MacGoalEditorRule::undoName(kind); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;


signals:
    // The words the editor would hand the lock changed.
    void keptWordsChanged();

private:
    std::optional<MacGoalEditorRule::Stored> stored() const;
    Date computeOpenDay() const;
    void setDay(Date day);
    void refresh();

    GoalKind m_kind;
    std::optional<Goal> m_goal;
    std::optional<Goal> m_live;
    bool m_listed = false;
    Callbacks m_cb;
    Clock m_clock;
    Date m_day;
    Date m_today;
    bool m_mousePick = false;
    bool m_settingTitle = false;
    MacEditorTitleField* m_title;
    MacTextView* m_heading;
    MacDayCountTile* m_tile;
    MacTextView* m_dateLine;
    MacDayPickerMonth* m_picker;
    MacEditorFoot* m_foot;
};

} // namespace tev
