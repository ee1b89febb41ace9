#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Kit/MacRowSelection.h"
#include "TevMac/Models/HabitNote.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QBoxLayout;
class QPlainTextEdit;

namespace tev {

class GoalRepository;
class MacActionButton;
class MacEditorNotesPad;
class UndoManager;

// Where a section's notes live: a habit's notes or a goal's (or countdown's) dated notes.
struct MacDatedNoteStore {
    enum class Kind { habitNotes, goalUpdates };
    Kind kind = Kind::goalUpdates;
    Uuid id;
    bool operator==(const MacDatedNoteStore&) const = default;
};

// The focus the section sets on its host: the writing pad, or a note being edited. The host's
// own focus type maps these to its cases.
struct MacDatedNoteFocus {
    enum class Case { newNote, editNote };
    Case kind = Case::newNote;
    Uuid note;
    bool operator==(const MacDatedNoteFocus& o) const
    {
        return kind == o.kind && (kind != Case::editNote || note == o.note);
    }
};

// The notes-to-yourself section under a habit, goal or countdown: the heading "Notes", the
// visible notes newest first (date and words), each edited or deleted in place, and, unless
// read-only, a pad ("Write a note…") with "Save note". Every change is written through the
// writer, reloads the host's content, registers its undo ("Add Note", "Edit Note", "Delete
// Note") and runs `onEdited`. Words written and not yet added are kept as the item's draft;
// `holdsWordsChanged` tells whether the pad holds such words.
class MacDatedNotes : public QWidget {
    Q_OBJECT
public:
    // What the section writes through; each act answers the notes as stored after it, or none
    // when nothing was written.
    using Notes = std::vector<HabitNote>;
    using ListEdit = std::function<Notes(const std::optional<Notes>&)>;
    struct Writer {
        std::function<std::optional<Notes>(const QString& text)> add;
        std::function<std::optional<Notes>(const ListEdit&)> edit;
        std::function<void(const std::optional<Uuid>& noteId, const std::optional<QString>& text)> saveDraft;
    };
    struct Dependencies {
        Writer writer;
        UndoManager* undo = nullptr;
        std::function<void()> reload;
        std::function<void(const QString& event)> track;
        // The analytics event of an added note ("goal_update_added", "countdown_note_added").
        QString addedEvent;
        std::function<Date()> now;
        // The section the undo steps are tagged with.
        MacSection section = MacSection::goals;
    };

    MacDatedNotes(MacDatedNoteStore store, std::optional<std::vector<HabitNote>> notes, bool isReadOnly,
                  Dependencies deps, std::function<void()> onEdited, QWidget* parent = nullptr);

    // The writer of a goal's dated notes in `goals`.
    static Writer goalWriter(GoalRepository& goals, const Uuid& goalId);

    void setNotes(const std::optional<std::vector<HabitNote>>& notes, bool isReadOnly);
    const std::vector<HabitNote>& visibleNotes() const { return m_visible; }
    bool isReadOnly() const { return m_readOnly; }
    bool holdsWords() const;

    // Focus moves the section makes or is asked for.
    void focus(const MacDatedNoteFocus& target);
    std::function<void(const MacDatedNoteFocus&)> onFocus;

    MacEditorNotesPad* pad() const { return m_pad; }
    MacActionButton* saveButton() const { return m_save; }

    // The acts, as their buttons run them.
    void addNote();
    void beginEdit(const Uuid& noteId);
    void commitEdit();
    void deleteNote(const Uuid& noteId);

signals:
    void holdsWordsChanged(bool holds);

protected:
    // Follows the record spacing and measure a page sets for its notes.
    bool event(QEvent* event) override;

private:
    void applyEnvironment();
    void rebuild();
    void padChanged();
    void registerUndo(const QString& name, std::vector<HabitNote> before, std::vector<HabitNote> after);
    void wrote();

    MacDatedNoteStore m_store;
    std::optional<std::vector<HabitNote>> m_notes;
    std::vector<HabitNote> m_visible;
    bool m_readOnly;
    Dependencies m_deps;
    std::function<void()> m_onEdited;
    std::optional<Uuid> m_editing;
    QPlainTextEdit* m_editField = nullptr;
    QBoxLayout* m_records;
    MacEditorNotesPad* m_pad = nullptr;
    MacActionButton* m_save = nullptr;
    QWidget* m_padRow = nullptr;
    bool m_holds = false;
};

} // namespace tev
