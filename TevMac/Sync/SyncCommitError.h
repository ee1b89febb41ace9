#pragma once

#include "BackendClient/BackendError.h"
#include "BackendClient/SyncEntityKind.h"
#include "Platform/Foundation/Uuid.h"

#include <QString>

#include <optional>
#include <variant>

namespace tev {

// The commit track's own errors, each with the sentence reports show.
class SyncCommitError {
public:
    enum class Case { encodeFailed, encryptFailed, missingServerVersion, notSignedIn, missingMEK, undecodableStoredDocument,
                      storeReadFailed };

    static SyncCommitError encodeFailed(const Uuid& entityId, SyncEntityKind kind, QString underlying);
    static SyncCommitError encryptFailed(const Uuid& entityId, QString underlying);
    static SyncCommitError missingServerVersion(const Uuid& entityId);
    static SyncCommitError notSignedIn() { return SyncCommitError(Case::notSignedIn); }
    static SyncCommitError missingMEK() { return SyncCommitError(Case::missingMEK); }
    static SyncCommitError undecodableStoredDocument() { return SyncCommitError(Case::undecodableStoredDocument); }
    // The rows waiting to be sent could not be read.
    static SyncCommitError storeReadFailed(QString underlying);

    Case kind() const { return m_case; }
    const std::optional<Uuid>& entityId() const { return m_entityId; }
    // The description of the error underneath (encodeFailed, encryptFailed, storeReadFailed).
    const QString& underlying() const { return m_underlying; }
    QString errorDescription() const;
    bool operator==(const SyncCommitError&) const = default;

private:
    explicit SyncCommitError(Case value) : m_case(value) { }
    Case m_case;
    std::optional<Uuid> m_entityId;
    SyncEntityKind m_kind;
    QString m_underlying;
};

// What ends a commit cycle or a batch: the track's own error, a backend failure passed on
// unchanged, or cancellation.
class SyncCommitFailure {
public:
    struct Cancelled {
        bool operator==(const Cancelled&) const = default;
    };
    SyncCommitFailure(SyncCommitError error) : m_value(std::move(error)) { }
    SyncCommitFailure(BackendError error) : m_value(std::move(error)) { }
    static SyncCommitFailure cancelled() { return SyncCommitFailure(Cancelled{}); }

    const SyncCommitError* commitError() const { return std::get_if<SyncCommitError>(&m_value); }
    const BackendError* backendError() const { return std::get_if<BackendError>(&m_value); }
    bool isCancelled() const { return std::holds_alternative<Cancelled>(m_value); }
    QString description() const;

private:
    explicit SyncCommitFailure(Cancelled value) : m_value(value) { }
    std::variant<SyncCommitError, BackendError, Cancelled> m_value;
};

// A value of the commit track, or the failure that ended it.
template <class T>
class [[nodiscard]] CommitResult {
public:
    CommitResult(T value) : m_state(std::in_place_index<0>, std::move(value)) { }
    CommitResult(SyncCommitFailure failure) : m_state(std::in_place_index<1>, std::move(failure)) { }
    CommitResult(SyncCommitError error) : CommitResult(SyncCommitFailure(std::move(error))) { }
    CommitResult(BackendError error) : CommitResult(SyncCommitFailure(std::move(error))) { }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const T* operator->() const { return &value(); }
    const SyncCommitFailure& failure() const { return std::get<1>(m_state); }

private:
    std::variant<T, SyncCommitFailure> m_state;
};

} // namespace tev
