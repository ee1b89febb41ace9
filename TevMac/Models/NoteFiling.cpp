#include "TevMac/Models/NoteFiling.h"

namespace tev {

std::optional<NoteFiling> NoteFiling::latest(const std::optional<NoteFiling>& a, const std::optional<NoteFiling>& b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    if (a->set != b->set)
        return a->set > b->set ? a : b;
    const QString left = a->folderId ? a->folderId->uuidString() : QString();
    const QString right = b->folderId ? b->folderId->uuidString() : QString();
    return right > left ? b : a;
}

Date bumpedSetTime(std::optional<Date> old, Date now)
{
    const Date floorNow = now.roundedDownToSecond();
    if (!old)
        return floorNow;
    const Date next = old->roundedDownToSecond().addingSeconds(1);
    return next > floorNow ? next : floorNow;
}

} // namespace tev

namespace tev {

QJsonObject NoteFiling::toJson(Json::DateEncoding dates) const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), folderId ? QJsonValue(folderId->uuidString()) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("set"), Json::dateValue(set, dates));
    return o;
}

Result<NoteFiling> NoteFiling::fromJson(const QJsonValue& value, Json::DateEncoding dates)
{
    auto object = Json::as<QJsonObject>(value);
    if (!object)
        return object.error();
    auto id = Json::optional<Uuid>(*object, u"id");
    if (!id)
        return id.error();
    auto set = Json::requiredDate(*object, u"set", dates);
    if (!set)
        return set.error();
    return NoteFiling{*id, set->roundedDownToSecond()};
}

} // namespace tev
