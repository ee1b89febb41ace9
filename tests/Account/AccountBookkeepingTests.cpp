// The adopted-account hold and the account-preference bookkeeping kept in user defaults.
#include "BackendClient/ProfileRecords.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Account/AccountPreference.h"
#include "TevMac/Account/AccountPreferenceDevice.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Store/LateCheckoutHour.h"
#include "TevMac/Account/AccountPreferenceValues.h"
#include "TevMac/Account/AdoptedAccountHold.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace AccountBookkeepingTests {
using namespace tev;
using AccountPreferencePending::Set;
using Field = AdoptedAccountHold::Field;

class Bookkeeping : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
    std::shared_ptr<UserDefaults> shared = UserDefaults::atPath(dir.filePath(QStringLiteral("group.json")));
    const Uuid a = *Uuid::fromString(QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000A"));
    const Uuid b = *Uuid::fromString(QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000B"));
};

TEST_F(Bookkeeping, AnUnreadableHoldHoldsEverything)
{
    const QString key = AdoptedAccountHold::keyPrefix + a.uuidString();
    for (const QVariant& stored : {QVariant(QByteArray(R"({"answers":false,"chosen":["birthday"]})")),
                                   QVariant(QStringLiteral("a string")), QVariant(QByteArray(R"({"chosen":[]})"))}) {
        defaults->set(key, stored);
        EXPECT_EQ(AdoptedAccountHold::load(a, *defaults), (AdoptedAccountHold::Record{true, {}}));
    }
    AdoptedAccountHold::save({false, {Field::theme, Field::theme, Field::firstName}}, a, *defaults);
    EXPECT_EQ(AdoptedAccountHold::load(a, *defaults), (AdoptedAccountHold::Record{false, {Field::theme, Field::firstName}}));
    EXPECT_FALSE(AdoptedAccountHold::load(b, *defaults));
    EXPECT_FALSE(AdoptedAccountHold::load(std::nullopt, *defaults));
    AdoptedAccountHold::removeAll(*defaults);
    EXPECT_FALSE(AdoptedAccountHold::load(a, *defaults));
}

TEST_F(Bookkeeping, PendingSetsAreStoredSortedAndEmptySetsRemoveTheirKey)
{
    AccountPreferencePending::savePending({AccountPreference::weekStart, AccountPreference::separatesEvents}, a, *defaults);
    EXPECT_EQ(defaults->stringArray(AccountPreferencePending::pendingPrefix + a.uuidString()),
              QStringList({"separates_events", "week_start"}));
    defaults->set(AccountPreferencePending::pendingPrefix + b.uuidString(),
                  QStringList({"Week_Start", "late_checkout_hour", "late_checkout_hour"}));
    EXPECT_EQ(AccountPreferencePending::pending(b, *defaults), Set({AccountPreference::lateCheckoutHour}));

    AccountPreferencePending::movePending(a, b, *defaults);
    EXPECT_TRUE(AccountPreferencePending::pending(a, *defaults).isEmpty());
    EXPECT_EQ(AccountPreferencePending::pending(b, *defaults).size(), 3);
    AccountPreferencePending::clearPending(AccountPreferencePending::pending(b, *defaults), b, *defaults);
    EXPECT_FALSE(defaults->object(AccountPreferencePending::pendingPrefix + b.uuidString()).isValid());
}

TEST_F(Bookkeeping, TheCarryTakesPendingKeysAndTheOutgoingAccountsServerValues)
{
    AccountPreferencePending::savePending({AccountPreference::separatesEvents}, a, *defaults);
    UserProfileResponse profile;
    profile.weekStart = QStringLiteral("monday");
    const auto server = AccountPreferencePending::ServerPreferences::from(&profile);
    EXPECT_EQ(AccountPreferencePending::carrySet(a, a, server, *defaults),
              Set({AccountPreference::separatesEvents, AccountPreference::weekStart}));
    EXPECT_EQ(AccountPreferencePending::carrySet(a, b, server, *defaults), Set({AccountPreference::separatesEvents}));

    // The incoming account already has a week start of its own: only the rest is offered.
    AccountPreferencePending::saveCarried({AccountPreference::separatesEvents, AccountPreference::weekStart}, b, *defaults);
    const Set carried = AccountPreferencePending::takeCarried(b, *defaults);
    EXPECT_EQ(AccountPreferencePending::missingOnServer(carried, server), Set({AccountPreference::separatesEvents}));
    EXPECT_TRUE(AccountPreferencePending::takeCarried(b, *defaults).isEmpty());
}

TEST_F(Bookkeeping, BackfillsMarkOnlyWhatWasEverSetAndRunOnce)
{
    shared->set(QStringLiteral("TevLateCheckoutHour"), 2);
    defaults->set(QStringLiteral("TevEventDefaultAlert.timed"), -600.0);
    AccountPreferencePending::backfillDeviceSettings(a, *defaults, *shared);
    AccountPreferencePending::backfillEventSettings(a, *defaults);
    EXPECT_EQ(AccountPreferencePending::pending(a, *defaults),
              Set({AccountPreference::lateCheckoutHour, AccountPreference::eventAlertTimed}));

    // Once per installation, and an earlier build's per-user flag means it already ran.
    AccountPreferencePending::savePending({}, a, *defaults);
    AccountPreferencePending::backfillDeviceSettings(a, *defaults, *shared);
    EXPECT_TRUE(AccountPreferencePending::pending(a, *defaults).isEmpty());
    defaults->removeObject(AccountPreferencePending::deviceBackfillKey);
    defaults->set(AccountPreferencePending::deviceBackfillKey + QStringLiteral(".") + b.uuidString(), true);
    AccountPreferencePending::backfillDeviceSettings(a, *defaults, *shared);
    EXPECT_TRUE(AccountPreferencePending::pending(a, *defaults).isEmpty());
    EXPECT_TRUE(defaults->boolValue(AccountPreferencePending::deviceBackfillKey));
}

} // namespace AccountBookkeepingTests

