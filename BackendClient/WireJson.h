#pragma once

#include "BackendClient/JSONValue.h"
#include "Platform/Foundation/Json.h"

#include <QList>
#include <QUrl>

#include <optional>

namespace tev::WireJson {

// Readers for wire records: keys exactly as declared, a required key absent or null fails,
// an optional one absent or null is none, a value of the wrong type always fails.

Result<QJsonObject> object(const QJsonValue& value);

// Dates are ISO-8601 text, with or without fractional seconds.
Result<Date> requiredDate(const QJsonObject& object, QStringView key);
Result<std::optional<Date>> optionalDate(const QJsonObject& object, QStringView key);

// Any JSON value, null included; only an absent key fails.
Result<JSONValue> presentValue(const QJsonObject& object, QStringView key);

// An absolute URL; the empty text and text that is not a URL fail.
Result<QUrl> requiredURL(const QJsonObject& object, QStringView key);
Result<std::optional<QUrl>> optionalURL(const QJsonObject& object, QStringView key);

// An array whose elements each read with T::fromJson; one bad element fails the list.
template <class T>
Result<QList<T>> requiredList(const QJsonObject& object, QStringView key)
{
    auto array = Json::required<QJsonArray>(object, key);
    if (!array)
        return array.error();
    QList<T> list;
    list.reserve(array->size());
    for (const QJsonValue& element : array.value()) {
        Result<T> item = T::fromJson(element);
        if (!item)
            return Json::memberError(key, item.error());
        list.append(std::move(item).value());
    }
    return list;
}

// Writes `value` under `key` only when present.
template <class T>
void insertIfPresent(QJsonObject& object, const QString& key, const std::optional<T>& value)
{
    if (value)
        object.insert(key, QJsonValue(*value));
}

} // namespace tev::WireJson
