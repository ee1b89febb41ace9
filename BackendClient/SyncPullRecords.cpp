#include "BackendClient/SyncPullRecords.h"

#include "BackendClient/WireJson.h"

namespace tev {

Result<SyncEntityRow> SyncEntityRow::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    SyncEntityRow row;
    TEV_JSON_TAKE(row.entityId, Json::required<Uuid>(*object, u"entity_id"));
    {
        const QJsonValue kind = object->value(QStringLiteral("entity_type"));
        if (kind.isUndefined() || kind.isNull())
            return Json::missingKeyError(u"entity_type");
        auto read = SyncEntityKind::fromJson(kind);
        if (!read)
            return Json::memberError(u"entity_type", read.error());
        row.entityType = read.value();
    }
    TEV_JSON_TAKE(row.version, Json::required<qint64>(*object, u"version"));
    TEV_JSON_TAKE(row.sequence, Json::required<qint64>(*object, u"sequence"));
    TEV_JSON_TAKE(row.objectKey, Json::optional<QString>(*object, u"object_key"));
    TEV_JSON_TAKE(row.contentSize, Json::optional<qint64>(*object, u"content_size"));
    TEV_JSON_TAKE(row.structuralMetadata, WireJson::presentValue(*object, u"structural_metadata"));
    TEV_JSON_TAKE(row.deleted, Json::required<bool>(*object, u"deleted"));
    TEV_JSON_TAKE(row.serverUpdatedAt, WireJson::requiredDate(*object, u"server_updated_at"));
    return row;
}

Result<SyncPullResponse> SyncPullResponse::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    SyncPullResponse page;
    TEV_JSON_TAKE(page.entities, WireJson::requiredList<SyncEntityRow>(*object, u"entities"));
    TEV_JSON_TAKE(page.nextSequence, Json::optional<qint64>(*object, u"nextSequence"));
    TEV_JSON_TAKE(page.hasMore, Json::required<bool>(*object, u"hasMore"));
    TEV_JSON_TAKE(page.total, Json::optional<qint64>(*object, u"total"));
    return page;
}

} // namespace tev
