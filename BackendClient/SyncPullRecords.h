#pragma once

#include "BackendClient/JSONValue.h"
#include "BackendClient/SyncEntityKind.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"

#include <QJsonObject>
#include <QList>

#include <optional>

namespace tev {

// One entry of the account's feed: the newest version of one document.
struct SyncEntityRow {
    Uuid entityId;
    SyncEntityKind entityType;
    qint64 version = 0;
    qint64 sequence = 0;
    std::optional<QString> objectKey;
    std::optional<qint64> contentSize;
    JSONValue structuralMetadata; // the key is required; null reads as the null value
    bool deleted = false;
    Date serverUpdatedAt;

    bool operator==(const SyncEntityRow&) const = default;
    static Result<SyncEntityRow> fromJson(const QJsonValue& value);
};

// One page of GET "/sync/pull". The page keys are camelCase, the row keys snake_case.
struct SyncPullResponse {
    QList<SyncEntityRow> entities;
    std::optional<qint64> nextSequence;
    bool hasMore = false;
    std::optional<qint64> total;

    bool operator==(const SyncPullResponse&) const = default;
    static Result<SyncPullResponse> fromJson(const QJsonValue& value);
};

} // namespace tev
