#include "TevMac/NotesPage/MacEditorAnchorReader.h"

#include "TevMac/NotesPage/MacEditorActionsBox.h"

namespace tev {

MacEditorAnchorReader::MacEditorAnchorReader(MacEditorActionsBox* box, QWidget* parent) : QWidget(parent), m_box(box)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

MacEditorAnchorReader::~MacEditorAnchorReader() { leave(); }

void MacEditorAnchorReader::setBox(MacEditorActionsBox* box)
{
    if (box == m_box)
        return;
    leave();
    m_box = box;
    if (m_box && isVisible())
        m_box->setAnchorView(this);
}

void MacEditorAnchorReader::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_box)
        m_box->setAnchorView(this);
}

void MacEditorAnchorReader::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    leave();
}

void MacEditorAnchorReader::leave()
{
    if (m_box && m_box->anchorView() == this)
        m_box->setAnchorView(nullptr);
}

} // namespace tev
