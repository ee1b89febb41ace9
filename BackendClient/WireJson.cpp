#include "BackendClient/WireJson.h"

#include "BackendClient/BackendDateParser.h"

namespace tev::WireJson {

Result<QJsonObject> object(const QJsonValue& value)
{
    return Json::as<QJsonObject>(value);
}

Result<Date> requiredDate(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return Json::missingKeyError(key);
    auto date = BackendDateParser::decodeDate(value);
    if (!date)
        return Json::memberError(key, date.error());
    return date;
}

Result<std::optional<Date>> optionalDate(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<Date>();
    auto date = requiredDate(object, key);
    if (!date)
        return date.error();
    return std::optional<Date>(date.value());
}

Result<JSONValue> presentValue(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return Json::missingKeyError(key);
    return JSONValue::fromJson(value);
}

Result<QUrl> requiredURL(const QJsonObject& object, QStringView key)
{
    auto text = Json::required<QString>(object, key);
    if (!text)
        return text.error();
    const QUrl url(text.value(), QUrl::StrictMode);
    if (text->isEmpty() || !url.isValid() || url.isRelative())
        return Json::memberError(key, Error{QStringLiteral("json_type_mismatch"), QStringLiteral("not a valid URL")});
    return url;
}

Result<std::optional<QUrl>> optionalURL(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QUrl>();
    auto url = requiredURL(object, key);
    if (!url)
        return url.error();
    return std::optional<QUrl>(url.value());
}

} // namespace tev::WireJson
