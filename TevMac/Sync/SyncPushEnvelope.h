#pragma once

#include "Platform/Foundation/Date.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace tev {

struct SyncPushWelcome {
    qint64 v = 1;
    QString kind;
    Date serverTime;
    bool operator==(const SyncPushWelcome&) const = default;
};

struct SyncPushInvalidation {
    qint64 v = 1;
    QString kind;
    QString userId;
    QStringList entityIds;
    qint64 newCursor = 0;
    std::optional<QString> senderDeviceId;
    Date emittedAt;
    bool operator==(const SyncPushInvalidation&) const = default;
};

struct SyncPushControl {
    qint64 v = 1;
    QString kind;
    QString type;
    QString detail;
    bool operator==(const SyncPushControl&) const = default;
};

struct SyncPushUnknown {
    QString kind;
    QByteArray raw;
    bool operator==(const SyncPushUnknown&) const = default;
};

struct SyncPushDecodeFailure {
    QString kind;
    qint64 byteCount = 0;
    bool operator==(const SyncPushDecodeFailure&) const = default;
};

// One message of the push channel. Only version 1 is understood; other versions and kinds
// come back as unknown with their bytes, a known kind that does not decode as a failure.
using SyncPushEnvelope =
    std::variant<SyncPushWelcome, SyncPushInvalidation, SyncPushControl, SyncPushUnknown, SyncPushDecodeFailure>;

// None when the header ("v" an integer, "kind" a text) cannot be read.
std::optional<SyncPushEnvelope> decodeSyncPushEnvelope(const QByteArray& bytes);

} // namespace tev
