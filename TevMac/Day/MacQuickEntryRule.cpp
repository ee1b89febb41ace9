#include "TevMac/Day/MacQuickEntryRule.h"

#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/ModelText.h"

#include <array>

namespace tev {

namespace MacQuickEntryRule {

Reading read(const QString& text, Date openDay, const Calendar& calendar, const Locale& locale, int firstWeekday,
             const MacQuickEntryDayReader& readDay)
{
    // QString::trimmed() takes every line break too (U+2028, U+2029, U+0085 count as space).
    const QString trimmed = text.trimmed();
    struct Candidate {
        QString title;
        QString phrase;
    };
    std::optional<Candidate> kept;
    for (const QString& separator : std::array{QStringLiteral(","), QStringLiteral("  ")}) {
        const qsizetype at = trimmed.lastIndexOf(separator);
        if (at < 0)
            continue;
        Candidate candidate{trimmed.left(at).trimmed(), trimmed.mid(at + separator.size()).trimmed()};
        if (!kept || candidate.phrase.size() < kept->phrase.size())
            kept = std::move(candidate);
    }
    if (!kept || kept->title.isEmpty() || kept->phrase.isEmpty() || !readDay)
        return {trimmed, std::nullopt};
    if (const auto day = readDay(kept->phrase, openDay, calendar, locale, firstWeekday))
        return {kept->title, day};
    return {trimmed, std::nullopt};
}

} // namespace MacQuickEntryRule

QString quickEntryDayWord(Date day, Date today, const Calendar& calendar, int firstWeekday)
{
    const Date reference = calendar.startOfDay(today);
    if (calendar.isDate(day, reference))
        return ModelText::localized(QStringLiteral("Today"));
    if (const auto next = calendar.date(CalendarComponent::day, 1, reference); next && calendar.isDate(day, *next))
        return ModelText::localized(QStringLiteral("Tomorrow"));
    if (const auto before = calendar.date(CalendarComponent::day, -1, reference); before && calendar.isDate(day, *before))
        return ModelText::localized(QStringLiteral("Yesterday"));
    Calendar weeks = calendar;
    weeks.setFirstWeekday(firstWeekday);
    // Same week by the week itself, never by comparing week numbers across years.
    if (weeks.isDate(day, reference, CalendarComponent::weekOfYear))
        return localizedDateString(day, QStringLiteral("EEEE"));
    if (calendar.isDate(day, reference, CalendarComponent::year))
        return localizedDateString(day, QStringLiteral("MMMMd"));
    return localizedDateString(day, QStringLiteral("yMMMMd"));
}

Date quickEntryOpenDay(Date now, const Calendar& calendar, int lateCheckoutHour)
{
    const Date today = calendar.startOfDay(now);
    if (calendar.component(CalendarComponent::hour, now) < lateCheckoutHour)
        return calendar.date(CalendarComponent::day, -1, today).value_or(today);
    return today;
}

QString cleanTodoName(const QString& text) { return MacPlanActions::lineTitle(text).value_or(QString()); }

} // namespace tev
