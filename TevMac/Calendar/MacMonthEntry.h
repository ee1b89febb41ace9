#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Calendar/MacTimelineDayPreview.h"
#include "TevMac/Store/CalendarEventValues.h"

#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace tev {

// One line of a month cell: an all-day event, a timed event or a to-do of the day.
struct MacMonthEntry {
    enum class Kind { allDay, timed, todo };

    // The identity of a line in lists: its item key and, for an event, its occurrence.
    struct LineKey {
        QString id;
        std::optional<EventOccurrenceRef> event;
        bool operator==(const LineKey&) const = default;
    };

    QString id;
    std::optional<EventOccurrenceRef> event;
    Kind kind = Kind::todo;
    QString title;
    std::optional<QString> timeLabel;
    bool isCompleted = false;
    double order = 0;
    bool isPinned = false;
    bool allowsModifications = true;
    std::optional<Date> completedAt;
    QString tooltip;
    bool repeats = false;

    LineKey lineKey() const { return {id, event}; }
    bool operator==(const MacMonthEntry&) const = default;

    // A day's lines from a timeline preview, in cell order: the chips, then the pinned, plan and
    // record rows numbered along one sequence. To-dos whose id is in `repeating` carry the
    // repeat mark; events never do.
    static std::vector<MacMonthEntry> entries(const MacTimelineDayPreview& preview, const QSet<Uuid>& repeating);

    // Cell order (stable): all-day lines first in their given order; then pinned before
    // unpinned, smaller order first, a to-do before a timed event at equal order, else input
    // order.
    static std::vector<MacMonthEntry> cellOrdered(std::vector<MacMonthEntry> entries);
    // Stable sort by the occurrence's start; to-dos (no occurrence) after every event.
    static void sortByStart(std::vector<MacMonthEntry>& entries);
    // The timed events and to-dos of a day, in cell order.
    static std::vector<MacMonthEntry> planEntries(const std::vector<MacMonthEntry>& entries);
};

size_t qHash(const MacMonthEntry::LineKey& key, size_t seed = 0) noexcept;

} // namespace tev
