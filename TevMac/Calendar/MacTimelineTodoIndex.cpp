#include "TevMac/Calendar/MacTimelineTodoIndex.h"

#include "TevMac/Models/DayPlanOrder.h"

namespace tev {

MacTimelineTodoIndex::MacTimelineTodoIndex(const std::vector<Todo>& todos, QHash<Uuid, std::int64_t> orders,
                                           int listRevision, Date openDay, const Calendar& calendar)
    : sortOrders(std::move(orders))
    , revision(listRevision)
{
    std::unordered_map<Date, Date, MacTimelineDateHash> monthMemo;
    for (const Todo& todo : todos) {
        const Date day = calendar.startOfDay(todo.dueDate);
        byDay[day].push_back(todo);
        if (!earliestDay || day < *earliestDay)
            earliestDay = day;
        if (!latestDay || day > *latestDay)
            latestDay = day;
        if (!todo.isCompleted)
            continue;
        ++doneTotal;
        auto month = monthMemo.find(day);
        if (month == monthMemo.end())
            month = monthMemo.emplace(day, timelineMonthStart(day, calendar)).first;
        ++doneByMonth[month->second];
    }
    for (const auto& [day, list] : byDay) {
        days.insert(day);
        counts.emplace(day, int(list.size()));
    }
    repeatPlan = TodoRepeatPlan::make(todos);
    if (!repeatPlan.carriers.empty()) {
        const Calendar gregorian(calendar.timeZone(), calendar.locale());
        const DateComponents parts = gregorian.dateComponents(
            {CalendarComponent::year, CalendarComponent::month, CalendarComponent::day}, openDay);
        std::optional<TodoRepeatDay> civil;
        if (parts.year && parts.month && parts.day)
            civil = TodoRepeatDay::make(*parts.year, *parts.month, *parts.day);
        repeatRuns = TodoRepeatRuns::make(todos, repeatPlan.carriers, civil, gregorian);
    }
}

const std::vector<Todo>* MacTimelineTodoIndex::todos(Date day) const
{
    const auto found = byDay.find(day);
    return found == byDay.end() ? nullptr : &found->second;
}

std::int64_t MacTimelineTodoIndex::doneIn(Date month) const
{
    const auto found = doneByMonth.find(month);
    return found == doneByMonth.end() ? 0 : found->second;
}

std::unordered_map<Date, std::vector<CalendarEventSnapshot>, MacTimelineDateHash>
MacTimelineMonthRead::groupByDay(const std::vector<CalendarEventSnapshot>& events, Date from, Date to,
                                 const Calendar& calendar)
{
    std::unordered_map<Date, std::vector<CalendarEventSnapshot>, MacTimelineDateHash> result;
    for (const CalendarEventSnapshot& event : events)
        for (const Date day : eventDays(event.startDate, event.endDate, from, to, calendar))
            result[day].push_back(event);
    return result;
}

std::pair<std::int64_t, std::int64_t> timelineDoneTodoCounts(const std::vector<Todo>& todos, Date month,
                                                             const Calendar& calendar)
{
    const Date start = timelineMonthStart(month, calendar);
    const Date end = timelineMonthAdding(start, 1, calendar).value_or(Date::distantFuture());
    std::int64_t done = 0;
    std::int64_t thisMonth = 0;
    for (const Todo& todo : todos) {
        if (!todo.isCompleted)
            continue;
        ++done;
        if (todo.dueDate >= start && todo.dueDate < end)
            ++thisMonth;
    }
    return {done, thisMonth};
}

} // namespace tev
