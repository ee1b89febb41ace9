#include "TevMac/Store/AccountCalendarChoiceKeys.h"

#include "Platform/Foundation/UserDefaults.h"
#include "TevCore/EncryptionManager.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tev::AccountCalendarChoiceKeys {

namespace {
QString choiceKey(const Uuid& account) { return QStringLiteral("preferredDefaultCalendarChoice.") + account.lowercaseString(); }
QString wireKey(const Uuid& account) { return QStringLiteral("defaultCalendarWireSeen.") + account.lowercaseString(); }
} // namespace

QString plainDefaultKey() { return QStringLiteral("preferredDefaultCalendarId"); }

QString accountDefaultKey(const Uuid& account) { return plainDefaultKey() + QLatin1Char('.') + account.lowercaseString(); }

QByteArray encode(const AccountCalendarChoice& choice)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("title"), choice.title}, {QStringLiteral("account"), choice.account}})
        .toJson(QJsonDocument::Compact);
}

std::optional<AccountCalendarChoice> decode(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue title = object.value(QStringLiteral("title"));
    const QJsonValue account = object.value(QStringLiteral("account"));
    if (!title.isString() || !account.isString())
        return std::nullopt;
    return AccountCalendarChoice{title.toString(), account.toString()};
}

std::optional<AccountCalendarChoice> stored(const std::optional<Uuid>& account, const UserDefaults& defaults)
{
    if (!account)
        return std::nullopt;
    const auto data = defaults.data(choiceKey(*account));
    return data ? decode(*data) : std::nullopt;
}

void store(const AccountCalendarChoice& choice, const std::optional<Uuid>& account, UserDefaults& defaults)
{
    if (account)
        defaults.set(choiceKey(*account), encode(choice));
}

bool hasSeenWire(const QString& wire, const Uuid& account, const UserDefaults& defaults)
{
    const auto seen = defaults.string(wireKey(account));
    return seen && *seen == wire;
}

void forgetSeenWires(UserDefaults& defaults)
{
    for (const QString& key : defaults.keys(QStringLiteral("defaultCalendarWireSeen.")))
        defaults.removeObject(key);
}

std::optional<AccountCalendarChoice> decrypt(const QString& wire, const Uuid& account, QByteArrayView key)
{
    // Characters outside the Base64 alphabet are skipped.
    const QByteArray payload = QByteArray::fromBase64(wire.toUtf8());
    if (payload.isEmpty())
        return std::nullopt;
    const auto plain =
        EncryptionManager::decryptFromSync(payload, key, account, QStringLiteral("default_calendar"), 1);
    if (!plain)
        return std::nullopt;
    auto choice = decode(*plain);
    if (!choice || choice->title.isEmpty())
        return std::nullopt;
    return choice;
}

bool hasStoredDefaultCalendar(const Uuid& account, const UserDefaults& defaults)
{
    return defaults.string(accountDefaultKey(account)).has_value() || defaults.string(plainDefaultKey()).has_value();
}

void carryDefaultCalendar(const std::optional<Uuid>& from, const std::optional<Uuid>& to, UserDefaults& defaults)
{
    if (!from || !to || *from == *to)
        return;
    if (defaults.string(accountDefaultKey(*to)) || stored(to, defaults))
        return;
    if (const auto id = defaults.string(accountDefaultKey(*from)))
        defaults.set(accountDefaultKey(*to), *id);
    if (const auto choice = stored(from, defaults))
        store(*choice, to, defaults);
}

} // namespace tev::AccountCalendarChoiceKeys
