#include "BackendClient/SyncCommitRecords.h"

#include "BackendClient/WireJson.h"

namespace tev {

const SyncEntityKind& SyncCommitRequest::Entity::entityType() const
{
    return std::visit([](const auto& entity) -> const SyncEntityKind& { return entity.entityType; }, payload);
}

Uuid SyncCommitRequest::Entity::entityId() const
{
    return std::visit([](const auto& entity) { return entity.entityId; }, payload);
}

qint64 SyncCommitRequest::Entity::version() const
{
    return std::visit([](const auto& entity) { return entity.version; }, payload);
}

QJsonObject SyncCommitRequest::Entity::toJson() const
{
    QJsonObject object{
        {QStringLiteral("deleted"), isTombstone()},
        {QStringLiteral("entity_type"), entityType().rawValue()},
        {QStringLiteral("entity_id"), entityId().lowercaseString()},
        {QStringLiteral("version"), version()},
    };
    if (const auto* live = std::get_if<LiveEntity>(&payload)) {
        object.insert(QStringLiteral("expected_previous_version"), live->expectedPreviousVersion);
        object.insert(QStringLiteral("content_size"), live->contentSize);
        object.insert(QStringLiteral("structural_metadata"), live->structuralMetadata.toJson());
    } else {
        const auto& tombstone = std::get<TombstoneEntity>(payload);
        object.insert(QStringLiteral("expected_previous_version"), tombstone.expectedPreviousVersion);
        if (tombstone.structuralMetadata)
            object.insert(QStringLiteral("structural_metadata"), tombstone.structuralMetadata->toJson());
    }
    return object;
}

QJsonObject SyncCommitRequest::toJson() const
{
    QJsonArray list;
    for (const auto& entity : entities)
        list.append(entity.toJson());
    return QJsonObject{{QStringLiteral("commit_id"), commitId.lowercaseString()}, {QStringLiteral("entities"), list}};
}

Result<SyncCommitResult> SyncCommitResult::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    SyncCommitResult result;
    TEV_JSON_TAKE(result.entityId, Json::required<Uuid>(*object, u"entity_id"));
    QString status;
    TEV_JSON_TAKE(status, Json::required<QString>(*object, u"status"));
    if (status == u"ok") {
        Ok ok;
        TEV_JSON_TAKE(ok.sequence, Json::required<qint64>(*object, u"sequence"));
        result.outcome = ok;
    } else if (status == u"conflict") {
        Conflict conflict;
        TEV_JSON_TAKE(conflict.serverVersion, Json::optional<qint64>(*object, u"server_version"));
        TEV_JSON_TAKE(conflict.serverObjectKey, Json::optional<QString>(*object, u"server_object_key"));
        result.outcome = conflict;
    } else if (status == u"blob_missing") {
        result.outcome = BlobMissing{};
    } else {
        result.outcome = Unknown{status};
    }
    return result;
}

Result<SyncCommitResponse> SyncCommitResponse::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    SyncCommitResponse response;
    TEV_JSON_TAKE(response.results, WireJson::requiredList<SyncCommitResult>(*object, u"results"));
    TEV_JSON_TAKE(response.newCursor, Json::required<qint64>(*object, u"new_cursor"));
    return response;
}

} // namespace tev
