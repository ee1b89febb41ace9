#pragma once

#include "BackendClient/JSONValue.h"
#include "BackendClient/SyncEntityKind.h"
#include "Platform/Foundation/Uuid.h"

#include <QJsonObject>
#include <QList>

#include <optional>
#include <variant>

namespace tev {

// The body of POST "/sync/commit": a batch of document versions, 1 to 100 of them.
struct SyncCommitRequest {
    struct LiveEntity {
        SyncEntityKind entityType;
        Uuid entityId;
        qint64 version = 0;
        qint64 expectedPreviousVersion = 0;
        qint64 contentSize = 0;
        JSONValue structuralMetadata;
        bool operator==(const LiveEntity&) const = default;
    };
    struct TombstoneEntity {
        SyncEntityKind entityType;
        Uuid entityId;
        qint64 version = 0;
        qint64 expectedPreviousVersion = 0;
        std::optional<JSONValue> structuralMetadata;
        bool operator==(const TombstoneEntity&) const = default;
    };
    // One object shape on the wire; "deleted" tells the cases apart.
    struct Entity {
        std::variant<LiveEntity, TombstoneEntity> payload;

        static Entity live(LiveEntity entity) { return Entity{std::move(entity)}; }
        static Entity tombstone(TombstoneEntity entity) { return Entity{std::move(entity)}; }
        bool isTombstone() const { return std::holds_alternative<TombstoneEntity>(payload); }
        const SyncEntityKind& entityType() const;
        Uuid entityId() const;
        qint64 version() const;
        QJsonObject toJson() const;
        bool operator==(const Entity&) const = default;
    };

    Uuid commitId;
    QList<Entity> entities;

    bool operator==(const SyncCommitRequest&) const = default;
    // Ids in lower case; entities in list order.
    QJsonObject toJson() const;
};

struct SyncCommitResult {
    struct Ok {
        qint64 sequence; // no initialiser: the outcome variant needs Ok default-constructible here
        bool operator==(const Ok&) const = default;
    };
    struct Conflict {
        std::optional<qint64> serverVersion;
        std::optional<QString> serverObjectKey;
        bool operator==(const Conflict&) const = default;
    };
    struct BlobMissing {
        bool operator==(const BlobMissing&) const = default;
    };
    // A status this build does not know, kept as sent.
    struct Unknown {
        QString status;
        bool operator==(const Unknown&) const = default;
    };
    using Outcome = std::variant<Ok, Conflict, BlobMissing, Unknown>;

    Uuid entityId;
    Outcome outcome;

    bool operator==(const SyncCommitResult&) const = default;
    static Result<SyncCommitResult> fromJson(const QJsonValue& value);
};

struct SyncCommitResponse {
    QList<SyncCommitResult> results;
    qint64 newCursor = 0;

    bool operator==(const SyncCommitResponse&) const = default;
    static Result<SyncCommitResponse> fromJson(const QJsonValue& value);
};

} // namespace tev
