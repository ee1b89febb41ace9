#pragma once

#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Kit/MacRowSelection.h"
#include "TevMac/Notes/NoteRowActions.h"

#include <QMetaType>
#include <QString>
#include <functional>
#include <optional>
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

} // namespace tev

Q_DECLARE_METATYPE(tev::MacUndoLibraryGate)
