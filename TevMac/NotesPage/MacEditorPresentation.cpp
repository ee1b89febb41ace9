#include "TevMac/NotesPage/MacEditorPresentation.h"

namespace tev {

void MacEditorPresentation::setShowsVersionHistory(bool value)
{
    if (value == m_showsVersionHistory)
        return;
    m_showsVersionHistory = value;
    emit showsVersionHistoryChanged();
}

void MacEditorPresentation::setShowsNoteDetails(bool value)
{
    if (value == m_showsNoteDetails)
        return;
    m_showsNoteDetails = value;
    emit showsNoteDetailsChanged();
}

} // namespace tev
