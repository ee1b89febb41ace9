#pragma once

#include "TevMac/Day/MacEditorCaretState.h"

#include <QObject>

namespace tev {

// The caret facts of a note editor, reassigned after every selection and content change;
// an equal caret is stored without telling anyone, so unchanged carets redraw nothing.
class MacEditorMenuState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const MacEditorCaretState& caret() const { return m_caret; }
    void setCaret(const MacEditorCaretState& caret);

signals:
    void caretChanged();

private:
    MacEditorCaretState m_caret;
};

} // namespace tev
