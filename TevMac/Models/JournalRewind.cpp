#include "TevMac/Models/JournalRewind.h"

#include "TevMac/Models/CapitalizingFirstLetter.h"
#include "TevMac/Models/ModelText.h"

#include <cmath>

namespace tev::JournalRewind {

std::int64_t roundedWeeks(std::int64_t days) { return std::llround(double(days) / 7.0); }

std::optional<Distance> distance(Date from, Date to, const Calendar& calendar)
{
    const Date start = calendar.startOfDay(from);
    const Date end = calendar.startOfDay(to);
    const std::optional<int> dayCount = calendar.dateComponents({CalendarComponent::day}, start, end).day;
    if (!dayCount || *dayCount < 1)
        return std::nullopt;
    if (*dayCount == 1)
        return Distance::yesterday();
    const DateComponents parts = calendar.dateComponents(
        {CalendarComponent::year, CalendarComponent::month, CalendarComponent::day}, start, end);
    const int years = parts.year.value_or(0);
    const int months = parts.month.value_or(0);
    const int days = parts.day.value_or(0);
    if (years >= 1)
        return Distance::years(years);
    if (months >= 1) {
        const int m = months + (days >= 15 ? 1 : 0);
        return m > 11 ? Distance::years(1) : Distance::months(m);
    }
    if (*dayCount < 7)
        return Distance::days(*dayCount);
    return Distance::weeks(roundedWeeks(*dayCount));
}

QString Distance::title(const Locale& locale) const
{
    QString text;
    switch (kind) {
    case Kind::yesterday:
        text = ModelText::localized(QStringLiteral("Yesterday"));
        break;
    case Kind::days:
        text = ModelText::plural(QStringLiteral("%lld days ago"), count);
        break;
    case Kind::weeks:
        text = count == 1 ? ModelText::localized(QStringLiteral("A week ago"))
                          : ModelText::plural(QStringLiteral("%lld weeks ago"), count);
        break;
    case Kind::months:
        text = count == 1 ? ModelText::localized(QStringLiteral("A month ago"))
                          : ModelText::plural(QStringLiteral("%lld months ago"), count);
        break;
    case Kind::years:
        text = count == 1 ? ModelText::localized(QStringLiteral("A year ago"))
                          : ModelText::plural(QStringLiteral("%lld years ago"), count);
        break;
    }
    return capitalizingFirstLetter(text, locale);
}

std::vector<Date> pastDays(Date day, std::optional<Date> since, const Calendar& calendar)
{
    const Date start = calendar.startOfDay(day);
    const std::optional<Date> dayBefore = calendar.date(CalendarComponent::day, -1, start);
    const std::optional<Date> tenYearsBack = calendar.date(CalendarComponent::year, -10, start);
    if (!dayBefore || !tenYearsBack)
        return {};
    const Date last = calendar.startOfDay(*dayBefore);
    Date current = calendar.startOfDay(*tenYearsBack);
    if (since)
        current = std::min(current, calendar.startOfDay(*since));

    std::vector<Date> days;
    while (current <= last) {
        days.push_back(current);
        const std::optional<Date> next = calendar.date(CalendarComponent::day, 1, current);
        if (!next)
            break;
        const Date nextStart = calendar.startOfDay(*next);
        if (nextStart <= current)
            break; // a calendar that cannot move forward would loop for ever
        current = nextStart;
    }
    return days;
}

} // namespace tev::JournalRewind
