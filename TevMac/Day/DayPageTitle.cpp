#include "TevMac/Day/DayPageTitle.h"

#include "TevMac/Models/CapitalizingFirstLetter.h"
#include "TevMac/Models/DayHelpers.h"

#include <QCoreApplication>

namespace tev {

namespace {

QString dayTitleText(const char* source, const char* comment)
{
    return QCoreApplication::translate("DayPageTitle", source, comment);
}

// The title before capitalising, without the birthday.
QString dayTitleWords(Date day, Date openDay, const Calendar& calendar)
{
    if (calendar.isDate(day, openDay))
        return dayTitleText("Today", "Day page title: the open day");
    const Date openStart = calendar.startOfDay(openDay);
    const auto yesterday = calendar.date(CalendarComponent::day, -1, openStart);
    if (yesterday && calendar.isDate(day, *yesterday))
        return dayTitleText("Yesterday", "Day page title: the day before the open day");
    const auto tomorrow = calendar.date(CalendarComponent::day, 1, openStart);
    if (tomorrow && calendar.isDate(day, *tomorrow))
        return dayTitleText("Tomorrow", "Day page title: the day after the open day");
    Calendar week = calendar;
    week.setFirstWeekday(firstWeekday() == 2 ? 2 : 1);
    if (week.isDate(day, openDay, CalendarComponent::weekOfYear))
        return localizedDateString(day, QStringLiteral("EEEE"));
    if (calendar.isDate(day, openDay, CalendarComponent::year))
        return localizedDateString(day, QStringLiteral("MMMMd"));
    return localizedDateString(day, QStringLiteral("yMMMMd"));
}

} // namespace

QString dayPageTitle(Date day, Date openDay, std::optional<Date> birthday, const Calendar& calendar)
{
    if (birthday && calendar.isDate(day, openDay)) {
        Calendar gregorian;
        gregorian.setTimeZone(calendar.timeZone());
        if (gregorian.component(CalendarComponent::month, *birthday) == gregorian.component(CalendarComponent::month, day)
            && gregorian.component(CalendarComponent::day, *birthday) == gregorian.component(CalendarComponent::day, day))
            return dayTitleText("Happy birthday!", "Day page title on the person's birthday");
    }
    return capitalizingFirstLetter(dayTitleWords(day, openDay, calendar), Locale::current());
}

DayTitleForm dayPageTitleForm(Date day, Date openDay, const Calendar& calendar)
{
    const QString title = dayTitleWords(day, openDay, calendar);
    if (title == localizedDateString(day, QStringLiteral("EEEE")))
        return DayTitleForm::weekday;
    if (title == localizedDateString(day, QStringLiteral("MMMMd")) || title == localizedDateString(day, QStringLiteral("yMMMMd")))
        return DayTitleForm::date;
    return DayTitleForm::relative;
}

QString dayPageDateLine(Date day, Date openDay, DayTitleForm form, const Calendar& calendar)
{
    const bool sameYear = calendar.isDate(day, openDay, CalendarComponent::year);
    QString formatTemplate;
    switch (form) {
    case DayTitleForm::relative: formatTemplate = sameYear ? "EEEEMMMMd" : "EEEEMMMMdyyyy"; break;
    case DayTitleForm::weekday: formatTemplate = sameYear ? "MMMMd" : "MMMMdyyyy"; break;
    case DayTitleForm::date: formatTemplate = "EEEE"; break;
    }
    return capitalizingFirstLetter(localizedDateString(day, formatTemplate), Locale::current());
}

} // namespace tev
