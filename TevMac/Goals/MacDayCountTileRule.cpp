#include "TevMac/Goals/MacDayCountTileRule.h"

#include "Platform/Foundation/DateFormatting.h"
#include "Platform/Foundation/Locale.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/ModelText.h"

namespace tev {

MacDayCountTileRule::Face MacDayCountTileRule::dateFace(Date day, const Calendar& calendar)
{
    return Face::date(Goal::tileMonthLabel(day, calendar), fixedFormatDateString(day, QStringLiteral("d")));
}

MacDayCountTileRule::Face MacDayCountTileRule::countFace(Date today, Date day, const Calendar& calendar)
{
    const int n = calendarDaysBetween(today, day, calendar);
    if (n < 0)
        return Face::past();
    if (n == 0)
        return Face::todayFace();
    return Face::count(n);
}

MacDayCountTileRule::Face MacDayCountTileRule::face(const Goal& goal, Date today, const Calendar& calendar)
{
    if (goal.isCompleted)
        return dateFace(goal.completedAt.value_or(goal.eventDate), calendar);
    return countFace(today, goal.eventDate, calendar);
}

QString MacDayCountTileRule::accessibilityValue(const Face& face, const Goal& goal)
{
    switch (face.kind) {
    case Face::Case::date: {
        const Date day = goal.completedAt.value_or(goal.eventDate);
        const QString written = DateFormatter::withStyles(DateFormatter::Style::longStyle, DateFormatter::Style::none,
                                                          Locale::current(), TimeZone::current())
                                    .string(day);
        return ModelText::format(QStringLiteral("Completed %@"), {written});
    }
    case Face::Case::past: return ModelText::localized(QStringLiteral("Past due"));
    case Face::Case::today: return ModelText::localized(QStringLiteral("Today"));
    case Face::Case::days: return ModelText::plural(QStringLiteral("%lld days left"), face.days);
    }
    return {};
}

} // namespace tev
