#include "TevMac/NotesPage/MacFindState.h"

namespace tev {

namespace {
template <typename T>
bool assignFindField(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

void MacFindState::setPresented(bool value)
{
    if (assignFindField(m_isPresented, value))
        emit changed();
}

void MacFindState::setCarriedTerms(const QStringList& terms)
{
    if (assignFindField(m_carriedTerms, terms))
        emit changed();
}

void MacFindState::setPausedCarriedTerms(const std::optional<QStringList>& terms)
{
    if (assignFindField(m_pausedCarriedTerms, terms))
        emit changed();
}

void MacFindState::setCarriedFindTaken(bool value)
{
    if (assignFindField(m_carriedFindTaken, value))
        emit changed();
}

} // namespace tev
