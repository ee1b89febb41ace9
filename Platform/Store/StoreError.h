#pragma once

#include "Platform/Foundation/Result.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace tev {

class StoreObject;

// Why a store operation failed. The domains and codes are the stable vocabulary that the
// store-load recovery policy and the crash reports key on:
//  - "NSSQLiteErrorDomain": code is the SQLite (extended) result code;
//  - "NSPOSIXErrorDomain": code is an errno value (the system error behind a SQLite one);
//  - "NSCocoaErrorDomain": store-level conditions (see the constants below);
//  - "TevStoreErrorDomain": conditions of this store layer itself.
// Underlying errors form a chain; they are shared so that a walk can recognise an error
// it has already seen.
struct StoreError {
    static inline const QString sqliteDomain = QStringLiteral("NSSQLiteErrorDomain");
    static inline const QString posixDomain = QStringLiteral("NSPOSIXErrorDomain");
    static inline const QString cocoaDomain = QStringLiteral("NSCocoaErrorDomain");
    static inline const QString storeDomain = QStringLiteral("TevStoreErrorDomain");

    // Cocoa-domain codes used by the store.
    enum CocoaCode {
        validationMultipleErrors = 1560,
        validationNumberTooLarge = 1610,
        validationNumberTooSmall = 1620,
        persistentStoreSaveConflicts = 134050,
        noPersistentStores = 134060,
        persistentStoreIncompatibleVersionHash = 134100,
        migrationMissingSourceModel = 134130,
    };
    // Store-domain codes.
    enum StoreCode {
        newerSchema = 1,   // the file was written by a newer build; never rebuilt
        invalidRequest = 2 // a fetch named an entity or key the model does not have
    };

    QString domain;
    int code = 0;
    QString description;
    // The SQLite result code carried in the user info of a non-SQLite-domain error.
    std::optional<int> sqliteCodeInfo;
    std::shared_ptr<StoreError> underlying;
    std::vector<std::shared_ptr<StoreError>> multipleUnderlying;
    // Save failures: the object that failed validation, the per-object errors of a
    // multiple-validation failure, and the objects caught in merge conflicts.
    std::shared_ptr<StoreObject> validationObject;
    std::vector<StoreError> detailedErrors;
    std::vector<std::shared_ptr<StoreObject>> conflictObjects;

    static StoreError make(QString domain, int code, QString description)
    {
        StoreError e;
        e.domain = std::move(domain);
        e.code = code;
        e.description = std::move(description);
        return e;
    }

    QString localizedDescription() const { return description.isEmpty() ? domain + QStringLiteral(" error ") + QString::number(code) : description; }
    Error toError() const { return Error{QStringLiteral("store_error"), localizedDescription()}; }
};

// The value of a store operation or the StoreError that stopped it.
template <class T>
class [[nodiscard]] StoreOutcome {
public:
    StoreOutcome(T value) : m_value(std::move(value)) {}
    StoreOutcome(StoreError error) : m_error(std::move(error)) {}
    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const T& operator*() const& { return *m_value; }
    const T* operator->() const { return &*m_value; }
    T valueOr(T fallback) const { return ok() ? *m_value : std::move(fallback); }
    const StoreError& error() const { return *m_error; }

private:
    std::optional<T> m_value;
    std::optional<StoreError> m_error;
};

template <>
class [[nodiscard]] StoreOutcome<void> {
public:
    StoreOutcome() = default;
    StoreOutcome(StoreError error) : m_error(std::move(error)) {}
    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const StoreError& error() const { return *m_error; }

private:
    std::optional<StoreError> m_error;
};

} // namespace tev
