#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Calendar/MacTimelineDays.h"
#include "TevMac/Store/EventStateOccurrence.h"

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tev {

class FetchedValues;

// One live CDEventState row as the timeline reads it.
struct MacTimelineStateRow {
    std::int64_t ordinal = 0; // position among the rows one read kept, from 0 without gaps
    std::optional<QString> identifier;
    std::optional<QString> externalIdentifier;
    Date eventDate;
    std::optional<Date> eventStartTime;
    std::int32_t sortOrder = 0;
    std::optional<Date> completedAt;
    bool needsSync = false;
    EventSortOrderSync sortOrderSync = EventSortOrderSync::local;

    bool operator==(const MacTimelineStateRow&) const = default;

    // The row of one fetched dictionary; none without a stored day.
    static std::optional<MacTimelineStateRow> of(const FetchedValues& values, std::int64_t ordinal);
    // The attributes a read fetches, in order.
    static const QStringList& fetchedKeys();
    // The day order of state rows: sort order, then ordinal.
    static bool precedes(const MacTimelineStateRow& a, const MacTimelineStateRow& b);
};

// The key of the seed table: a row's external identifier and the UTC day of its start.
struct MacTimelineSeedDay {
    QString externalId;
    Date utcDay;
    bool operator==(const MacTimelineSeedDay&) const = default;
    bool operator<(const MacTimelineSeedDay& other) const
    {
        if (const int order = externalId.compare(other.externalId); order != 0)
            return order < 0;
        return utcDay < other.utcDay;
    }
};

// Every stored event state by its day, the seeds of other devices' states, and the done counts.
struct MacTimelineStateIndex {
    std::unordered_map<Date, std::vector<MacTimelineStateRow>, MacTimelineDateHash> rowsByDay;
    std::map<MacTimelineSeedDay, std::vector<MacTimelineStateRow>> seedsByDay;
    std::int64_t doneTotal = 0;
    std::unordered_map<Date, std::int64_t, MacTimelineDateHash> doneByMonth;

    // Duplicates of one done occurrence count once under this key.
    struct DayKey {
        Date day;
        EventStateKey key;
        bool operator==(const DayKey&) const = default;
    };

    static MacTimelineStateIndex build(const std::vector<MacTimelineStateRow>& rows, const Calendar& calendar);
    // Counts one done occurrence on `day`; `monthMemo` keeps month starts for one build.
    void countDone(Date day, std::unordered_map<Date, Date, MacTimelineDateHash>& monthMemo, const Calendar& calendar);

    const std::vector<MacTimelineStateRow>* rows(Date day) const;
    std::int64_t doneIn(Date month) const;
};

inline size_t qHash(const MacTimelineStateIndex::DayKey& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.day.secondsSince2001(), key.key);
}

} // namespace tev
