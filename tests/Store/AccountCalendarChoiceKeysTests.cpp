#include "Platform/Foundation/UserDefaults.h"
#include "TevCore/EncryptionManager.h"
#include "TevMac/Store/AccountCalendarChoiceKeys.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tev::account_calendar_choice_keys_tests {

namespace Keys = AccountCalendarChoiceKeys;

QString choiceWire(const QByteArray& json, const Uuid& account, const QByteArray& key)
{
    const auto payload = EncryptionManager::encryptForSync(json, key, account, QStringLiteral("default_calendar"), 1);
    return QString::fromLatin1(payload->toBase64());
}

TEST(AccountCalendarChoiceKeys, DecryptsTheProfileValueAndRefusesEmptyTitles)
{
    const QByteArray key(32, '\x07');
    const Uuid account = Uuid::create();
    const QString wire = choiceWire(Keys::encode({"Work", "Office"}), account, key);
    EXPECT_EQ(Keys::decrypt(wire, account, key), (AccountCalendarChoice{"Work", "Office"}));
    EXPECT_EQ(Keys::decrypt(wire.left(8) + "\n" + wire.mid(8), account, key), (AccountCalendarChoice{"Work", "Office"}));
    EXPECT_EQ(Keys::decrypt(choiceWire(Keys::encode({"Family", ""}), account, key), account, key),
              (AccountCalendarChoice{"Family", ""}));
    EXPECT_FALSE(Keys::decrypt(choiceWire(Keys::encode({"", "Office"}), account, key), account, key));
    EXPECT_FALSE(Keys::decrypt(choiceWire(R"({"title":"Work"})", account, key), account, key));
    EXPECT_FALSE(Keys::decrypt(wire, Uuid::create(), key));
    EXPECT_FALSE(Keys::decrypt(QStringLiteral("!!!"), account, key));
}

TEST(AccountCalendarChoiceKeys, CarriesTheDefaultOnlyToAnAccountWithout)
{
    QTemporaryDir dir;
    auto defaults = UserDefaults::atPath(dir.filePath("d.json"));
    const Uuid a = Uuid::create(), b = Uuid::create(), c = Uuid::create();
    defaults->set(Keys::accountDefaultKey(a), QStringLiteral("cal-a"));
    Keys::store({"Home", "Personal"}, a, *defaults);
    Keys::carryDefaultCalendar(a, b, *defaults);
    EXPECT_EQ(defaults->string(Keys::accountDefaultKey(b)), "cal-a");
    EXPECT_EQ(Keys::stored(b, *defaults), (AccountCalendarChoice{"Home", "Personal"}));

    Keys::store({"Work", ""}, c, *defaults);
    Keys::carryDefaultCalendar(a, c, *defaults);
    EXPECT_FALSE(defaults->string(Keys::accountDefaultKey(c)).has_value());
    Keys::carryDefaultCalendar(std::nullopt, c, *defaults);
    Keys::carryDefaultCalendar(a, a, *defaults);
    EXPECT_EQ(Keys::stored(c, *defaults), (AccountCalendarChoice{"Work", ""}));

    defaults->set(QStringLiteral("defaultCalendarWireSeen.") + a.lowercaseString(), QStringLiteral("w1"));
    EXPECT_TRUE(Keys::hasSeenWire("w1", a, *defaults));
    EXPECT_FALSE(Keys::hasSeenWire("w2", a, *defaults));
    Keys::forgetSeenWires(*defaults);
    EXPECT_FALSE(Keys::hasSeenWire("w1", a, *defaults));
    EXPECT_TRUE(Keys::hasStoredDefaultCalendar(a, *defaults));
    EXPECT_FALSE(Keys::hasStoredDefaultCalendar(c, *defaults));
}

} // namespace tev::account_calendar_choice_keys_tests
