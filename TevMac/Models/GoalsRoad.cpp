#include "TevMac/Models/GoalsRoad.h"

#include "TevMac/Models/ModelText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tev {

std::optional<GoalsRoad> GoalsRoad::make(const std::vector<Goal>& goals, Date today, const Calendar& calendar)
{
    struct Candidate {
        Goal goal;
        int day;
    };
    std::vector<Candidate> kept;
    for (const Goal& goal : goals) {
        if (goal.isCompleted)
            continue;
        const int day = calendarDaysBetween(today, goal.eventDate, calendar);
        if (day < 0)
            continue;
        kept.push_back({goal, day});
    }
    if (kept.empty())
        return std::nullopt;
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Candidate& a, const Candidate& b) { return a.goal.eventDate < b.goal.eventDate; });

    DateComponents year;
    year.month = 12;
    int span = 360;
    if (const std::optional<Date> end = calendar.date(year, today))
        span = calendarDaysBetween(today, *end, calendar);
    GoalsRoad road;
    road.spanDays = std::max(span, 1);
    int largest = 0;
    for (size_t k = 0; k < kept.size(); ++k) {
        const Candidate& c = kept[k];
        largest = std::max(largest, c.day);
        road.items.push_back(c.goal);
        road.stops.push_back({c.goal.id, c.day, std::min(double(c.day) / road.spanDays, 1.0), k == 0});
    }
    road.reachesBeyond = largest > road.spanDays;

    if (const std::optional<DateInterval> month = calendar.dateInterval(CalendarComponent::month, today)) {
        for (int k = 1;; ++k) {
            DateComponents step;
            step.month = k;
            const std::optional<Date> mark = calendar.date(step, month->start);
            if (!mark)
                break;
            const int day = calendarDaysBetween(today, *mark, calendar);
            if (day > road.spanDays)
                break;
            road.months.push_back({double(day) / road.spanDays, calendar.component(CalendarComponent::month, *mark),
                                   calendar.component(CalendarComponent::year, *mark)});
        }
    }
    return road;
}

int GoalsRoad::nearestStopIndex(double fraction) const
{
    int best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < stops.size(); ++i) {
        const double distance = std::fabs(stops[i].fraction - fraction);
        if (distance < bestDistance - 0.000000001) {
            bestDistance = distance;
            best = int(i);
        }
    }
    return best;
}

std::vector<GoalsRoad::Cluster> GoalsRoad::clusters(double width, double minGap) const
{
    std::vector<Cluster> out;
    double anchor = 0;
    for (size_t i = 0; i < stops.size(); ++i) {
        const double x = width * stops[i].fraction;
        if (!out.empty() && x - anchor < minGap) {
            ++out.back().count;
            continue;
        }
        out.push_back({stops[i].fraction, int(i), 1});
        anchor = x;
    }
    return out;
}

std::vector<GoalsRoad::Month> GoalsRoad::labeledMonths(int limit, double from) const
{
    if (limit < 1)
        return {};
    std::vector<Month> candidates;
    for (const Month& month : months)
        if (month.fraction >= from)
            candidates.push_back(month);
    for (int stride : {1, 2, 3, 4, 6, 12}) {
        std::vector<Month> picked;
        for (const Month& month : candidates)
            if ((month.month - 1) % stride == 0)
                picked.push_back(month);
        if (int(picked.size()) <= limit)
            return picked;
    }
    std::vector<Month> januaries;
    for (const Month& month : candidates)
        if (month.month == 1 && int(januaries.size()) < limit)
            januaries.push_back(month);
    return januaries;
}

QString GoalsRoad::aheadCaption(int count, GoalKind kind)
{
    return ModelText::plural(kind == GoalKind::countdown ? QStringLiteral("%lld countdowns ahead")
                                                         : QStringLiteral("%lld goals ahead"),
                             count);
}

QString GoalsRoad::positionLabel(int index, int count)
{
    return ModelText::format(QStringLiteral("%lld of %lld"), {QString::number(index + 1), QString::number(count)});
}

bool GoalsRoadFinger::move(const Uuid& stop)
{
    if (current == stop)
        return false;
    current = stop;
    if (std::find(scrub.selected.begin(), scrub.selected.end(), stop) == scrub.selected.end())
        scrub.selected.push_back(stop);
    return true;
}

} // namespace tev
