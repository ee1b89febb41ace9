#include "TevMac/Day/MacPlanSettle.h"

#include "Platform/Foundation/Locale.h"
#include "TevMac/Models/CapitalizingFirstLetter.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/Goal.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Models/WeekStart.h"

namespace tev {

MacPlanSlot MacPlanSlot::of(const DayItem& item, bool isCompleted, bool pinsEvents)
{
    return {item.id(), isCompleted, pinsEvents && item.isEvent()};
}

MacPlanSettle::Groups MacPlanSettle::settledOrder(const std::vector<MacPlanSlot>& planSlots, const std::optional<MacPlanSettle>&,
                                                  bool keepsCompletedInPlace)
{
    Groups groups;
    for (const auto& slot : planSlots) {
        if (slot.isPinned)
            groups.pinned.append(slot.id);
        else if (slot.isCompleted && !keepsCompletedInPlace)
            groups.completed.append(slot.id);
        else
            groups.active.append(slot.id);
    }
    return groups;
}

QHash<QString, int> MacPlanSettle::rowNumbers(const std::vector<MacPlanSlot>& planSlots,
                                              const std::optional<MacPlanSettle>& settle, bool keepsCompletedInPlace)
{
    QHash<QString, int> numbers;
    const auto active = settledOrder(planSlots, settle, keepsCompletedInPlace).active;
    for (qsizetype i = 0; i < active.size(); ++i)
        numbers.insert(active[i], int(i + 1));
    return numbers;
}

QString emptyDayLine(Date day, Date now, const Calendar& calendar, int boundaryHour)
{
    Date openDay = calendar.startOfDay(now);
    if (calendar.component(CalendarComponent::hour, now) < boundaryHour)
        openDay = calendar.date(CalendarComponent::day, -1, openDay).value_or(openDay);
    const int n = calendarDaysBetween(openDay, day, calendar);
    if (n < 0)
        return ModelText::localized(QStringLiteral("Nothing planned"));
    if (n == 0)
        return ModelText::localized(QStringLiteral("What’s the plan for today?"));
    if (n == 1)
        return ModelText::localized(QStringLiteral("What’s the plan for tomorrow?"));
    Calendar weeks = calendar;
    weeks.setFirstWeekday(WeekStarts::current() == WeekStart::monday ? 2 : 1);
    QString line;
    if (weeks.isDate(day, openDay, CalendarComponent::weekOfYear)) {
        line = ModelText::format(QStringLiteral("What’s the plan for %@?"),
                                 {localizedDateString(day, QStringLiteral("EEEE"))});
    } else {
        const bool sameYear = weeks.isDate(day, openDay, CalendarComponent::year);
        line = ModelText::format(QStringLiteral("What’s the plan for %@?"),
                                 {localizedDateString(day, sameYear ? QStringLiteral("MMMMd") : QStringLiteral("yMMMMd"))});
    }
    return capitalizingFirstLetter(line, Locale::current());
}

} // namespace tev
