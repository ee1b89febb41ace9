#include "TevMac/Account/AccountPreference.h"

#include "BackendClient/ProfileRecords.h"
#include "Platform/Foundation/UserDefaults.h"

namespace tev {

namespace AccountPreferences {

const QList<AccountPreference>& allCases()
{
    static const QList<AccountPreference> cases{AccountPreference::separatesEvents, AccountPreference::weekStart,
                                                AccountPreference::lateCheckoutHour, AccountPreference::eventAlertTimed,
                                                AccountPreference::eventAlertAllDay, AccountPreference::defaultCalendar};
    return cases;
}

QString rawValue(AccountPreference preference)
{
    switch (preference) {
    case AccountPreference::separatesEvents: return QStringLiteral("separates_events");
    case AccountPreference::weekStart: return QStringLiteral("week_start");
    case AccountPreference::lateCheckoutHour: return QStringLiteral("late_checkout_hour");
    case AccountPreference::eventAlertTimed: return QStringLiteral("event_alert_timed");
    case AccountPreference::eventAlertAllDay: return QStringLiteral("event_alert_all_day");
    case AccountPreference::defaultCalendar: return QStringLiteral("default_calendar");
    }
    return {};
}

std::optional<AccountPreference> fromRawValue(const QString& text)
{
    for (AccountPreference preference : allCases())
        if (rawValue(preference) == text)
            return preference;
    return std::nullopt;
}

} // namespace AccountPreferences

namespace AccountPreferencePending {

namespace {

Set readPreferenceSet(const QString& key, const UserDefaults& defaults)
{
    Set keys;
    const std::optional<QStringList> stored = defaults.stringArray(key);
    if (!stored)
        return keys;
    for (const QString& text : *stored)
        if (auto preference = AccountPreferences::fromRawValue(text))
            keys.insert(*preference);
    return keys;
}

void writePreferenceSet(const Set& keys, const QString& key, UserDefaults& defaults)
{
    QStringList raw;
    for (AccountPreference preference : keys)
        raw << AccountPreferences::rawValue(preference);
    raw.sort();
    defaults.set(key, raw);
}

} // namespace

Set pending(const std::optional<Uuid>& userId, const UserDefaults& defaults);
void savePending(const Set& keys, const std::optional<Uuid>& userId, UserDefaults& defaults);

namespace {
void addPending(const std::optional<Uuid>& userId, UserDefaults& defaults, AccountPreference preference)
{
    savePending(pending(userId, defaults) | Set{preference}, userId, defaults);
}
} // namespace

ServerPreferences ServerPreferences::from(const UserProfileResponse* profile)
{
    ServerPreferences server;
    if (!profile)
        return server;
    server.separatesEvents = profile->separatesEvents;
    server.weekStart = profile->weekStart;
    server.lateCheckoutHour = profile->lateCheckoutHour;
    server.eventAlertTimed = profile->eventAlertTimed;
    server.eventAlertAllDay = profile->eventAlertAllDay;
    server.defaultCalendar = profile->defaultCalendar;
    return server;
}

Set ServerPreferences::presentKeys() const
{
    Set keys;
    if (separatesEvents)
        keys.insert(AccountPreference::separatesEvents);
    if (weekStart)
        keys.insert(AccountPreference::weekStart);
    if (lateCheckoutHour)
        keys.insert(AccountPreference::lateCheckoutHour);
    if (eventAlertTimed)
        keys.insert(AccountPreference::eventAlertTimed);
    if (eventAlertAllDay)
        keys.insert(AccountPreference::eventAlertAllDay);
    if (defaultCalendar)
        keys.insert(AccountPreference::defaultCalendar);
    return keys;
}

Set pending(const std::optional<Uuid>& userId, const UserDefaults& defaults)
{
    return userId ? readPreferenceSet(pendingPrefix + userId->uuidString(), defaults) : Set{};
}

void savePending(const Set& keys, const std::optional<Uuid>& userId, UserDefaults& defaults)
{
    if (!userId)
        return;
    const QString key = pendingPrefix + userId->uuidString();
    if (keys.isEmpty())
        defaults.removeObject(key);
    else
        writePreferenceSet(keys, key, defaults);
}

void clearPending(const Set& keys, const std::optional<Uuid>& userId, UserDefaults& defaults)
{
    if (keys.isEmpty() || !userId)
        return;
    savePending(pending(userId, defaults) - keys, userId, defaults);
}

void movePending(const std::optional<Uuid>& from, const std::optional<Uuid>& to, UserDefaults& defaults)
{
    if (!from || !to || *from == *to)
        return;
    const Set outgoing = pending(from, defaults);
    if (outgoing.isEmpty())
        return;
    savePending(pending(to, defaults) | outgoing, to, defaults);
    defaults.removeObject(pendingPrefix + from->uuidString());
}

Set carrySet(const std::optional<Uuid>& leaving, const std::optional<Uuid>& snapshotId,
             const ServerPreferences& snapshot, const UserDefaults& defaults)
{
    if (!leaving)
        return {};
    Set keys = pending(leaving, defaults);
    if (snapshotId && *snapshotId == *leaving)
        keys |= snapshot.presentKeys();
    return keys;
}

void saveCarried(const Set& keys, const std::optional<Uuid>& userId, UserDefaults& defaults)
{
    if (!userId || keys.isEmpty())
        return;
    writePreferenceSet(keys, carriedPrefix + userId->uuidString(), defaults);
}

Set takeCarried(const std::optional<Uuid>& userId, UserDefaults& defaults)
{
    if (!userId)
        return {};
    const QString key = carriedPrefix + userId->uuidString();
    Set keys = readPreferenceSet(key, defaults);
    defaults.removeObject(key);
    return keys;
}

Set missingOnServer(const Set& keys, const ServerPreferences& server)
{
    return keys - server.presentKeys();
}

void removeAll(UserDefaults& defaults)
{
    for (const QString& prefix : {pendingPrefix, carriedPrefix})
        for (const QString& key : defaults.keys(prefix))
            defaults.removeObject(key);
}

void backfillDeviceSettings(const std::optional<Uuid>& userId, UserDefaults& defaults, const UserDefaults& shared)
{
    if (!userId || defaults.boolValue(deviceBackfillKey))
        return;
    defaults.set(deviceBackfillKey, true);
    // Earlier builds kept a per-user flag; its presence means they already backfilled.
    if (!defaults.keys(deviceBackfillKey + QLatin1Char('.')).isEmpty())
        return;
    if (shared.object(QStringLiteral("TevSeparateEventsFromTodos")).isValid())
        addPending(userId, defaults, AccountPreference::separatesEvents);
    if (defaults.object(QStringLiteral("TevWeekStart")).isValid())
        addPending(userId, defaults, AccountPreference::weekStart);
    if (shared.object(QStringLiteral("TevLateCheckoutHour")).isValid())
        addPending(userId, defaults, AccountPreference::lateCheckoutHour);
}

void backfillEventSettings(const std::optional<Uuid>& userId, UserDefaults& defaults)
{
    if (!userId || defaults.boolValue(eventBackfillKey))
        return;
    defaults.set(eventBackfillKey, true);
    if (defaults.object(QStringLiteral("TevEventDefaultAlert.timed")).isValid())
        addPending(userId, defaults, AccountPreference::eventAlertTimed);
    if (defaults.object(QStringLiteral("TevEventDefaultAlert.allDay")).isValid())
        addPending(userId, defaults, AccountPreference::eventAlertAllDay);
    if (defaults.string(QStringLiteral("preferredDefaultCalendarId.") + userId->lowercaseString())
        || defaults.string(QStringLiteral("preferredDefaultCalendarId")))
        addPending(userId, defaults, AccountPreference::defaultCalendar);
}

} // namespace AccountPreferencePending
} // namespace tev
