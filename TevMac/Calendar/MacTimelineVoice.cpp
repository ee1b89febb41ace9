#include "TevMac/Calendar/MacTimelineVoice.h"

#include "TevMac/Models/CalendarRewind.h"
#include "TevMac/Models/CapitalizingFirstLetter.h"
#include "TevMac/Models/DayHelpers.h"

#include <QCoreApplication>

namespace tev {

QString timelineDateLine(Date day, Date today, const Calendar& calendar)
{
    const bool sameYear = calendar.isDate(day, today, CalendarComponent::year);
    const QString date = localizedDateString(day, sameYear ? QStringLiteral("EEEEMMMMd") : QStringLiteral("EEEEMMMMdyyyy"));
    return capitalizingFirstLetter(date, Locale::current());
}

QString timelineSpokenDay(Date day, Date today, const Calendar& calendar)
{
    const QString phrase = CalendarRewind::title(CalendarRewind::relation(day, today, calendar));
    return QCoreApplication::translate("Timeline", "%1, %2").arg(phrase, timelineDateLine(day, today, calendar));
}

std::vector<MacRewindFigures::Figure> timelineFigures(int todosDone, int eventsDone, int thisMonth)
{
    return {
        // The count stands beside the words; they only agree with it.
        {QStringLiteral("todos"), todosDone,
         todosDone == 1 ? QCoreApplication::translate("Timeline", "to-do done")
                        : QCoreApplication::translate("Timeline", "to-dos done")},
        {QStringLiteral("events"), eventsDone,
         eventsDone == 1 ? QCoreApplication::translate("Timeline", "event done")
                         : QCoreApplication::translate("Timeline", "events done")},
        {QStringLiteral("month"), thisMonth, QCoreApplication::translate("Timeline", "This month")},
    };
}

} // namespace tev
