#pragma once

#include <QString>
#include <Qt>
#include <optional>

namespace tev {

// The note editor's extra chords: Ctrl+Shift+. zooms in, Ctrl+Shift+, out, Ctrl+Shift+0
// resets the zoom and Ctrl+Shift+J makes the line a heading.
enum class MacNotesChordAlias { zoomIn, zoomOut, zoomReset, heading };

// The alias of a key press, or nothing. `characters` is the key's text with no modifier
// applied (Shift+. is ".", not ">"); the modifiers must be exactly Ctrl and Shift (the
// keypad flag is ignored).
std::optional<MacNotesChordAlias> macNotesChordAlias(const QString& characters, Qt::KeyboardModifiers modifiers);

} // namespace tev
