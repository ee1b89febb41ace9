#include "TevMac/Models/TodoRepeatPlan.h"

#include "TevCore/TodoRepeatDayCalendar.h"
#include "TevMac/Models/ModelText.h"

#include <algorithm>
#include <map>

namespace tev {

const TodoRepeatPlan& TodoRepeatPlan::empty()
{
    static const TodoRepeatPlan plan;
    return plan;
}

TodoRepeatPlan TodoRepeatPlan::make(const std::vector<Todo>& todos)
{
    // Series in first-seen order, so that the sort below starts from a fixed order.
    std::vector<Uuid> seriesOrder;
    QHash<Uuid, const Todo*> bySeries;
    for (const Todo& todo : todos) {
        if (!todo.repeatSeries || !todo.repeatRuleInBlob)
            continue;
        const auto it = bySeries.find(*todo.repeatSeries);
        if (it == bySeries.end()) {
            bySeries.insert(*todo.repeatSeries, &todo);
            seriesOrder.push_back(*todo.repeatSeries);
        } else if (todo.repeatRuleInBlob->precedes(*(*it)->repeatRuleInBlob)) {
            *it = &todo;
        }
    }

    TodoRepeatPlan plan;
    for (const Uuid& series : seriesOrder) {
        const Todo* carrier = bySeries.value(series);
        if (!carrier->repeatRuleInBlob->isNever())
            plan.carriers.push_back(*carrier);
    }
    std::stable_sort(plan.carriers.begin(), plan.carriers.end(), [](const Todo& a, const Todo& b) {
        if (const int byTitle = ModelText::compareScalars(a.title, b.title))
            return byTitle < 0;
        const QString sa = a.repeatSeries ? a.repeatSeries->uuidString() : QString();
        const QString sb = b.repeatSeries ? b.repeatSeries->uuidString() : QString();
        return sa < sb;
    });
    return plan;
}

const TodoRepeatRuns& TodoRepeatRuns::empty()
{
    static const TodoRepeatRuns runs;
    return runs;
}

TodoRepeatRuns TodoRepeatRuns::make(const std::vector<Todo>& todos, const std::vector<Todo>& carriers,
                                    std::optional<TodoRepeatDay> openDay, const Calendar& calendar)
{
    TodoRepeatRuns runs;
    runs.openDay = openDay;
    if (!openDay || carriers.empty())
        return runs;

    QHash<Uuid, TodoRepeat> rules;
    for (const Todo& carrier : carriers)
        if (carrier.repeatSeries && carrier.repeatRuleInBlob)
            rules.insert(*carrier.repeatSeries, *carrier.repeatRuleInBlob);

    QHash<Uuid, std::vector<const Todo*>> groups;
    for (const Todo& todo : todos)
        if (todo.repeatSeries && rules.contains(*todo.repeatSeries))
            groups[*todo.repeatSeries].push_back(&todo);

    Calendar gregorian;
    gregorian.setTimeZone(calendar.timeZone());
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        std::vector<const Todo*>& members = it.value();
        std::stable_sort(members.begin(), members.end(), [](const Todo* a, const Todo* b) {
            if (a->dueDate != b->dueDate)
                return a->dueDate > b->dueDate;
            return a->isCompleted && !b->isCompleted;
        });
        // Civil days are made one at a time, as the count reads them.
        std::size_t next = 0;
        const std::int64_t run = rules.value(it.key()).countOccurrences(
            [&]() -> std::optional<TodoRepeatRun::Occurrence> {
                while (next < members.size()) {
                    const Todo* member = members[next++];
                    if (const auto day = todoRepeatDay(member->dueDate, gregorian))
                        return TodoRepeatRun::Occurrence{*day, member->isCompleted};
                }
                return std::nullopt;
            },
            *openDay);
        if (run >= 1)
            runs.bySeries.insert(it.key(), run);
    }
    return runs;
}

} // namespace tev
