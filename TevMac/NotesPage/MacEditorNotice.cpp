#include "TevMac/NotesPage/MacEditorNotice.h"

namespace tev {

void MacEditorNotice::setText(const std::optional<QString>& text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

void MacEditorNotice::setRaised(int raised)
{
    if (raised == m_raised)
        return;
    m_raised = raised;
    emit raisedChanged();
}

void MacEditorNotice::raise(const QString& text)
{
    setText(text);
    setRaised(m_raised + 1);
}

} // namespace tev
