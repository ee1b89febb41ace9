#include "BackendClient/BackendError.h"

#include <array>

namespace tev {

AnyError AnyError::backend(const BackendError& error)
{
    AnyError any;
    any.m_origin = Origin::backend;
    any.m_backend = std::make_shared<const BackendError>(error);
    return any;
}

AnyError AnyError::network(NetworkError error)
{
    AnyError any;
    any.m_origin = Origin::network;
    any.m_network = std::move(error);
    return any;
}

AnyError AnyError::cancellation()
{
    AnyError any;
    any.m_origin = Origin::cancellation;
    return any;
}

AnyError AnyError::other(Error error)
{
    AnyError any;
    any.m_origin = Origin::other;
    any.m_other = std::move(error);
    return any;
}

QString AnyError::localizedDescription() const
{
    switch (m_origin) {
    case Origin::backend:
        return m_backend->localizedDescription().value_or(QStringLiteral("The operation was cancelled."));
    case Origin::network:
        return m_network.localizedDescription();
    case Origin::cancellation:
        return QStringLiteral("The operation was cancelled.");
    case Origin::other:
        break;
    }
    return m_other.message;
}

BackendError BackendError::wrapping(Case value, AnyError underlying)
{
    BackendError e(value);
    e.m_underlying = std::make_shared<const AnyError>(std::move(underlying));
    return e;
}

BackendError BackendError::withStatus(Case value, int statusCode, std::optional<BackendErrorEnvelope> envelope)
{
    BackendError e(value);
    e.m_statusCode = statusCode;
    e.m_envelope = std::move(envelope);
    return e;
}

BackendError BackendError::transport(NetworkError error)
{
    BackendError e(Case::transport);
    e.m_network = std::move(error);
    return e;
}

BackendError BackendError::decoding(Error underlying)
{
    return wrapping(Case::decoding, AnyError::other(std::move(underlying)));
}

BackendError BackendError::invalidResponse(QString reason)
{
    BackendError e(Case::invalidResponse);
    e.m_reason = std::move(reason);
    return e;
}

BackendError BackendError::refreshFailed(AnyError underlying)
{
    return wrapping(Case::refreshFailed, std::move(underlying));
}

BackendError BackendError::refreshUnavailable(AnyError underlying)
{
    return wrapping(Case::refreshUnavailable, std::move(underlying));
}

BackendError BackendError::contentIntegrityFailed(BackendErrorEnvelope envelope)
{
    return withStatus(Case::contentIntegrityFailed, 0, std::move(envelope));
}

BackendError BackendError::blobTooLarge(qint64 size, qint64 ceiling, SyncEntityKind kind)
{
    BackendError e(Case::blobTooLarge);
    e.m_size = size;
    e.m_ceiling = ceiling;
    e.m_kind = std::move(kind);
    return e;
}

BackendError BackendError::forbidden(BackendErrorEnvelope envelope)
{
    return withStatus(Case::forbidden, 0, std::move(envelope));
}

BackendError BackendError::syncConflict(BackendErrorEnvelope envelope)
{
    return withStatus(Case::syncConflict, 0, std::move(envelope));
}

BackendError BackendError::clientError(int statusCode, std::optional<BackendErrorEnvelope> envelope)
{
    return withStatus(Case::clientError, statusCode, std::move(envelope));
}

BackendError BackendError::serverError(int statusCode, std::optional<BackendErrorEnvelope> envelope)
{
    return withStatus(Case::serverError, statusCode, std::move(envelope));
}

BackendError BackendError::invalidRequest(QString reason)
{
    BackendError e(Case::invalidRequest);
    e.m_reason = std::move(reason);
    return e;
}

BackendError BackendError::plain(Case value)
{
    return BackendError(value);
}

BackendError BackendError::withEnvelope(std::optional<BackendErrorEnvelope> envelope) const
{
    BackendError copy = *this;
    copy.m_envelope = std::move(envelope);
    return copy;
}

BackendError BackendError::mapBadRequest(std::optional<BackendErrorEnvelope> envelope)
{
    if (envelope && envelope->code == QStringLiteral("content_integrity_failed"))
        return contentIntegrityFailed(*envelope);
    return clientError(400, std::move(envelope));
}

BackendError BackendError::mapUnauthorized(std::optional<BackendErrorEnvelope> envelope)
{
    const QString code = envelope ? envelope->code.value_or(QString()) : QString();
    if (code == u"invalid_credentials")
        return plain(Case::invalidCredentials);
    if (code == u"refresh_token_not_found")
        return plain(Case::refreshTokenNotFound);
    if (code == u"refresh_token_expired")
        return plain(Case::refreshTokenExpired);
    if (code == u"session_revoked_replay_detected")
        return plain(Case::sessionReplayDetected);
    return unauthorized();
}

BackendError BackendError::mapConflict(std::optional<BackendErrorEnvelope> envelope)
{
    return syncConflict(envelope.value_or(BackendErrorEnvelope{}));
}

BackendError BackendError::classifyRefreshFailure(const AnyError& error)
{
    switch (error.origin()) {
    case AnyError::Origin::backend: {
        const BackendError& backend = *error.backendError();
        switch (backend.kind()) {
        case Case::refreshFailed:
        case Case::refreshUnavailable:
            return classifyRefreshFailure(*backend.underlying());
        case Case::blobTooLarge:
        case Case::invalidRequest:
        case Case::unauthorized:
        case Case::missingCredentials:
        case Case::invalidCredentials:
        case Case::refreshTokenNotFound:
        case Case::refreshTokenExpired:
        case Case::sessionReplayDetected:
            return refreshFailed(error);
        default:
            return refreshUnavailable(error);
        }
    }
    case AnyError::Origin::network:
    case AnyError::Origin::cancellation:
        return refreshUnavailable(error);
    case AnyError::Origin::other:
        break;
    }
    return refreshFailed(error);
}

std::optional<QString> BackendError::serverCode() const
{
    switch (m_case) {
    case Case::contentIntegrityFailed:
    case Case::forbidden:
    case Case::syncConflict:
    case Case::clientError:
    case Case::serverError:
        return m_envelope ? m_envelope->code : std::nullopt;
    default:
        return std::nullopt;
    }
}

bool BackendError::isRetryable() const
{
    if (m_case == Case::serverError)
        return m_statusCode != 429;
    if (m_case != Case::transport)
        return false;
    switch (m_network.code) {
    case NetworkError::timedOut:
    case NetworkError::cannotFindHost:
    case NetworkError::cannotConnectToHost:
    case NetworkError::networkConnectionLost:
    case NetworkError::dnsLookupFailed:
    case NetworkError::notConnectedToInternet:
    case NetworkError::dataNotAllowed:
    case NetworkError::secureConnectionFailed:
        return true;
    default:
        return false;
    }
}

bool BackendError::isExpectedFailure() const
{
    switch (m_case) {
    case Case::forbidden:
    case Case::syncConflict:
    case Case::missingCredentials:
    case Case::sessionChanged:
    case Case::invalidCredentials:
    case Case::cancelled:
        return true;
    default:
        return false;
    }
}

namespace {
QString tooLargeMessage(const SyncEntityKind& kind, qint64 ceiling)
{
    const qint64 mebibytes = ceiling < 1048576 ? 1 : ceiling / 1048576;
    const QString n = QString::number(mebibytes);
    switch (kind.value()) {
    case SyncEntityKind::Case::note:
        return QStringLiteral(
                   "This note is too large to sync (over %1 MB). Shorten it or split it into multiple notes.")
            .arg(n);
    case SyncEntityKind::Case::journalEntry:
        return QStringLiteral("This journal entry is too large to sync (over %1 MB). Try splitting it.").arg(n);
    case SyncEntityKind::Case::goal:
        return QStringLiteral("This goal's title is too large to sync. Shorten it.");
    case SyncEntityKind::Case::todo:
        return QStringLiteral("This todo's content is too large to sync (over %1 MB). Shorten it.").arg(n);
    case SyncEntityKind::Case::habit:
        return QStringLiteral("This habit's content is too large to sync (over %1 MB). Shorten the title.").arg(n);
    case SyncEntityKind::Case::noteFolder:
        return QStringLiteral("This folder's name is too large to sync. Shorten it.");
    case SyncEntityKind::Case::unknown:
        break;
    }
    return QStringLiteral("This item is too large to sync.");
}

const QString sessionExpiredMessage = QStringLiteral("Your session has expired. Please sign in again.");
} // namespace

std::optional<QString> BackendError::localizedDescription() const
{
    const std::optional<QString> envelopeMessage = m_envelope ? m_envelope->message : std::nullopt;
    switch (m_case) {
    case Case::transport:
        return m_network.localizedDescription();
    case Case::decoding:
        return QStringLiteral("Could not read the server's response.");
    case Case::invalidResponse:
        return QStringLiteral("Unexpected server response (%1).").arg(m_reason);
    case Case::refreshFailed:
    case Case::refreshTokenNotFound:
    case Case::refreshTokenExpired:
    case Case::sessionReplayDetected:
        return sessionExpiredMessage;
    case Case::refreshUnavailable:
        return QStringLiteral("Couldn't refresh your session. Please check your connection and try again.");
    case Case::contentIntegrityFailed:
        return QStringLiteral("The upload couldn't be verified. Please try again.");
    case Case::blobTooLarge:
        return tooLargeMessage(m_kind, m_ceiling);
    case Case::forbidden:
        return envelopeMessage.value_or(QStringLiteral("You don't have permission to do that."));
    case Case::syncConflict:
        return QStringLiteral("Your data was updated elsewhere. Reconciling…");
    case Case::clientError:
        return envelopeMessage.value_or(QStringLiteral("Request failed."));
    case Case::serverError:
        if (m_statusCode == 429)
            return envelopeMessage.value_or(QStringLiteral("Too many requests. Please try again later."));
        return QStringLiteral("The server is temporarily unavailable. Please try again.");
    case Case::invalidRequest:
        return QStringLiteral("Could not send request: %1.").arg(m_reason);
    case Case::unauthorized:
        return QStringLiteral("Please sign in again.");
    case Case::missingCredentials:
        return QStringLiteral("You're not signed in.");
    case Case::sessionChanged:
        return QStringLiteral("The account on this device changed before this could be sent.");
    case Case::invalidCredentials:
        return QStringLiteral("Incorrect email or password.");
    case Case::cancelled:
        break;
    }
    return std::nullopt;
}

QString BackendError::caseName() const
{
    static const std::array<const char*, 20> names{"transport",
                                                   "decoding",
                                                   "invalidResponse",
                                                   "refreshFailed",
                                                   "refreshUnavailable",
                                                   "contentIntegrityFailed",
                                                   "blobTooLarge",
                                                   "forbidden",
                                                   "syncConflict",
                                                   "clientError",
                                                   "serverError",
                                                   "invalidRequest",
                                                   "unauthorized",
                                                   "missingCredentials",
                                                   "sessionChanged",
                                                   "invalidCredentials",
                                                   "refreshTokenNotFound",
                                                   "refreshTokenExpired",
                                                   "sessionReplayDetected",
                                                   "cancelled"};
    return QString::fromLatin1(names[static_cast<size_t>(m_case)]);
}

} // namespace tev
