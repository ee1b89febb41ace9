#pragma once

#include "BackendClient/BackendCredentials.h"
#include "Platform/Security/KeychainStore.h"

#include <QString>
#include <memory>
#include <optional>
#include <variant>

namespace tev {

// Keeps the backend session's tokens in one keychain item, and remembers which session this
// process committed last so that a token refresh finishing after a newer sign-in or a
// sign-out cannot write its tokens over them. No operation throws: reads tell a missing item
// from an unreadable one, writes answer whether they succeeded. Main thread only.
class BackendCredentialsStore {
public:
    static inline const QString account = QStringLiteral("com.brindlewharf.tev.backendCredentials");
    // The status given for an item that exists but does not hold credentials.
    static constexpr KeychainStatus decodeStatus = -26275;

    struct Present {
        BackendCredentials credentials;
    };
    struct Unreadable {
        KeychainStatus status;
    };
    struct Absent { };
    using LoadResult = std::variant<Present, Unreadable, Absent>;

    enum class RotatedSaveOutcome { saved, superseded, failed };

    BackendCredentialsStore(std::shared_ptr<KeychainStore> keychain, QString service);

    LoadResult load() const;
    std::optional<BackendCredentials> storedCredentials() const;
    bool save(const BackendCredentials& credentials);
    // Records the credentials' refresh token as this process's committed session, then saves.
    bool commit(const BackendCredentials& credentials);
    // Stores tokens a refresh returned, only while the committed session is still the one
    // whose refresh token was spent (or nothing was committed yet in this process).
    RotatedSaveOutcome saveRotated(const BackendCredentials& credentials, const QString& spentRefreshToken);
    void clear();

    const QString& service() const { return m_service; }
    KeychainItemKey itemKey() const { return {m_service, account}; }

    // The name of a keychain status for reports, when it has one.
    static std::optional<QString> statusName(KeychainStatus status);

private:
    // The committed session: none = unknown (nothing committed or cleared in this process);
    // an empty inner value = cleared.
    std::optional<std::optional<QString>> m_committed;
    std::shared_ptr<KeychainStore> m_keychain;
    QString m_service;
};

} // namespace tev
