#include "TevMac/Store/EventStateOccurrence.h"

#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"
#include "TevMac/Models/Goal.h"

#include <QHash>
#include <cmath>

namespace tev {

std::optional<EventSortOrderSync> eventSortOrderSync(qint64 raw)
{
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return EventSortOrderSync(raw);
}

std::int64_t wholeSecondsSince2001(Date date)
{
    return std::int64_t(std::floor(date.secondsSince2001()));
}

namespace EventStateOccurrence {

std::optional<size_t> pick(const std::vector<Candidate>& candidates, std::optional<Date> start, bool wantsFirstDay)
{
    if (!start)
        return candidates.empty() ? std::nullopt : std::optional<size_t>(0);
    const auto second = wholeSecondsSince2001(*start);
    for (size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i].start && wholeSecondsSince2001(*candidates[i].start) == second)
            return i;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (!candidates[i].start)
            return i;
    if (candidates.size() == 1 && candidates[0].isFirstDay == wantsFirstDay)
        return 0;
    return std::nullopt;
}

std::vector<DuplicateGroup> duplicateGroups(const std::vector<std::optional<EventStateKey>>& keys,
                                            const std::vector<bool>& completed, const std::vector<qint32>& sortOrders)
{
    QHash<EventStateKey, size_t> groupOf;
    std::vector<std::vector<size_t>> members;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i])
            continue;
        auto it = groupOf.find(*keys[i]);
        if (it == groupOf.end()) {
            groupOf.insert(*keys[i], members.size());
            members.push_back({i});
        } else {
            members[*it].push_back(i);
        }
    }
    std::vector<DuplicateGroup> groups;
    for (const auto& positions : members) {
        if (positions.size() < 2)
            continue;
        size_t keeper = positions.front();
        for (size_t p : positions) {
            if (p == keeper)
                continue;
            const bool pc = completed[p], kc = completed[keeper];
            if (pc != kc) {
                if (pc)
                    keeper = p;
            } else if (sortOrders[p] < sortOrders[keeper]) {
                keeper = p;
            } else if (sortOrders[p] == sortOrders[keeper] && p < keeper) {
                keeper = p;
            }
        }
        DuplicateGroup group;
        group.keeper = keeper;
        for (size_t p : positions)
            if (p != keeper)
                group.others.push_back(p);
        groups.push_back(std::move(group));
    }
    return groups;
}

std::optional<int> dayOffset(Date later, std::optional<Date> start, const Calendar& calendar)
{
    if (!start || !(later > *start))
        return std::nullopt;
    const Date shifted = calendar.startOfDay(later).addingSeconds(43200);
    const int n = calendarDaysBetween(*start, shifted, calendar);
    if (n >= 1)
        return n;
    return std::nullopt;
}

} // namespace EventStateOccurrence

const Calendar& utcCalendar()
{
    static const Calendar calendar(TimeZone::utc(), Locale::posix());
    return calendar;
}

Date utcStartOfDay(Date date)
{
    return utcCalendar().startOfDay(date);
}

Date nextUTCDay(Date utcMidnight)
{
    if (auto next = utcCalendar().date(CalendarComponent::day, 1, utcMidnight))
        return *next;
    return utcMidnight.addingSeconds(86400);
}

QString eventStateKey(const QString& identifier, Date day, std::optional<int> dayOffset)
{
    const auto parts = utcCalendar().dateComponents({CalendarComponent::year, CalendarComponent::month, CalendarComponent::day}, day);
    const QString text = QStringLiteral("%1-%2-%3")
                             .arg(parts.value(CalendarComponent::year).value_or(1), 4, 10, QLatin1Char('0'))
                             .arg(parts.value(CalendarComponent::month).value_or(1), 2, 10, QLatin1Char('0'))
                             .arg(parts.value(CalendarComponent::day).value_or(1), 2, 10, QLatin1Char('0'));
    const QString plain = identifier + QStringLiteral("::") + text;
    if (!dayOffset)
        return plain;
    const QString marker = QStringLiteral("tev.day") + QString::number(*dayOffset);
    return marker + QStringLiteral("::") + plain + QStringLiteral("::") + marker;
}

} // namespace tev
