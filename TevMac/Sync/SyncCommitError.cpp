#include "TevMac/Sync/SyncCommitError.h"

namespace tev {

SyncCommitError SyncCommitError::encodeFailed(const Uuid& entityId, SyncEntityKind kind, QString underlying)
{
    SyncCommitError error(Case::encodeFailed);
    error.m_entityId = entityId;
    error.m_kind = std::move(kind);
    error.m_underlying = std::move(underlying);
    return error;
}

SyncCommitError SyncCommitError::encryptFailed(const Uuid& entityId, QString underlying)
{
    SyncCommitError error(Case::encryptFailed);
    error.m_entityId = entityId;
    error.m_underlying = std::move(underlying);
    return error;
}

SyncCommitError SyncCommitError::missingServerVersion(const Uuid& entityId)
{
    SyncCommitError error(Case::missingServerVersion);
    error.m_entityId = entityId;
    return error;
}

SyncCommitError SyncCommitError::storeReadFailed(QString underlying)
{
    SyncCommitError error(Case::storeReadFailed);
    error.m_underlying = std::move(underlying);
    return error;
}

QString SyncCommitError::errorDescription() const
{
    const QString id = m_entityId ? m_entityId->uuidString() : QString();
    switch (m_case) {
    case Case::encodeFailed:
        return QStringLiteral("Encode failed (entity=") + id + QStringLiteral(" kind=") + m_kind.rawValue()
            + QLatin1Char(')');
    case Case::encryptFailed:
        return QStringLiteral("Encrypt failed (entity=") + id + QLatin1Char(')');
    case Case::missingServerVersion:
        return QStringLiteral("Missing serverVersion (entity=") + id + QLatin1Char(')');
    case Case::notSignedIn:
        return QStringLiteral("Not signed in");
    case Case::missingMEK:
        return QStringLiteral("Encryption key missing");
    case Case::undecodableStoredDocument:
        return QStringLiteral("Stored document undecodable — commit skipped");
    case Case::storeReadFailed:
        return QStringLiteral("Store read failed (") + m_underlying + QLatin1Char(')');
    }
    return {};
}

QString SyncCommitFailure::description() const
{
    if (const auto* error = commitError())
        return error->errorDescription();
    if (const auto* error = backendError())
        return error->localizedDescription().value_or(error->caseName());
    return QStringLiteral("The operation was cancelled.");
}

} // namespace tev
