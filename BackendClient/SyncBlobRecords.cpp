#include "BackendClient/SyncBlobRecords.h"

#include "BackendClient/BackendDateParser.h"
#include "BackendClient/WireJson.h"

namespace tev {

Result<SyncUploadResponse> SyncUploadResponse::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    SyncUploadResponse response;
    TEV_JSON_TAKE(response.objectKey, Json::required<QString>(*object, u"object_key"));
    TEV_JSON_TAKE(response.stored, Json::optional<bool>(*object, u"stored"));
    TEV_JSON_TAKE(response.contentSize, Json::optional<qint64>(*object, u"content_size"));
    return response;
}

Result<SyncEntityVersionInfo> SyncEntityVersionInfo::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    SyncEntityVersionInfo info;
    TEV_JSON_TAKE(info.version, Json::required<qint64>(*object, u"version"));
    TEV_JSON_TAKE(info.uploadedAt, WireJson::requiredDate(*object, u"uploaded_at"));
    TEV_JSON_TAKE(info.size, Json::required<qint64>(*object, u"size"));
    return info;
}

QJsonObject SyncEntityVersionInfo::toJson() const
{
    return QJsonObject{{QStringLiteral("version"), version},
                       {QStringLiteral("uploaded_at"), BackendDateParser::encodeDate(uploadedAt)},
                       {QStringLiteral("size"), size}};
}

Result<SyncEntityVersionsResponse> SyncEntityVersionsResponse::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    SyncEntityVersionsResponse response;
    TEV_JSON_TAKE(response.entityId, Json::required<QString>(*object, u"entity_id"));
    TEV_JSON_TAKE(response.versions, WireJson::requiredList<SyncEntityVersionInfo>(*object, u"versions"));
    return response;
}

QJsonObject SyncEntityVersionsResponse::toJson() const
{
    QJsonArray list;
    for (const auto& info : versions)
        list.append(info.toJson());
    return QJsonObject{{QStringLiteral("entity_id"), entityId}, {QStringLiteral("versions"), list}};
}

} // namespace tev
