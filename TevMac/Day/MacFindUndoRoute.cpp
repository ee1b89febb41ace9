#include "TevMac/Day/MacFindUndoRoute.h"

#include <QLineEdit>

namespace tev {

MacFindUndoRoute& MacFindUndoRoute::shared()
{
    static MacFindUndoRoute* route = new MacFindUndoRoute;
    return *route;
}

void MacFindUndoRoute::track(QWidget* window, UndoManager* noteUndoManager)
{
    auto* field = window ? qobject_cast<QLineEdit*>(window->focusWidget()) : nullptr;
    if (!noteUndoManager || !field) {
        forget();
        return;
    }
    m_noteUndoManager = noteUndoManager;
    m_window = window;
    m_field = field;
    m_fieldWords = field->text();
    emit changed();
}

void MacFindUndoRoute::forget()
{
    m_noteUndoManager = nullptr;
    m_window = nullptr;
    m_field = nullptr;
    m_fieldWords.reset();
    emit changed();
}

UndoManager* MacFindUndoRoute::undoManager(const QWidget* window) const
{
    if (!window || window != m_window || !m_noteUndoManager || !m_field || !m_fieldWords)
        return nullptr;
    const auto* field = qobject_cast<const QLineEdit*>(window->focusWidget());
    if (field != m_field || field->text() != *m_fieldWords)
        return nullptr;
    return m_noteUndoManager;
}

} // namespace tev
