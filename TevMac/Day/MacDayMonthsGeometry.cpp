#include "TevMac/Day/MacDayMonthsGeometry.h"

#include "TevMac/Day/MacDayNavigationActions.h"
#include "TevMac/Day/MacEventStateLookups.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace tev {

namespace {
// 15 January 2001, 12:00 UTC: inside January 2001 in every zone.
constexpr double geometryOriginSeconds = 1'252'800;

Date geometryOriginMonth(const Calendar& calendar)
{
    return monthStart(Date::fromSecondsSince2001(geometryOriginSeconds), calendar);
}

std::unique_ptr<MacDayMonthsGeometry>& geometryCacheSlot()
{
    static std::unique_ptr<MacDayMonthsGeometry> slot;
    return slot;
}
} // namespace

Date monthStartOfIndex(int index, const Calendar& calendar)
{
    const Date origin = geometryOriginMonth(calendar);
    const auto moved = calendar.date(CalendarComponent::month, index, origin);
    return moved ? monthStart(*moved, calendar) : origin;
}

int monthIndexOf(Date date, const Calendar& calendar)
{
    const DateComponents between = calendar.dateComponents({CalendarComponent::month}, geometryOriginMonth(calendar),
                                                           monthStart(date, calendar));
    return between.month.value_or(0);
}

MacDayMonthsGeometry::MacDayMonthsGeometry(int lowerMonth, int upperMonth, int firstWeekday, const Calendar& calendar)
    : m_lower(lowerMonth), m_upper(std::max(lowerMonth, upperMonth)), m_firstWeekday(firstWeekday),
      m_calendar(calendar)
{
    const Date base = monthStartOfIndex(m_lower, calendar);
    m_tops.push_back(0);
    for (int i = 0; i < monthCount(); ++i) {
        const Date m = monthStart(calendar.date(CalendarComponent::month, i, base).value_or(base), calendar);
        int w = 6;
        if (const auto days = calendar.range(CalendarComponent::day, CalendarComponent::month, m)) {
            const int o = (calendar.component(CalendarComponent::weekday, m) - firstWeekday + 7) % 7;
            w = (days->count() + o + 6) / 7;
        }
        m_weeks.push_back(w);
        m_tops.push_back(m_tops.back() + blockHeightForWeeks(w) + blockGap);
    }
}

double MacDayMonthsGeometry::blockHeightForWeeks(int weeks)
{
    return weeks * rowHeight + std::max(weeks - 1, 0) * rowGap + titleBand;
}

double MacDayMonthsGeometry::blockHeight(int month) const
{
    const int i = std::clamp(month, m_lower, m_upper) - m_lower;
    return blockHeightForWeeks(m_weeks[size_t(i)]);
}

double MacDayMonthsGeometry::top(int month) const
{
    return m_tops[size_t(std::clamp(month, m_lower, m_upper) - m_lower)];
}

double MacDayMonthsGeometry::contentHeight() const
{
    if (m_tops.empty())
        return topMargin + bottomMargin;
    return std::max(m_tops.back() - blockGap, 0.0) + topMargin + bottomMargin;
}

double MacDayMonthsGeometry::clampedScroll(double y, double visibleHeight) const
{
    return std::min(std::max(contentHeight() - visibleHeight, 0.0), std::max(y, 0.0));
}

int MacDayMonthsGeometry::monthIndexAtY(double y) const
{
    int lo = 0;
    int hi = monthCount() - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (y + 0.5 >= m_tops[size_t(mid)])
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo + m_lower;
}

std::optional<double> MacDayMonthsGeometry::rowTop(Date day) const
{
    const int f = monthIndexOf(day, m_calendar);
    if (f < m_lower || f > m_upper)
        return std::nullopt;
    const Date first = monthStart(day, m_calendar);
    const int o = (m_calendar.component(CalendarComponent::weekday, first) - m_firstWeekday + 7) % 7;
    const int t = m_calendar.component(CalendarComponent::day, day);
    const int row = (o + t - 1) / 7;
    return row * rowPitch + m_tops[size_t(f - m_lower)] + titleBand;
}

