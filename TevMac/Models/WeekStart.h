#pragma once

#include <QString>
#include <optional>

namespace tev {

class UserDefaults;

// The weekday on which the planner's weeks begin, stored as text under "TevWeekStart".
enum class WeekStart { sunday, monday };

namespace WeekStarts {

inline constexpr char defaultsKey[] = "TevWeekStart";

// Only the exact lower-case words "sunday" and "monday".
std::optional<WeekStart> fromRawValue(const QString& text);
QString rawValue(WeekStart weekStart);
// The calendar's first weekday (1 = Sunday, 2 = Monday).
int firstWeekday(WeekStart weekStart);

// The stored setting of `defaults`: "monday" exactly gives monday; anything else, absent
// included, sunday.
WeekStart read(const UserDefaults& defaults);

// The setting in appDefaults. Read fresh every time; the first read creates the process's
// MacWeekStartSignal, which tells readers when the setting changes.
WeekStart current();

} // namespace WeekStarts
} // namespace tev
