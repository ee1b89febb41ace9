#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <set>

namespace tev {

// The presets of the habit days picker and the repeat tray, in pill order.
enum class MacHabitDaysPreset { everyDay, weekdays, weekends };

namespace MacHabitDaysPresets {

inline constexpr std::array<MacHabitDaysPreset, 3> allCases{MacHabitDaysPreset::everyDay,
                                                            MacHabitDaysPreset::weekdays,
                                                            MacHabitDaysPreset::weekends};

// Weekday numbers, 1 = Sunday … 7 = Saturday.
const std::set<std::int64_t>& days(MacHabitDaysPreset preset);
// "Every day", "Weekdays", "Weekends".
QString trayLabel(MacHabitDaysPreset preset);

} // namespace MacHabitDaysPresets
} // namespace tev