std::optional<int> MacDayMonthsGeometry::wayHomeMonth(Date today, double scrollY, double clearHeight) const
{
    if (const auto row = rowTop(today); row && *row >= scrollY - 0.5 && *row + rowHeight <= scrollY + clearHeight + 0.5)
        return std::nullopt;
    int k = monthIndexAtY(scrollY);
    if (scrollY - 0.5 > top(k))
        ++k;
    if (k > m_upper)
        return std::nullopt;
    if (top(k) + titleLine <= scrollY + clearHeight + 0.5)
        return k;
    return std::nullopt;
}

bool MacDayMonthsGeometry::operator==(const MacDayMonthsGeometry& other) const
{
    return m_lower == other.m_lower && m_upper == other.m_upper && m_firstWeekday == other.m_firstWeekday
        && m_calendar == other.m_calendar && m_tops == other.m_tops && m_weeks == other.m_weeks;
}

const MacDayMonthsGeometry& MacDayMonthsGeometry::cached(int lowerMonth, int upperMonth, int firstWeekday,
                                                         const Calendar& calendar)
{
    auto& slot = geometryCacheSlot();
    if (!slot || slot->m_lower != lowerMonth || slot->m_upper != upperMonth || slot->m_firstWeekday != firstWeekday
        || !(slot->m_calendar == calendar))
        slot = std::make_unique<MacDayMonthsGeometry>(lowerMonth, upperMonth, firstWeekday, calendar);
    return *slot;
}

MacDayMonthRange monthsCovered(Date day, Date openDay, const Calendar& calendar)
{
    const int t = monthIndexOf(openDay, calendar);
    const int d = std::clamp(monthIndexOf(calendar.startOfDay(day), calendar), t - 1200, t + 1200);
    return {std::min(d, t - 120), std::max(t + 120, d + 1)};
}

std::vector<Date> eventReadMonths(Date from, Date through, const Calendar& calendar)
{
    std::vector<Date> months;
    const Date first = monthStart(from, calendar);
    const int m = std::max(calendar.dateComponents({CalendarComponent::month}, first, monthStart(through, calendar))
                               .month.value_or(0),
                           0);
    for (int i = -6; i <= m + 6; ++i)
        if (const auto moved = calendar.date(CalendarComponent::month, i, first))
            months.push_back(monthStart(*moved, calendar));
    return months;
}

std::map<Date, std::set<Date>> eventDaysByMonth(const std::vector<MacEventSpan>& spans,
                                                const std::vector<Date>& months, const Calendar& calendar)
{
    std::map<Date, std::set<Date>> result;
    for (const Date passed : months) {
        const Date start = monthStart(passed, calendar);
        const auto end = calendar.date(CalendarComponent::month, 1, start);
        if (!end)
            continue;
        std::vector<MacMonthMarks::EventSpan> marks;
        marks.reserve(spans.size());
        for (const MacEventSpan& span : spans)
            marks.push_back({span.start, span.end});
        result[passed] = MacMonthMarks::markedDays(marks, start, *end, calendar);
    }
    return result;
}

std::vector<int> monthIndexesAround(int lower, int upper)
{
    std::vector<int> indexes;
    for (int i = lower - 2; i <= upper + 2; ++i)
        indexes.push_back(i);
    return indexes;
}

double nudgedScrollY(std::optional<double> current, double target)
{
    if (!current || std::abs(*current - target) >= 0.5)
        return target;
    for (const double candidate : {target - 0.25, target + 0.25})
        if (candidate >= 0 && std::abs(candidate - *current) >= 0.125)
            return candidate;
    return target + 0.5;
}

std::set<Date> dotsInMonth(const std::set<Date>& dotted, Date start, Date end)
{
    return {dotted.lower_bound(start), dotted.lower_bound(end)};
}

} // namespace tev
