#pragma once

#include "TevMac/Day/MacEditorSheet.h"
#include "TevMac/Habits/MacHabitsSheet.h"
#include "TevMac/Habits/MacQuitCardRules.h"

#include <functional>
#include <optional>

namespace tev {

class MacEditorFoot;
class MacEditorInkCard;
class MacEditorNotesPad;
class MacEditorTitleField;
class MacQuitMomentRow;
class MacQuitWhenChoice;

// The pop-up in which a quit habit is started or a stored one changed: its name, its
// optional reason and the start of its count ("Now", or "Earlier" with a day and a typed
// time). It writes nothing: a new habit leaves as a draft through `onStart`, a change as an
// edit through `onSave`.
class MacQuitHabitEditor : public MacEditorSheet {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const QuitHabitDraft&)> onStart;
        std::function<void(const QuitHabitEdit&)> onSave;
        std::function<void()> onArchive; // unset: archiving is not offered
        std::function<void()> onClose;
        std::function<void()> beep;
        std::function<Date()> now; // unset: the current clock
    };

    MacQuitHabitEditor(std::optional<Habit> habit, MacQuitEditFocus focus, std::optional<MacKeptHabitWords> kept,
                       bool returnsToCard, Callbacks callbacks, QWidget* parent = nullptr);

    const MacQuitCardRules::Editor& state() const { return m_state; }
    MacQuitCardRules::Editor::Foot footState() const;
    void commit();
    void commitTime();
    void setEarlier(bool earlier);
    void pickDay(Date day);

    MacEditorTitleField* nameField() const { return m_name; }
    MacEditorNotesPad* whyField() const { return m_why; }
    MacQuitWhenChoice* whenChoice() const { return m_when; }
    MacQuitMomentRow* momentRow() const { return m_moment; }
    MacEditorFoot* foot() const { return m_foot; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Date now() const;
    void refresh();

    MacQuitCardRules::Editor m_state;
    MacQuitEditFocus m_focus;
    Callbacks m_cb;
    bool m_focused = false;
    bool m_writing = false;
    MacEditorTitleField* m_name;
    MacEditorNotesPad* m_why;
    MacQuitWhenChoice* m_when;
    MacEditorInkCard* m_momentCard;
    MacQuitMomentRow* m_moment;
    MacEditorFoot* m_foot;
};

} // namespace tev
