#include "TevMac/Models/GroceryDocument.h"

#include "Platform/Foundation/Json.h"
#include "TevMac/Models/GroceryLogic.h"
#include "TevMac/Models/ModelText.h"

#include <QJsonArray>
#include <cmath>

namespace tev {

namespace {

QJsonValue seconds1970(Date date)
{
    const double s = date.secondsSince1970();
    if (std::floor(s) == s && std::fabs(s) < 9e15)
        return QJsonValue(qint64(s));
    return QJsonValue(s);
}

// Absent and null read as none; a non-number fails.
bool readGroceryDate(const QJsonObject& object, QStringView key, std::optional<Date>& out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isDouble())
        return false;
    out = Date::fromSecondsSince1970(value.toDouble());
    return true;
}

std::optional<GroceryItem::Naming> readNaming(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue name = object.value(u"name");
    const QJsonValue at = object.value(u"at");
    if (!name.isString() || !at.isDouble())
        return std::nullopt;
    return GroceryItem::Naming{name.toString(), Date::fromSecondsSince1970(at.toDouble())};
}

} // namespace

std::optional<Date> GroceryItem::namingTime() const
{
    if (nameSetAt)
        return nameSetAt;
    if (replacedNaming)
        return replacedNaming->at;
    return std::nullopt;
}

GroceryItem GroceryItem::normalized() const
{
    GroceryItem item = *this;
    item.name = name.trimmed();
    if (isOnList())
        item.crossedAt.reset();
    else
        item.stagedAt.reset();
    if (item.nameSetAt)
        item.replacedNaming.reset();
    return item;
}

void GroceryItem::rename(const QString& newName, Date now)
{
    if (newName == name)
        return;
    const std::optional<Date> previous = namingTime();
    name = newName;
    nameSetAt = GroceryLogic::stamp(now, previous);
    replacedNaming.reset();
}

std::optional<GroceryItem> GroceryItem::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(u"id");
    const QJsonValue name = object.value(u"name");
    if (!id.isString() || !name.isString())
        return std::nullopt;
    GroceryItem item;
    const std::optional<Uuid> uuid = Uuid::fromString(id.toString());
    if (!uuid)
        return std::nullopt;
    item.id = *uuid;
    item.name = name.toString();
    if (!readGroceryDate(object, u"stagedAt", item.stagedAt) || !readGroceryDate(object, u"crossedAt", item.crossedAt))
        return std::nullopt;
    if (const std::optional<Naming> naming = readNaming(object.value(u"named"))) {
        // Scalar-for-scalar: canonically equal but differently composed names differ.
        if (naming->name == item.name)
            item.nameSetAt = naming->at;
        else
            item.replacedNaming = naming;
    }
    return item;
}

QJsonObject GroceryItem::toJson() const
{
    QJsonObject object;
    object.insert(u"id", id.uuidString());
    object.insert(u"name", name);
    if (stagedAt)
        object.insert(u"stagedAt", seconds1970(*stagedAt));
    if (crossedAt)
        object.insert(u"crossedAt", seconds1970(*crossedAt));
    if (nameSetAt)
        object.insert(u"named", QJsonObject{{"name", name}, {"at", seconds1970(*nameSetAt)}});
    else if (replacedNaming)
        object.insert(u"named", QJsonObject{{"name", replacedNaming->name}, {"at", seconds1970(replacedNaming->at)}});
    return object;
}

std::optional<GroceryDocument> GroceryDocument::decode(const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return std::nullopt;
    Result<QJsonObject> root = Json::decodeObject(*bytes);
    if (!root)
        return std::nullopt;
    GroceryDocument document;
    const QJsonValue items = root->value(u"items");
    if (!items.isUndefined() && !items.isNull()) {
        if (!items.isArray())
            return std::nullopt;
        for (const QJsonValue& element : items.toArray()) {
            std::optional<GroceryItem> item = GroceryItem::fromJson(element);
            if (!item)
                return std::nullopt;
            document.items.push_back(std::move(*item));
        }
    }
    document.items = GroceryLogic::repairingDuplicateIds(std::move(document.items));
    return document;
}

QJsonObject GroceryDocument::toJson() const
{
    QJsonArray array;
    for (const GroceryItem& item : items)
        array.append(item.toJson());
    return QJsonObject{{"version", 1}, {"items", array}};
}

QByteArray GroceryDocument::encode() const
{
    return Json::encode(toJson()).valueOr(QByteArray());
}

QString GroceryDocument::plainText() const
{
    QStringList names;
    for (const GroceryItem& item : items)
        names << item.name;
    return names.join(u'\n');
}

QString GroceryDocument::defaultTitle()
{
    static const QString title = ModelText::localized(QStringLiteral("Grocery list"));
    return title;
}

} // namespace tev
