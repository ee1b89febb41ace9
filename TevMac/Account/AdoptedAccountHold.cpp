#include "TevMac/Account/AdoptedAccountHold.h"

#include "Platform/Foundation/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tev::AdoptedAccountHold {

QString rawValue(Field field)
{
    switch (field) {
    case Field::firstName: return QStringLiteral("firstName");
    case Field::theme: return QStringLiteral("theme");
    case Field::recoveryKey: return QStringLiteral("recoveryKey");
    }
    return {};
}

std::optional<Field> fieldFromRawValue(const QString& text)
{
    for (Field field : {Field::firstName, Field::theme, Field::recoveryKey})
        if (rawValue(field) == text)
            return field;
    return std::nullopt;
}

void save(const Record& record, const std::optional<Uuid>& userId, UserDefaults& defaults)
{
    if (!userId)
        return;
    QStringList chosen;
    for (Field field : record.chosen)
        chosen << rawValue(field);
    chosen.sort(); // stable on disk; readers treat it as a set
    const QJsonObject object{{QStringLiteral("answers"), record.answers},
                             {QStringLiteral("chosen"), QJsonArray::fromStringList(chosen)}};
    defaults.set(keyPrefix + userId->uuidString(), QJsonDocument(object).toJson(QJsonDocument::Compact));
}

namespace {
std::optional<Record> decodeHold(const QVariant& value)
{
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(value.toByteArray());
    const QJsonObject object = document.object();
    if (!document.isObject() || !object.value(u"answers").isBool() || !object.value(u"chosen").isArray())
        return std::nullopt;
    Record record;
    record.answers = object.value(u"answers").toBool();
    for (const QJsonValue item : object.value(u"chosen").toArray()) {
        const std::optional<Field> field = item.isString() ? fieldFromRawValue(item.toString()) : std::nullopt;
        if (!field)
            return std::nullopt;
        record.chosen.insert(*field);
    }
    return record;
}
} // namespace

std::optional<Record> load(const std::optional<Uuid>& userId, const UserDefaults& defaults)
{
    if (!userId)
        return std::nullopt;
    const QVariant value = defaults.object(keyPrefix + userId->uuidString());
    if (!value.isValid())
        return std::nullopt;
    return decodeHold(value).value_or(Record{true, {}});
}

void removeAll(UserDefaults& defaults)
{
    for (const QString& key : defaults.keys(keyPrefix))
        defaults.removeObject(key);
}

} // namespace tev::AdoptedAccountHold
