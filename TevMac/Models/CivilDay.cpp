#include "TevMac/Models/CivilDay.h"

namespace tev {

QDate civilDay(Date date, const Calendar& calendar)
{
    return QDate(calendar.component(CalendarComponent::year, date), calendar.component(CalendarComponent::month, date),
                 calendar.component(CalendarComponent::day, date));
}

std::optional<Date> dateOfCivilDay(QDate day, const Calendar& calendar)
{
    if (!day.isValid())
        return std::nullopt;
    return calendar.date(day.year(), day.month(), day.day());
}

} // namespace tev
