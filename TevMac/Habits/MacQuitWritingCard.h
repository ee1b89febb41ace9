#pragma once

#include "TevMac/Day/MacEditorSheet.h"
#include "TevMac/Habits/MacHabitsSheet.h"

#include <functional>
#include <optional>

class QShortcut;

namespace tev {

class MacEditorFoot;
class MacEditorNotesPad;

// The card in which a quit habit's reason ("Why are you quitting?") or the words of one past
// try ("What will help next time?") are written. "Save" and Ctrl+Return hand the trimmed
// words (none when nothing is left) to the caller once per presentation; it writes nothing.
class MacQuitWritingCard : public MacEditorSheet {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const std::optional<QString>&)> onSave;
        std::function<void()> onClose;
    };

    MacQuitWritingCard(const Habit& habit, const MacQuitWriting& writing,
                       const std::optional<MacKeptHabitCardWords>& kept, Callbacks callbacks, QWidget* parent = nullptr);

    QString opened() const { return m_opened; }
    QString words() const;
    bool hasChanges() const;
    void save();
    void saveIfChanged();

    MacEditorNotesPad* pad() const { return m_pad; }
    MacEditorFoot* foot() const { return m_foot; }
    QShortcut* saveShortcut() const { return m_shortcut; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    Habit m_habit;
    MacQuitWriting m_writing;
    Callbacks m_cb;
    QString m_opened;
    bool m_handedOut = false;
    bool m_focused = false;
    MacEditorNotesPad* m_pad;
    MacEditorFoot* m_foot;
    QShortcut* m_shortcut;
};

} // namespace tev
