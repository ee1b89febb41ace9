#include "TevMac/Calendar/MacTimelineStateIndex.h"

#include "Platform/Store/StoreValue.h"

#include <QHashFunctions>
#include <QSet>
#include <algorithm>

namespace tev {

namespace {

std::optional<QString> presentText(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

const QStringList& MacTimelineStateRow::fetchedKeys()
{
    static const QStringList keys{QStringLiteral("eventIdentifier"), QStringLiteral("externalEventIdentifier"),
                                  QStringLiteral("eventDate"),       QStringLiteral("eventStartTime"),
                                  QStringLiteral("sortOrder"),       QStringLiteral("completedAt"),
                                  QStringLiteral("needsSync"),       QStringLiteral("sortOrderSync")};
    return keys;
}

std::optional<MacTimelineStateRow> MacTimelineStateRow::of(const FetchedValues& values, std::int64_t ordinal)
{
    const auto day = values.value(u"eventDate").toDate();
    if (!day)
        return std::nullopt;
    MacTimelineStateRow row;
    row.ordinal = ordinal;
    row.identifier = values.value(u"eventIdentifier").toString();
    row.externalIdentifier = values.value(u"externalEventIdentifier").toString();
    row.eventDate = *day;
    row.eventStartTime = values.value(u"eventStartTime").toDate();
    const auto order = values.value(u"sortOrder").toInteger();
    row.sortOrder = order && *order >= INT32_MIN && *order <= INT32_MAX ? std::int32_t(*order) : 0;
    row.completedAt = values.value(u"completedAt").toDate();
    row.needsSync = values.value(u"needsSync").toBool().value_or(false);
    const auto sync = values.value(u"sortOrderSync").toInteger();
    row.sortOrderSync = sync ? eventSortOrderSync(*sync).value_or(EventSortOrderSync::local) : EventSortOrderSync::local;
    return row;
}

bool MacTimelineStateRow::precedes(const MacTimelineStateRow& a, const MacTimelineStateRow& b)
{
    if (a.sortOrder != b.sortOrder)
        return a.sortOrder < b.sortOrder;
    return a.ordinal < b.ordinal;
}

MacTimelineStateIndex MacTimelineStateIndex::build(const std::vector<MacTimelineStateRow>& rows, const Calendar& calendar)
{
    MacTimelineStateIndex index;
    QSet<DayKey> counted;
    std::unordered_map<Date, Date, MacTimelineDateHash> monthMemo;
    for (const MacTimelineStateRow& row : rows) {
        const Date day = timelineStateDay(row.eventStartTime, row.eventDate, calendar);
        index.rowsByDay[day].push_back(row);
        if (const auto identifier = presentText(row.identifier)) {
            if (!row.completedAt)
                continue;
            const DayKey key{day, EventStateKey{*identifier, row.eventStartTime
                                                                 ? std::optional(wholeSecondsSince2001(*row.eventStartTime))
                                                                 : std::nullopt}};
            if (counted.contains(key))
                continue;
            counted.insert(key);
            index.countDone(day, monthMemo, calendar);
            continue;
        }
        if (const auto external = presentText(row.externalIdentifier); external && row.eventStartTime)
            index.seedsByDay[MacTimelineSeedDay{*external, utcStartOfDay(*row.eventStartTime)}].push_back(row);
        if (row.completedAt)
            index.countDone(day, monthMemo, calendar);
    }
    for (auto& [key, seeds] : index.seedsByDay)
        if (seeds.size() > 1)
            std::stable_sort(seeds.begin(), seeds.end(), MacTimelineStateRow::precedes);
    return index;
}

void MacTimelineStateIndex::countDone(Date day, std::unordered_map<Date, Date, MacTimelineDateHash>& monthMemo,
                                      const Calendar& calendar)
{
    ++doneTotal;
    auto found = monthMemo.find(day);
    if (found == monthMemo.end())
        found = monthMemo.emplace(day, timelineMonthStart(day, calendar)).first;
    ++doneByMonth[found->second];
}

const std::vector<MacTimelineStateRow>* MacTimelineStateIndex::rows(Date day) const
{
    const auto found = rowsByDay.find(day);
    return found == rowsByDay.end() ? nullptr : &found->second;
}

std::int64_t MacTimelineStateIndex::doneIn(Date month) const
{
    const auto found = doneByMonth.find(month);
    return found == doneByMonth.end() ? 0 : found->second;
}

} // namespace tev
