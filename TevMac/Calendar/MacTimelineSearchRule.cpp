#include "TevMac/Calendar/MacTimelineSearchRule.h"

#include "Platform/Foundation/TextFolding.h"
#include "TevMac/Calendar/MacTimelineDayPreview.h"
#include "TevMac/Models/CalendarRewind.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Models/TimelineSearchIdentity.h"

#include <algorithm>

namespace tev::MacTimelineSearchRule {

std::optional<QString> trimmedQuery(const QString& query)
{
    QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::vector<MacTimelineSearchResult> results(const QString& query, const std::vector<Todo>& todos,
                                             const std::vector<CalendarEventSnapshot>& events,
                                             const Calendar& calendar)
{
    const std::optional<QString> needle = trimmedQuery(query);
    if (!needle)
        return {};
    std::vector<MacTimelineSearchResult> hits;
    for (const Todo& todo : todos) {
        if (!localizedStandardContains(todo.title, *needle))
            continue;
        hits.push_back({QStringLiteral("todo-") + todo.id.uuidString(), MacTimelineSearchResult::Kind::ofTodo(todo.id),
                        calendar.startOfDay(todo.dueDate), todo.title, std::nullopt, todo.dueDate, todo.sortOrder});
    }
    std::vector<const CalendarEventSnapshot*> kept;
    std::vector<TimelineSearchIdentity::Occurrence> occurrences;
    for (const CalendarEventSnapshot& event : events) {
        if (!localizedStandardContains(event.title, *needle))
            continue;
        kept.push_back(&event);
        occurrences.push_back({event.identifier, event.startDate, event.isDetached});
    }
    const QStringList ids = TimelineSearchIdentity::keys(occurrences);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const CalendarEventSnapshot& event = *kept[i];
        const Date day = calendar.startOfDay(event.startDate);
        const QString time = event.isAllDay ? ModelText::localized(QStringLiteral("All day"))
                                            : timelineTimeLabel(event, day, calendar);
        hits.push_back({ids.value(qsizetype(i)), MacTimelineSearchResult::Kind::event(), day, event.title, time,
                        event.startDate, 0});
    }
    std::stable_sort(hits.begin(), hits.end(), precedes);
    return hits;
}

bool precedes(const MacTimelineSearchResult& a, const MacTimelineSearchResult& b)
{
    if (a.day != b.day)
        return a.day < b.day;
    if (a.isEvent() != b.isEvent())
        return a.isEvent();
    if (a.isEvent()) {
        if (a.order != b.order)
            return a.order < b.order;
    } else if (a.planOrder != b.planOrder) {
        return a.planOrder < b.planOrder;
    }
    if (const int byTitle = localizedStandardCompare(a.title, b.title); byTitle != 0)
        return byTitle < 0;
    return a.id < b.id;
}

std::optional<qsizetype> firstIndex(Date onOrAfter, const std::vector<MacTimelineSearchResult>& results,
                                    const Calendar& calendar)
{
    if (results.empty())
        return std::nullopt;
    const Date start = calendar.startOfDay(onOrAfter);
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (results[i].day >= start)
            return qsizetype(i);
    }
    return qsizetype(results.size()) - 1;
}

namespace {

std::optional<qsizetype> indexOf(const std::optional<QString>& id, const std::vector<MacTimelineSearchResult>& results)
{
    if (!id)
        return std::nullopt;
    const auto found = std::find_if(results.begin(), results.end(), [&](const auto& hit) { return hit.id == *id; });
    if (found == results.end())
        return std::nullopt;
    return qsizetype(found - results.begin());
}

bool within(std::optional<qsizetype> index, const std::vector<MacTimelineSearchResult>& results)
{
    return index && *index >= 0 && *index < qsizetype(results.size());
}

} // namespace

std::optional<QString> keptChoice(const std::optional<QString>& chosen,
                                  const std::vector<MacTimelineSearchResult>& results,
                                  std::optional<qsizetype> fallback)
{
    if (indexOf(chosen, results))
        return chosen;
    if (within(fallback, results))
        return results[std::size_t(*fallback)].id;
    if (results.empty())
        return std::nullopt;
    return results.front().id;
}

std::optional<QString> movedChoice(const std::optional<QString>& chosen, qsizetype step,
                                   const std::vector<MacTimelineSearchResult>& results,
                                   std::optional<qsizetype> fallback)
{
    if (results.empty())
        return std::nullopt;
    const qsizetype last = qsizetype(results.size()) - 1;
    if (const auto at = indexOf(chosen, results))
        return results[std::size_t(std::clamp(*at + step, qsizetype(0), last))].id;
    if (within(fallback, results)) {
        const qsizetype index = step >= 0 ? *fallback : std::max(*fallback - 1, qsizetype(0));
        return results[std::size_t(index)].id;
    }
    return step >= 0 ? results.front().id : results.back().id;
}

std::vector<Item> items(const std::vector<MacTimelineSearchResult>& results)
{
    std::vector<Item> list;
    list.reserve(results.size());
    for (std::size_t i = 0; i < results.size(); ++i)
        list.push_back({results[i], i == 0 || results[i - 1].day != results[i].day, i == 0});
    return list;
}

QString dayTitle(Date day, Date relativeTo, const Calendar& calendar)
{
    using CalendarRewind::Relation;
    const Relation relation = CalendarRewind::relation(day, relativeTo, calendar);
    const bool nearest = relation.kind == Relation::Kind::today
                         || (relation.kind == Relation::Kind::ahead
                             && relation.ahead.kind == CalendarRewind::Ahead::Kind::tomorrow)
                         || (relation.kind == Relation::Kind::back
                             && relation.back.kind == JournalRewind::Distance::Kind::yesterday);
    if (nearest)
        return CalendarRewind::title(relation, calendar.locale());
    const bool sameYear = calendar.isDate(day, relativeTo, CalendarComponent::year);
    const QString formatTemplate = sameYear ? QStringLiteral("EEEMMMd") : QStringLiteral("EEEMMMdy");
    return cachedTemplateDateFormatter(QStringLiteral("t|") + formatTemplate, calendar.locale(), calendar.timeZone(),
                                       formatTemplate)
        .string(day);
}

} // namespace tev::MacTimelineSearchRule