namespace AccountBookkeepingTests {

TEST(AccountPreferenceUpdate, ServerValuesReplaceDeviceValuesOnlyWhenValidChangedAndNotPending)
{
    AccountPreferenceValues device;
    device.eventAlertTimed = -600;
    // The editor's choices: "none" or a multiple of five minutes up to an hour before.
    const AccountPreferenceUpdate::AlertReader reader = [](const QString& text, bool) -> std::optional<std::optional<double>> {
        if (text == u"none")
            return std::optional<double>();
        bool ok = false;
        const int seconds = text.toInt(&ok);
        if (!ok || seconds > 0 || seconds < -3600 || seconds % 300 != 0)
            return std::nullopt;
        return std::optional<double>(seconds);
    };
    struct Case {
        const char* name;
        AccountPreferencePending::ServerPreferences server;
        AccountPreferencePending::Set pending;
        AccountPreferenceUpdate expected;
    };
    AccountPreferenceUpdate mondayUpdate;
    mondayUpdate.weekStart = WeekStart::monday;
    AccountPreferenceUpdate four;
    four.lateCheckoutHour = 4;
    AccountPreferenceUpdate noAlert;
    noAlert.eventAlertTimed = std::optional<double>();
    const auto server = [](std::optional<bool> separates, std::optional<QString> week, std::optional<qint64> hour,
                           std::optional<QString> timed) {
        AccountPreferencePending::ServerPreferences values;
        values.separatesEvents = separates;
        values.weekStart = std::move(week);
        values.lateCheckoutHour = hour;
        values.eventAlertTimed = std::move(timed);
        return values;
    };
    const QString monday = QStringLiteral("monday");
    const Case cases[] = {
        {"monday", server(std::nullopt, monday, std::nullopt, std::nullopt), {}, mondayUpdate},
        {"capitalised week start", server(std::nullopt, QStringLiteral("Monday"), std::nullopt, std::nullopt), {}, {}},
        {"unknown week start", server(std::nullopt, QStringLiteral("sat"), std::nullopt, std::nullopt), {}, {}},
        {"pending week start", server(std::nullopt, monday, std::nullopt, std::nullopt), {AccountPreference::weekStart}, {}},
        {"hour 3", server(std::nullopt, std::nullopt, 3, std::nullopt), {}, {}},
        {"hour 4", server(std::nullopt, std::nullopt, 4, std::nullopt), {}, four},
        {"same separation", server(false, std::nullopt, std::nullopt, std::nullopt), {}, {}},
        {"alert off", server(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("none")), {}, noAlert},
        {"same alert", server(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("-600")), {}, {}},
        {"alert not a choice", server(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("-601")), {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccountPreferenceUpdate::decide(device, c.pending, c.server, reader), c.expected) << c.name;
}

TEST(AccountPreferenceValues, APatchCarriesOnlyTheGivenKeys)
{
    AccountPreferenceValues device;
    device.weekStart = WeekStart::monday;
    device.eventAlertAllDay = -899.6;
    UserProfilePatchRequest patch;
    device.apply({AccountPreference::weekStart, AccountPreference::eventAlertAllDay}, std::nullopt, patch);
    EXPECT_EQ(patch.weekStart, QStringLiteral("monday"));
    EXPECT_EQ(patch.eventAlertAllDay, QStringLiteral("-900"));
    EXPECT_FALSE(patch.separatesEvents);
    EXPECT_FALSE(patch.eventAlertTimed);
}

} // namespace AccountBookkeepingTests

namespace AccountBookkeepingTests {

TEST_F(Bookkeeping, AServerUpdateIsWrittenToTheDeviceAndReadBack)
{
    setSeparatesEventsFromTodos(false);
    setLateCheckoutHour(5);
    int refreshes = 0;
    const auto refresh = [&] { ++refreshes; };

    // Alerts alone never refresh the widgets; "no alert" removes the stored offset.
    defaults->set(AccountPreferenceDevice::timedAlertKey, -600.0);
    AccountPreferenceUpdate alerts;
    alerts.eventAlertTimed = std::optional<double>();
    alerts.eventAlertAllDay = std::optional<double>(-3600);
    AccountPreferenceDevice::apply(alerts, *defaults, refresh);
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(defaults->object(AccountPreferenceDevice::timedAlertKey).isValid());

    AccountPreferenceUpdate layout;
    layout.separatesEvents = true;
    layout.weekStart = WeekStart::monday;
    layout.lateCheckoutHour = 2;
    AccountPreferenceDevice::apply(layout, *defaults, refresh);
    EXPECT_EQ(refreshes, 1);
    AccountPreferenceDevice::apply({}, *defaults, refresh);
    EXPECT_EQ(refreshes, 1);

    const AccountCalendarChoice choice {QStringLiteral("Home"), QStringLiteral("Local")};
    const AccountPreferenceValues now = AccountPreferenceDevice::current(*defaults, [&] { return std::optional(choice); });
    EXPECT_TRUE(now.separatesEvents);
    EXPECT_EQ(now.weekStart, WeekStart::monday);
    EXPECT_EQ(now.lateCheckoutHour, 2);
    EXPECT_EQ(now.eventAlertTimed, std::nullopt);
    EXPECT_EQ(now.eventAlertAllDay, std::optional<double>(-3600));
    EXPECT_EQ(now.defaultCalendar, std::optional(choice));

    // A stored alert that is not a number reads as no alert.
    defaults->set(AccountPreferenceDevice::allDayAlertKey, QStringLiteral("soon"));
    EXPECT_EQ(AccountPreferenceDevice::current(*defaults).eventAlertAllDay, std::nullopt);
    setSeparatesEventsFromTodos(false);
    setLateCheckoutHour(5);
}

} // namespace AccountBookkeepingTests
