#include "TevMac/Models/CalendarRewind.h"

#include "TevMac/Models/CapitalizingFirstLetter.h"
#include "TevMac/Models/ModelText.h"

namespace tev::CalendarRewind {

Relation relation(Date day, Date openDay, const Calendar& calendar)
{
    const Date d = calendar.startOfDay(day);
    const Date o = calendar.startOfDay(openDay);
    if (d == o)
        return Relation::today();
    if (d < o) {
        const auto distance = JournalRewind::distance(d, o, calendar);
        return distance ? Relation::backBy(*distance) : Relation::today();
    }
    const std::optional<int> dayCount = calendar.dateComponents({CalendarComponent::day}, o, d).day;
    if (!dayCount)
        return Relation::today();
    const std::int64_t n = *dayCount;
    if (n == 1)
        return Relation::aheadBy({Ahead::Kind::tomorrow, 0});
    const DateComponents parts =
        calendar.dateComponents({CalendarComponent::year, CalendarComponent::month, CalendarComponent::day}, o, d);
    const int years = parts.year.value_or(0);
    const int months = parts.month.value_or(0);
    const int days = parts.day.value_or(0);
    if (years >= 1)
        return Relation::aheadBy({Ahead::Kind::years, years});
    if (months >= 1) {
        const int m = months + (days >= 15 ? 1 : 0);
        return m > 11 ? Relation::aheadBy({Ahead::Kind::years, 1}) : Relation::aheadBy({Ahead::Kind::months, m});
    }
    if (n < 7)
        return Relation::aheadBy({Ahead::Kind::days, n});
    return Relation::aheadBy({Ahead::Kind::weeks, JournalRewind::roundedWeeks(n)});
}

QString title(const Relation& relation, const Locale& locale)
{
    switch (relation.kind) {
    case Relation::Kind::today:
        return ModelText::localized(QStringLiteral("Today"));
    case Relation::Kind::back:
        return relation.back.title(locale);
    case Relation::Kind::ahead:
        break;
    }
    const Ahead& a = relation.ahead;
    QString text;
    switch (a.kind) {
    case Ahead::Kind::tomorrow:
        text = ModelText::localized(QStringLiteral("Tomorrow"));
        break;
    case Ahead::Kind::days:
        text = ModelText::plural(QStringLiteral("In %lld days"), a.count);
        break;
    case Ahead::Kind::weeks:
        text = a.count == 1 ? ModelText::localized(QStringLiteral("In a week"))
                            : ModelText::plural(QStringLiteral("In %lld weeks"), a.count);
        break;
    case Ahead::Kind::months:
        text = a.count == 1 ? ModelText::localized(QStringLiteral("In a month"))
                            : ModelText::plural(QStringLiteral("In %lld months"), a.count);
        break;
    case Ahead::Kind::years:
        text = a.count == 1 ? ModelText::localized(QStringLiteral("In a year"))
                            : ModelText::plural(QStringLiteral("In %lld years"), a.count);
        break;
    }
    return capitalizingFirstLetter(text, locale);
}

} // namespace tev::CalendarRewind
