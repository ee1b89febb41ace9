#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tev {

// The answer to a blob upload; `serverDate` comes from the answer's "Date" header.
struct SyncUploadResponse {
    QString objectKey;
    std::optional<bool> stored;
    std::optional<qint64> contentSize;
    std::optional<Date> serverDate;

    bool operator==(const SyncUploadResponse&) const = default;
    static Result<SyncUploadResponse> fromJson(const QJsonValue& value);
};

struct SyncEntityVersionInfo {
    qint64 version = 0;
    Date uploadedAt;
    qint64 size = 0;

    bool operator==(const SyncEntityVersionInfo&) const = default;
    static Result<SyncEntityVersionInfo> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};

struct SyncEntityVersionsResponse {
    // As the server writes it; not compared with the id asked for.
    QString entityId;
    // In the server's order.
    QList<SyncEntityVersionInfo> versions;

    bool operator==(const SyncEntityVersionsResponse&) const = default;
    static Result<SyncEntityVersionsResponse> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};

} // namespace tev

template <>
struct std::hash<tev::SyncEntityVersionInfo> {
    std::size_t operator()(const tev::SyncEntityVersionInfo& info) const noexcept
    {
        return std::hash<qint64>()(info.version) ^ (std::hash<double>()(info.uploadedAt.secondsSince2001()) << 1)
            ^ (std::hash<qint64>()(info.size) << 2);
    }
};
