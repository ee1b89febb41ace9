#pragma once

#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Kit/MacRowSelection.h"
#include "TevMac/Notes/NoteRowActions.h"

#include <QMetaType>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QWidget;

namespace tev {

// The sections of the app an undoable change belongs to (the kit's `MacSection`); no section
// is an absent value.
namespace MacSections {
// The section of a main-window place by its raw value ("calendar.today" …); none for
// settings and anything unknown.
std::optional<MacSection> forPlace(const QString& placeRawValue);

// What the section of a change made now is decided from; the app sets these once.
struct KeyWindowFacts {
    std::function<QWidget*()> keyWindow;           // unset: QApplication::activeWindow()
    std::function<QWidget*()> mainWindow;          // the window the main-window holder keeps
    std::function<bool(QWidget*)> isNoteWindow;    // a note open in its own window
    std::function<QString()> mainPlaceRawValue;    // the main window's place
};
void setKeyWindowFacts(KeyWindowFacts facts);
// A note's own window gives notes; otherwise the main window's place decides.
std::optional<MacSection> forKeyWindow();
} // namespace MacSections

// The notes a notes-library step touches and what running that step does to them.
struct MacUndoLibraryGate {
    std::vector<Uuid> noteIds;
    NoteRowAction action = NoteRowAction::pin;
    bool operator==(const MacUndoLibraryGate&) const = default;
};

namespace MacUndoKeys {
QString section();     // "com.brindlewharf.tev.mac.section"
QString note();        // "com.brindlewharf.tev.mac.note"
QString noteLibrary(); // "com.brindlewharf.tev.mac.note-library"
} // namespace MacUndoKeys

// The one target every section-tagged registration uses; it carries no state.
const void* macUndoTarget();

// Tags the action being registered with a section (nothing for none).
void tagSection(UndoManager& manager, std::optional<MacSection> section);

struct MacSectionUndo {
    QString actionName;
    std::optional<MacSection> section;
    std::optional<Uuid> noteId;
    std::optional<MacUndoLibraryGate> undoGate;
    std::optional<MacUndoLibraryGate> redoGate;
};

// Registers the undo of a change already made: undo runs `undo`, then registers the opposite
// step under the same name and tags, so Undo and Redo alternate; each direction carries its
// own gate.
void registerSectionUndo(UndoManager& manager, const MacSectionUndo& tags, std::function<void()> undo,
                         std::function<void()> redo);

// Registers the undo of a change already made, over a value of the caller's: the undo step runs
// `undo` on the state, then registers the redo step with what it returned, which runs `redo`
// and registers the undo step again, without end. Every step carries the action name and the
// section; the opposite step is registered whatever the transform did. The manager is held
// weakly: once it is gone nothing more is registered. Without a manager nothing is registered.
template <typename Value>
void registerReversibleUndo(UndoManager* manager, const QString& actionName, std::optional<MacSection> section,
                            Value state, std::function<Value(Value)> undo, std::function<Value(Value)> redo)
{
    if (!manager)
        return;
    QPointer<UndoManager> weak(manager);
    manager->registerUndo(macUndoTarget(), [weak, actionName, section, state, undo, redo] {
        Value next = undo(state);
        registerReversibleUndo<Value>(weak.data(), actionName, section, std::move(next), redo, undo);
    });
    manager->setActionName(actionName);
    tagSection(*manager, section);
}

// The same over a manager the caller holds for certain.
template <typename Value>
void registerReversibleUndo(UndoManager& manager, const QString& actionName, std::optional<MacSection> section,
                            Value state, std::function<Value(Value)> undo, std::function<Value(Value)> redo)
{
    registerReversibleUndo<Value>(&manager, actionName, section, std::move(state), std::move(undo), std::move(redo));
}

// The undo manager a widget (or a window) publishes for the Edit menu: the focus widget's nearest
// publishing ancestor below its window wins, then the window's own. Held weakly.
void macSetUndoManager(QWidget* widget, UndoManager* manager);
// The manager `widget` itself publishes; null when none (or it went away).
UndoManager* macUndoManagerOf(const QWidget* widget);

// The question an undo or redo step of a locked note asks before it runs.
namespace MacUndoNoteGate {

// What the next step of one side touches: one note, or notes of a library step (whose action is
// what running that step does to them).
using Asked = std::variant<Uuid, MacUndoLibraryGate>;

// The gate of the next undo (or redo) step of `manager`; none when it cannot undo or carries no
// gate. A tag of another type, or text that is no UUID, counts as none.
std::optional<Asked> asked(const UndoManager& manager, bool redo);

// What the gate needs of the notes and the lock.
struct LockFacts {
    // The live note row exists and is locked (soft-deleted rows excluded).
    std::function<bool(const Uuid&)> noteIsLocked;
    // The row exists and is locked, soft-deleted rows included.
    std::function<bool(const Uuid&)> noteIsLockedIncludingDeleted;
    QSet<Uuid> unlockedNotes;
};

// Whether running the step must ask first: a locked note not unlocked since; for a library
// step only the actions that change a locked note's content or reach (move to a folder,
// unlock, archive, move to the trash, delete permanently).
bool needsAsk(const Asked& gate, const LockFacts& facts);

// The notes a gated step is running for; note operations skip their own question for these.
// Empty except during one gated undo or redo.
QSet<Uuid>& passing();

} // namespace MacUndoNoteGate

} // namespace tev

Q_DECLARE_METATYPE(tev::MacUndoLibraryGate)
