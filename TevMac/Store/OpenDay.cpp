#include "TevMac/Store/OpenDay.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Locale.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Store/LateCheckoutHour.h"

namespace tev {

Date currentOpenDay()
{
    const Date now = Clock::current().now();
    const Calendar calendar = Calendar::current();
    const int boundary = cachedLateCheckoutHour();
    const Date today = calendar.startOfDay(now);
    if (calendar.component(CalendarComponent::hour, now) < boundary)
        return calendar.date(CalendarComponent::day, -1, today).value_or(today);
    return today;
}

QString openDayBoundaryText()
{
    const int hour = cachedLateCheckoutHour();
    if (hour > 0)
        return hourLabel(hour, Locale::current());
    return ModelText::localized(QStringLiteral("midnight"));
}

} // namespace tev
