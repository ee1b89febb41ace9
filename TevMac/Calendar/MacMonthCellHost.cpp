#include "TevMac/Calendar/MacMonthCellHost.h"

#include "TevMac/Day/MacPlanActions.h"

namespace tev {

void MacMonthCellState::setListDay(std::optional<Date> day)
{
    if (m_listDay == day)
        return;
    m_listDay = day;
    emit listDayChanged();
}

void MacMonthCellState::setDropDay(std::optional<Date> day)
{
    if (m_dropDay == day)
        return;
    m_dropDay = day;
    emit dropDayChanged();
}

void MacMonthCellState::setCarrying(std::optional<MacPlanOccurrence> occurrence)
{
    if (m_carrying == occurrence)
        return;
    m_carrying = occurrence;
    emit carryingChanged();
}

MacMonthCellHost MacMonthCellHost::still(MacPlanActions* actions)
{
    MacMonthCellHost host;
    host.actions = actions;
    return host;
}

} // namespace tev
