#include "TevMac/Models/TodoRepeatRule.h"

#include "Platform/Foundation/Json.h"

#include <QJsonArray>

namespace tev {

namespace {

template <class T>
Result<std::optional<std::vector<T>>> optionalList(const QJsonObject& object, QStringView key)
{
    auto array = Json::optional<QJsonArray>(object, key);
    if (!array)
        return array.error();
    if (!*array)
        return std::optional<std::vector<T>>();
    std::vector<T> items;
    for (const QJsonValue& element : **array) {
        auto item = Json::as<T>(element);
        if (!item)
            return Json::memberError(key, item.error());
        items.push_back(*item);
    }
    return std::optional<std::vector<T>>(std::move(items));
}

} // namespace

Result<TodoRepeatRule> TodoRepeatRule::fromJson(const QJsonObject& object)
{
    TodoRepeatRule rule;
    auto cadence = Json::required<QString>(object, u"cadence");
    if (!cadence)
        return cadence.error();
    rule.cadence = *cadence;
    auto weekdays = optionalList<qint64>(object, u"weekdays");
    if (!weekdays)
        return weekdays.error();
    if (*weekdays)
        rule.weekdays = std::vector<std::int64_t>((*weekdays)->begin(), (*weekdays)->end());
    auto anchorDay = Json::optional<qint64>(object, u"anchorDay");
    if (!anchorDay)
        return anchorDay.error();
    rule.anchorDay = *anchorDay;
    auto anchorMonth = Json::optional<qint64>(object, u"anchorMonth");
    if (!anchorMonth)
        return anchorMonth.error();
    rule.anchorMonth = *anchorMonth;
    auto skipped = optionalList<QString>(object, u"skippedDays");
    if (!skipped)
        return skipped.error();
    rule.skippedDays = *skipped;
    return rule;
}

Result<TodoRepeatRule> TodoRepeatRule::fromJsonText(const QByteArray& text)
{
    auto object = Json::decodeObject(text);
    if (!object)
        return object.error();
    return fromJson(*object);
}

QJsonObject TodoRepeatRule::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("cadence"), cadence);
    if (weekdays) {
        QJsonArray list;
        for (std::int64_t d : *weekdays)
            list.append(QJsonValue(qint64(d)));
        object.insert(QStringLiteral("weekdays"), list);
    }
    if (anchorDay)
        object.insert(QStringLiteral("anchorDay"), QJsonValue(qint64(*anchorDay)));
    if (anchorMonth)
        object.insert(QStringLiteral("anchorMonth"), QJsonValue(qint64(*anchorMonth)));
    if (skippedDays) {
        QJsonArray list;
        for (const QString& d : *skippedDays)
            list.append(d);
        object.insert(QStringLiteral("skippedDays"), list);
    }
    return object;
}

} // namespace tev
