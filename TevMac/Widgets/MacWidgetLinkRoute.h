#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"

#include <QString>
#include <optional>

namespace tev {

// A widget link that opens a place directly: a day of the plan, a habit, a goal, today's
// habits, the notes, or a new habit, goal or countdown. Links without a route are left to the
// coordinator's general deep links.
struct MacWidgetLinkRoute {
    enum class Kind { calendarDay, habit, goal, habitsToday, notes, newHabit, newGoal, newCountdown };
    Kind kind = Kind::habitsToday;
    std::optional<Date> day; // calendarDay: a start of day
    std::optional<Uuid> id;  // habit, goal

    // The link's route, read from its text (the host as written, lower-cased); none for a
    // link of another scheme or outside the grammar. `today` is the open day.
    static std::optional<MacWidgetLinkRoute> parse(const QString& link, Date today, const QString& scheme,
                                                   const Calendar& calendar);
    // "YYYY-MM-DD" as the start of that day in `calendar`; none for anything else.
    static std::optional<Date> parseDay(const QString& word, const Calendar& calendar);

    bool operator==(const MacWidgetLinkRoute& other) const = default;
};

} // namespace tev
