#pragma once

#include "BackendClient/BackendErrorEnvelope.h"
#include "BackendClient/SyncEntityKind.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Network/NetworkError.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace tev {

class BackendError;

// An error of any origin, as a refresh handler or a decoder may fail with it: a backend
// error, a network error, a cancellation or any other failure.
class AnyError {
public:
    enum class Origin { backend, network, cancellation, other };

    static AnyError backend(const BackendError& error);
    static AnyError network(NetworkError error);
    static AnyError cancellation();
    static AnyError other(Error error);

    Origin origin() const { return m_origin; }
    const BackendError* backendError() const { return m_backend.get(); }
    const NetworkError* networkError() const { return m_origin == Origin::network ? &m_network : nullptr; }
    const Error* otherError() const { return m_origin == Origin::other ? &m_other : nullptr; }
    QString localizedDescription() const;

private:
    Origin m_origin = Origin::other;
    std::shared_ptr<const BackendError> m_backend;
    NetworkError m_network;
    Error m_other;
};

// Every failure of a backend call, with the message people see and the server's code.
class BackendError {
public:
    enum class Case {
        transport,
        decoding,
        invalidResponse,
        refreshFailed,
        refreshUnavailable,
        contentIntegrityFailed,
        blobTooLarge,
        forbidden,
        syncConflict,
        clientError,
        serverError,
        invalidRequest,
        unauthorized,
        missingCredentials,
        sessionChanged,
        invalidCredentials,
        refreshTokenNotFound,
        refreshTokenExpired,
        sessionReplayDetected,
        cancelled,
    };

    static BackendError transport(NetworkError error);
    static BackendError decoding(Error underlying);
    static BackendError invalidResponse(QString reason);
    static BackendError refreshFailed(AnyError underlying);
    static BackendError refreshUnavailable(AnyError underlying);
    static BackendError contentIntegrityFailed(BackendErrorEnvelope envelope);
    static BackendError blobTooLarge(qint64 size, qint64 ceiling, SyncEntityKind kind);
    static BackendError forbidden(BackendErrorEnvelope envelope);
    static BackendError syncConflict(BackendErrorEnvelope envelope);
    static BackendError clientError(int statusCode, std::optional<BackendErrorEnvelope> envelope);
    static BackendError serverError(int statusCode, std::optional<BackendErrorEnvelope> envelope);
    static BackendError invalidRequest(QString reason);
    // The cases without a payload: unauthorized, missingCredentials, sessionChanged,
    // invalidCredentials, refreshTokenNotFound, refreshTokenExpired,
    // sessionReplayDetected, cancelled.
    static BackendError plain(Case value);
    static BackendError unauthorized() { return plain(Case::unauthorized); }
    static BackendError missingCredentials() { return plain(Case::missingCredentials); }
    static BackendError sessionChanged() { return plain(Case::sessionChanged); }
    static BackendError cancelled() { return plain(Case::cancelled); }

    Case kind() const { return m_case; }
    bool is(Case value) const { return m_case == value; }
    const NetworkError* networkError() const { return m_case == Case::transport ? &m_network : nullptr; }
    // The wrapped error of decoding, refreshFailed and refreshUnavailable.
    const AnyError* underlying() const { return m_underlying.get(); }
    const QString& reason() const { return m_reason; }
    const std::optional<BackendErrorEnvelope>& envelope() const { return m_envelope; }
    int statusCode() const { return m_statusCode; }
    qint64 size() const { return m_size; }
    qint64 ceiling() const { return m_ceiling; }
    const SyncEntityKind& entityKind() const { return m_kind; }

    // A copy whose envelope is replaced (report redaction).
    BackendError withEnvelope(std::optional<BackendErrorEnvelope> envelope) const;

    static BackendError mapBadRequest(std::optional<BackendErrorEnvelope> envelope);
    static BackendError mapUnauthorized(std::optional<BackendErrorEnvelope> envelope);
    static BackendError mapConflict(std::optional<BackendErrorEnvelope> envelope);
    // `refreshFailed` when retrying with the same refresh token cannot help, else
    // `refreshUnavailable`; wrappings are looked through, never nested.
    static BackendError classifyRefreshFailure(const AnyError& error);

    std::optional<QString> serverCode() const;
    bool isRetryable() const;
    bool isExpectedFailure() const;
    // The sentence shown to people; none for `cancelled`.
    std::optional<QString> localizedDescription() const;
    // The case's name ("syncConflict"), for reports and test output.
    QString caseName() const;

private:
    explicit BackendError(Case value) : m_case(value) { }
    static BackendError wrapping(Case value, AnyError underlying);
    static BackendError withStatus(Case value, int statusCode, std::optional<BackendErrorEnvelope> envelope);

    Case m_case;
    NetworkError m_network;
    std::shared_ptr<const AnyError> m_underlying;
    QString m_reason;
    std::optional<BackendErrorEnvelope> m_envelope;
    int m_statusCode = 0;
    qint64 m_size = 0;
    qint64 m_ceiling = 0;
    SyncEntityKind m_kind;
};

// The value of a backend call, or the BackendError it failed with.
template <class T>
class [[nodiscard]] BackendResult {
public:
    BackendResult(T value) : m_state(std::in_place_index<0>, std::move(value)) { }
    BackendResult(BackendError error) : m_state(std::in_place_index<1>, std::move(error)) { }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<0>(m_state); }
    T& value() & { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const T* operator->() const { return &value(); }
    const BackendError& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, BackendError> m_state;
};

template <>
class [[nodiscard]] BackendResult<void> {
public:
    BackendResult() = default;
    BackendResult(BackendError error) : m_error(std::move(error)) { }

    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    const BackendError& error() const { return *m_error; }

private:
    std::optional<BackendError> m_error;
};

} // namespace tev
