#include "TevMac/Commands/MacUndoMenuModel.h"

namespace tev {

void MacUndoMenuModel::refreshNow()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    const State next = source ? source() : State {};
    const bool differs = !(next == m_state);
    m_state = next;
    if (differs)
        emit changed();
    m_refreshing = false;
}

} // namespace tev
