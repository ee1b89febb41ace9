#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/TimeZone.h"
#include "TevMac/Calendar/MacMonthEntry.h"

#include <QSet>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tev {

class MacTimelineStore;

// A day's lines by the start of the day; a day without lines may be absent.
using MacMonthDayEntries = std::map<Date, std::vector<MacMonthEntry>>;

namespace MacMonthStillRule {
// What a cell line shows of an entry; two drawings of a day are the same when their faces are
// equal position by position.
struct Face {
    MacMonthEntry::Kind kind = MacMonthEntry::Kind::todo;
    QString title;
    std::optional<QString> timeLabel;
    bool isCompleted = false;
    bool isPinned = false;
    bool repeats = false;
    bool operator==(const Face&) const = default;
    static Face of(const MacMonthEntry& entry);
};
} // namespace MacMonthStillRule

// Whether both maps draw the same lines on each of `days` (a day absent from a map draws none).
bool monthFacesMatch(const MacMonthDayEntries& a, const MacMonthDayEntries& b, const std::vector<Date>& days);

// The still snapshots of months a month page turns over: each month's grid days as the
// timeline store previews them, kept until the store's generation, the week start, the zone or
// the set of repeating to-dos changes. Lives with its page. Main thread.
class MacMonthStills {
public:
    struct Key {
        int generation = 0;
        int firstWeekday = 1;
        TimeZone timeZone;
        QSet<Uuid> repeating;
        bool operator==(const Key&) const = default;
    };
    // What the stills read of the timeline store.
    struct Source {
        std::function<int()> generation;
        std::function<MacTimelineDayPreview(Date)> dayPreview;
        static Source of(MacTimelineStore& store);
    };

    // The still of the month of `month`: its grid days that have lines, by day start.
    const MacMonthDayEntries& entries(Date month, const Source& source, int firstWeekday, const QSet<Uuid>& repeating,
                                      const Calendar& calendar);

    const std::optional<Key>& key() const { return m_key; }
    const std::map<Date, MacMonthDayEntries>& months() const { return m_months; }

private:
    std::optional<Key> m_key;
    std::map<Date, MacMonthDayEntries> m_months;
};

} // namespace tev
