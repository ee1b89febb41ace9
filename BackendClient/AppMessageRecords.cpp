#include "BackendClient/AppMessageRecords.h"

#include "BackendClient/WireJson.h"

namespace tev {

Result<AppMessageRow> AppMessageRow::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    AppMessageRow row;
    TEV_JSON_TAKE(row.id, Json::required<QString>(*object, u"id"));
    TEV_JSON_TAKE(row.icon, Json::required<QString>(*object, u"icon"));
    TEV_JSON_TAKE(row.title, Json::required<QString>(*object, u"title"));
    TEV_JSON_TAKE(row.body, Json::required<QString>(*object, u"body"));
    TEV_JSON_TAKE(row.buttonText, Json::optional<QString>(*object, u"button_text"));
    TEV_JSON_TAKE(row.buttonUrl, Json::optional<QString>(*object, u"button_url"));
    TEV_JSON_TAKE(row.expiresAt, WireJson::optionalDate(*object, u"expires_at"));
    return row;
}

Result<AppMessagesResponse> AppMessagesResponse::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    AppMessagesResponse response;
    TEV_JSON_TAKE(response.messages, WireJson::requiredList<AppMessageRow>(*object, u"messages"));
    return response;
}

} // namespace tev
