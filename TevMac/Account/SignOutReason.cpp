#include "TevMac/Account/SignOutReason.h"

namespace tev {

QString rawValue(SignOutReason reason)
{
    switch (reason) {
    case SignOutReason::userInitiated: return QStringLiteral("user_initiated");
    case SignOutReason::accountDeleted: return QStringLiteral("account_deleted");
    case SignOutReason::refreshFailed: return QStringLiteral("refresh_failed");
    }
    return {};
}

std::optional<SignOutReason> signOutReasonFromRawValue(const QString& text)
{
    for (SignOutReason reason : {SignOutReason::userInitiated, SignOutReason::accountDeleted, SignOutReason::refreshFailed})
        if (rawValue(reason) == text)
            return reason;
    return std::nullopt;
}

QString backendErrorCaseLabel(const BackendError& error)
{
    return error.caseName();
}

QString urlErrorKind(int code)
{
    switch (code) {
    case NetworkError::notConnectedToInternet:
    case NetworkError::dataNotAllowed:
    case -1018: // international roaming off
        return QStringLiteral("offline");
    case NetworkError::timedOut:
        return QStringLiteral("timeout");
    case NetworkError::cancelled:
        return QStringLiteral("cancelled");
    case NetworkError::secureConnectionFailed:
    case -1202: // server certificate untrusted
    case -1201: // server certificate has bad date
    case -1204: // server certificate not yet valid
    case -1205: // client certificate rejected
    case -1206: // client certificate required
        return QStringLiteral("tls");
    case NetworkError::dnsLookupFailed:
    case NetworkError::cannotFindHost:
        return QStringLiteral("dns");
    case NetworkError::networkConnectionLost:
    case NetworkError::cannotConnectToHost:
        return QStringLiteral("connection_lost");
    default:
        return QStringLiteral("other");
    }
}

namespace {

QString errorTypeName(const AnyError& error)
{
    switch (error.origin()) {
    case AnyError::Origin::backend: return QStringLiteral("BackendError");
    case AnyError::Origin::network: return QStringLiteral("URLError");
    case AnyError::Origin::cancellation: return QStringLiteral("CancellationError");
    case AnyError::Origin::other: return error.otherError()->code;
    }
    return {};
}

void addNetworkDetails(const NetworkError& network, SignOutErrorDetails& pairs)
{
    pairs.append({QStringLiteral("signout_url_error_code"), QString::number(network.code)});
    pairs.append({QStringLiteral("signout_url_error_kind"), urlErrorKind(network.code)});
}

void addStatusDetails(const BackendError& error, SignOutErrorDetails& pairs)
{
    if (error.is(BackendError::Case::clientError) || error.is(BackendError::Case::serverError))
        pairs.append({QStringLiteral("signout_http_status"), QString::number(error.statusCode())});
    if (error.envelope() && error.envelope()->code)
        pairs.append({QStringLiteral("signout_envelope_code"), *error.envelope()->code});
}

} // namespace

SignOutErrorDetails signOutErrorDetails(const AnyError& error)
{
    SignOutErrorDetails pairs;
    pairs.append({QStringLiteral("signout_underlying_type"), errorTypeName(error)});
    pairs.append({QStringLiteral("signout_underlying_description"), error.localizedDescription()});
    if (const NetworkError* network = error.networkError())
        addNetworkDetails(*network, pairs);
    const BackendError* backend = error.backendError();
    if (!backend)
        return pairs;
    pairs.append({QStringLiteral("signout_backend_case"), backendErrorCaseLabel(*backend)});
    if (const NetworkError* network = backend->networkError())
        addNetworkDetails(*network, pairs);
    addStatusDetails(*backend, pairs);
    if (backend->is(BackendError::Case::blobTooLarge)) {
        pairs.append({QStringLiteral("signout_blob_size"), QString::number(backend->size())});
        pairs.append({QStringLiteral("signout_blob_ceiling"), QString::number(backend->ceiling())});
        pairs.append({QStringLiteral("signout_blob_kind"), backend->entityKind().rawValue()});
    }
    const bool wraps = backend->is(BackendError::Case::refreshFailed) || backend->is(BackendError::Case::refreshUnavailable);
    if (wraps && backend->underlying()) {
        const AnyError& inner = *backend->underlying();
        pairs.append({QStringLiteral("signout_refresh_inner_type"), errorTypeName(inner)});
        pairs.append({QStringLiteral("signout_refresh_inner_description"), inner.localizedDescription()});
        if (const NetworkError* network = inner.networkError())
            addNetworkDetails(*network, pairs);
        if (const BackendError* innerBackend = inner.backendError()) {
            pairs.append({QStringLiteral("signout_refresh_inner_case"), backendErrorCaseLabel(*innerBackend)});
            if (const NetworkError* network = innerBackend->networkError())
                addNetworkDetails(*network, pairs);
            addStatusDetails(*innerBackend, pairs);
        }
    }
    return pairs;
}

} // namespace tev
