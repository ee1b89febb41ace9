#include "TevMac/Kit/MacRewindWheelRules.h"

#include "TevMac/Models/CalendarGridDays.h"

#include <algorithm>
#include <cmath>

namespace tev::MacRewindWheelRules {

namespace {

int monthNumber(Date date, const Calendar& calendar)
{
    return calendar.component(CalendarComponent::year, date) * 12 + calendar.component(CalendarComponent::month, date);
}

int clampTo(int index, int count)
{
    return std::clamp(index, 0, std::max(count - 1, 0));
}

} // namespace

std::optional<int> index(Date date, const MacRewindDays& days, const Calendar& calendar)
{
    if (days.dates.empty())
        return std::nullopt;
    const auto parts = calendar.dateComponents({CalendarComponent::day}, calendar.startOfDay(days.dates.front()),
                                               calendar.startOfDay(date));
    const std::optional<int> count = parts.value(CalendarComponent::day);
    if (!count || *count < 0 || *count >= static_cast<int>(days.dates.size()))
        return std::nullopt;
    return *count;
}

int clampedIndex(Date date, const MacRewindDays& days, const Calendar& calendar)
{
    if (days.dates.empty())
        return 0;
    const int last = static_cast<int>(days.dates.size()) - 1;
    const Date start = calendar.startOfDay(date);
    if (start <= days.dates.front())
        return 0;
    if (start >= days.dates.back())
        return last;
    return index(start, days, calendar).value_or(last);
}

std::optional<int> markedIndex(int start, int step, const std::set<Date>& marked, const MacRewindDays& days)
{
    if (step == 0 || marked.empty())
        return std::nullopt;
    const int direction = step > 0 ? 1 : -1;
    const int count = static_cast<int>(days.dates.size());
    for (int i = start + direction; i >= 0 && i < count; i += direction) {
        if (marked.count(days.dates[static_cast<size_t>(i)]))
            return i;
    }
    return std::nullopt;
}

int nearestIndex(double position, int count)
{
    if (count <= 0 || !std::isfinite(position))
        return 0;
    return static_cast<int>(std::round(std::clamp(position, 0.0, static_cast<double>(count - 1))));
}

int target(const MacRewindJump& jump, int from, const MacRewindDays& days, const std::set<Date>& marked,
           const Calendar& calendar)
{
    const int count = static_cast<int>(days.dates.size());
    const int c = count == 0 ? 0 : clampTo(from, count);
    switch (jump.kind) {
    case MacRewindJump::Kind::days:
        return clampTo(c + jump.amount, count);
    case MacRewindJump::Kind::months: {
        if (jump.amount == 0 || count == 0)
            return c;
        const Date day = days.dates[static_cast<size_t>(c)];
        const Date start = monthStart(day, calendar);
        int amount = jump.amount;
        if (amount < 0 && !calendar.isDate(day, start, CalendarComponent::day))
            amount += 1;
        DateComponents add;
        add.setValue(CalendarComponent::month, amount);
        const std::optional<Date> moved = calendar.date(add, start);
        return moved ? clampedIndex(*moved, days, calendar) : c;
    }
    case MacRewindJump::Kind::marked:
        return markedIndex(c, jump.amount, marked, days).value_or(c);
    case MacRewindJump::Kind::edge:
        return jump.amount != 0 ? std::max(count - 1, 0) : 0;
    }
    return c;
}

int settleTarget(double position, MacRewindScrollEngine::Lane lane, const MacRewindDays& days, const Calendar& calendar)
{
    const int count = static_cast<int>(days.dates.size());
    if (count == 0)
        return 0;
    const int r = nearestIndex(position, count);
    if (lane == MacRewindScrollEngine::Lane::days)
        return r;
    const Date start = monthStart(days.dates[static_cast<size_t>(r)], calendar);
    const int a = clampedIndex(start, days, calendar);
    DateComponents add;
    add.setValue(CalendarComponent::month, 1);
    const std::optional<Date> next = calendar.date(add, start);
    if (!next)
        return a;
    const int b = clampedIndex(*next, days, calendar);
    const double g = std::isfinite(position) ? std::clamp(position, 0.0, static_cast<double>(count - 1)) : 0.0;
    return std::fabs(a - g) <= std::fabs(b - g) ? a : b;
}

MacRewindDetent detent(int from, int to, const MacRewindDays& days, const Calendar& calendar)
{
    const int count = static_cast<int>(days.dates.size());
    if (count == 0)
        return MacRewindDetent::none;
    const int a = clampTo(from, count);
    const int b = to >= 1 ? std::min(to, count - 1) : 0;
    if (a == b)
        return MacRewindDetent::none;
    const auto day = [&days](int i) { return days.dates[static_cast<size_t>(i)]; };
    if (a < b)
        return monthNumber(day(a), calendar) != monthNumber(day(b), calendar) ? MacRewindDetent::month
                                                                               : MacRewindDetent::day;
    const bool firstOfMonth = calendar.component(CalendarComponent::day, day(b)) == 1;
    if (firstOfMonth || monthNumber(day(b), calendar) != monthNumber(day(a - 1), calendar))
        return MacRewindDetent::month;
    return MacRewindDetent::day;
}

std::optional<std::pair<int, int>> visibleRange(double position, int count, double height, double needleFraction)
{
    if (count <= 0 || !(height > 0))
        return std::nullopt;
    const double y0 = height * needleFraction;
    const int lower = std::max(0, static_cast<int>(std::ceil(position - y0 / rowPitch)));
    const int upper = std::min(count - 1, static_cast<int>(std::floor(position + (height - y0) / rowPitch)));
    if (upper < lower)
        return std::nullopt;
    return std::make_pair(lower, upper);
}

} // namespace tev::MacRewindWheelRules
