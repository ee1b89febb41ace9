#include "TevMac/Models/MacHabitDaysPreset.h"

#include "TevMac/Models/ModelText.h"

namespace tev::MacHabitDaysPresets {

const std::set<std::int64_t>& days(MacHabitDaysPreset preset)
{
    static const std::set<std::int64_t> everyDay{1, 2, 3, 4, 5, 6, 7};
    static const std::set<std::int64_t> weekdays{2, 3, 4, 5, 6};
    static const std::set<std::int64_t> weekends{1, 7};
    switch (preset) {
    case MacHabitDaysPreset::weekdays:
        return weekdays;
    case MacHabitDaysPreset::weekends:
        return weekends;
    case MacHabitDaysPreset::everyDay:
        break;
    }
    return everyDay;
}

QString trayLabel(MacHabitDaysPreset preset)
{
    switch (preset) {
    case MacHabitDaysPreset::weekdays:
        return ModelText::localized(QStringLiteral("Weekdays"));
    case MacHabitDaysPreset::weekends:
        return ModelText::localized(QStringLiteral("Weekends"));
    case MacHabitDaysPreset::everyDay:
        break;
    }
    return ModelText::localized(QStringLiteral("Every day"));
}

} // namespace tev::MacHabitDaysPresets
