#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/QuitRecord.h"

#include <QString>
#include <optional>
#include <vector>

namespace tev {

struct Habit;

// Tries, boundaries, day counts and captions of quit habits. Pure functions of their inputs.
namespace QuitLogic {

struct Attempt {
    Uuid id; // the slip that ended the try; the all-zero id for the open try
    int number = 1;
    Date start;
    std::optional<Date> end;
    std::optional<QString> lesson;
    bool operator==(const Attempt&) const = default;
};

struct StartOver {
    Uuid slip;
    bool operator==(const StartOver&) const = default;
};

struct Boundary {
    // The live slip with this id, or (none) the record's start.
    std::optional<Uuid> slip;
    static Boundary since() { return {}; }
    static Boundary ofSlip(Uuid id) { return {id}; }
    bool isSince() const { return !slip.has_value(); }
    bool operator==(const Boundary&) const = default;
};

struct BoundaryMove {
    Boundary boundary;
    Date to;
    bool operator==(const BoundaryMove&) const = default;
};

std::vector<Attempt> attempts(const QuitRecord& record, Date fallbackStart);
Boundary lastBoundary(const QuitRecord& record);
std::optional<Date> previousTryStart(const QuitRecord& record, Date fallbackStart);
// Whole elapsed days: one more each time `to` passes `from`'s time of day on a later date.
int wholeDaysBetween(Date from, Date to, const Calendar& calendar);
std::int64_t habitFreeDays(const std::vector<Habit>& habits, Date now, const Calendar& calendar);
QString untilNextDayCaption(double seconds);
QString currentTryCaption(int number, std::int64_t days);
QString endedTryCaption(int number, std::int64_t days);

} // namespace QuitLogic
} // namespace tev
