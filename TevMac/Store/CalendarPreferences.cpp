#include "TevMac/Store/CalendarPreferences.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/UserDefaults.h"

namespace tev {

namespace {
const QString declinedKey = QStringLiteral("showDeclinedEvents");
}

bool showsDeclinedEvents(const UserDefaults& defaults)
{
    return defaults.boolValue(declinedKey);
}

void setShowDeclinedEvents(bool show, UserDefaults& defaults)
{
    if (showsDeclinedEvents(defaults) == show)
        return;
    defaults.set(declinedKey, show);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::CalendarEventsChanged));
}

} // namespace tev
