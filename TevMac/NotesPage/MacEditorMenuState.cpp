#include "TevMac/NotesPage/MacEditorMenuState.h"

namespace tev {

void MacEditorMenuState::setCaret(const MacEditorCaretState& caret)
{
    if (caret == m_caret)
        return;
    m_caret = caret;
    emit caretChanged();
}

} // namespace tev
