#include "TevMac/Store/CalendarPreferences.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Store/EventKitManager.h"

namespace tev {

namespace {

// The Boolean stored under `key`; `fallback` when absent or of another type.
bool storedBool(const UserDefaults& defaults, const char* key, bool fallback)
{
    const QVariant value = defaults.object(QString::fromLatin1(key));
    return value.typeId() == QMetaType::Bool ? value.toBool() : fallback;
}

void postCalendarEventsChanged()
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::CalendarEventsChanged));
}

} // namespace

bool hidesDuplicateAllDayEvents(const UserDefaults& defaults)
{
    return storedBool(defaults, CalendarPreferenceKeys::hideDuplicateAllDayEvents, true);
}

void setHidesDuplicateAllDayEvents(bool hides, UserDefaults& defaults)
{
    if (hides == hidesDuplicateAllDayEvents(defaults))
        return;
    defaults.set(QString::fromLatin1(CalendarPreferenceKeys::hideDuplicateAllDayEvents), hides);
    postCalendarEventsChanged();
}

bool showsDeclinedEvents(const UserDefaults& defaults)
{
    return storedBool(defaults, CalendarPreferenceKeys::showDeclinedEvents, false);
}

void setShowsDeclinedEvents(bool shows, UserDefaults& defaults)
{
    if (shows == showsDeclinedEvents(defaults))
        return;
    defaults.set(QString::fromLatin1(CalendarPreferenceKeys::showDeclinedEvents), shows);
    postCalendarEventsChanged();
    if (EventKitManager* door = EventKitManager::shared())
        door->refreshWidgets();
}

} // namespace tev
