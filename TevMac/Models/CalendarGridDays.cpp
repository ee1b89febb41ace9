#include "TevMac/Models/CalendarGridDays.h"

namespace tev {

Date monthStart(Date date, const Calendar& calendar)
{
    const DateComponents parts = calendar.dateComponents({CalendarComponent::year, CalendarComponent::month}, date);
    DateComponents only;
    only.year = parts.year;
    only.month = parts.month;
    return calendar.date(only).value_or(date);
}

} // namespace tev
