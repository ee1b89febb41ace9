#include "TevMac/Calendar/MacMonthStills.h"

#include "TevMac/Calendar/MacTimelineStore.h"
#include "TevMac/Models/CalendarGridDays.h"

namespace tev {

MacMonthStillRule::Face MacMonthStillRule::Face::of(const MacMonthEntry& entry)
{
    return {entry.kind, entry.title, entry.timeLabel, entry.isCompleted, entry.isPinned, entry.repeats};
}

bool monthFacesMatch(const MacMonthDayEntries& a, const MacMonthDayEntries& b, const std::vector<Date>& days)
{
    static const std::vector<MacMonthEntry> none;
    const auto lines = [](const MacMonthDayEntries& map, Date day) -> const std::vector<MacMonthEntry>& {
        const auto it = map.find(day);
        return it == map.end() ? none : it->second;
    };
    for (Date day : days) {
        const std::vector<MacMonthEntry>& x = lines(a, day);
        const std::vector<MacMonthEntry>& y = lines(b, day);
        if (x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!(MacMonthStillRule::Face::of(x[i]) == MacMonthStillRule::Face::of(y[i])))
                return false;
    }
    return true;
}

MacMonthStills::Source MacMonthStills::Source::of(MacTimelineStore& store)
{
    Source source;
    source.generation = [&store] { return store.generation(); };
    source.dayPreview = [&store](Date day) { return store.dayPreview(day); };
    return source;
}

const MacMonthDayEntries& MacMonthStills::entries(Date month, const Source& source, int firstWeekday,
                                                  const QSet<Uuid>& repeating, const Calendar& calendar)
{
    Key key{source.generation(), firstWeekday, calendar.timeZone(), repeating};
    if (!m_key || !(*m_key == key)) {
        m_key = std::move(key);
        m_months.clear();
    }
    if (const auto it = m_months.find(month); it != m_months.end())
        return it->second;
    MacMonthDayEntries still;
    for (Date day : monthGridDays(month, firstWeekday, calendar)) {
        const Date start = calendar.startOfDay(day);
        std::vector<MacMonthEntry> lines = MacMonthEntry::entries(source.dayPreview(start), repeating);
        if (!lines.empty())
            still.emplace(start, std::move(lines));
    }
    return m_months.emplace(month, std::move(still)).first->second;
}

} // namespace tev
