#pragma once

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Security/KeychainStore.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace tev {

class BackendCredentialsStore;
class CoreDataManager;
class EncryptionManager;

// The installation's identity at launch: fresh install, the same install, a marker to adopt,
// or a copy of another installation.
struct InstallContinuity {
    enum class Decision { fresh, steady, adoptMarker, migratedAnonymous, migratedFull };
    static QString name(Decision decision);
};

struct InstallIdSettlement {
    InstallContinuity::Decision decision = InstallContinuity::Decision::steady;
    QString installId;
    bool reminted = false;
    bool operator==(const InstallIdSettlement&) const = default;
};

// A marker item read from the keychain.
struct InstallMarkerRead {
    struct Value {
        QString text;
    };
    struct Absent { };
    struct Unreadable { };
    std::variant<Value, Absent, Unreadable> state;
    const QString* value() const { return std::get_if<Value>(&state) ? &std::get<Value>(state).text : nullptr; }
    bool absent() const { return std::holds_alternative<Absent>(state); }
};

// The settlement of the installation id, once per process at launch. The defaults key
// `appInstallationId` is written only here.
class InstallContinuitySettler {
public:
    static inline const QString installationIdKey = QStringLiteral("appInstallationId");
    static inline const QString plainMarkerAccount = QStringLiteral("com.brindlewharf.tev.installMarker");
    static inline const QString mintedMarkerAccount = QStringLiteral("com.brindlewharf.tev.installMarker.minted");
    static inline const QString installKindKey = QStringLiteral("TevAnalyticsInstallKind");
    static inline const QString installHadAccountKey = QStringLiteral("TevAnalyticsInstallHadAccount");

    struct Dependencies {
        CoreDataManager* store = nullptr;
        UserDefaults* defaults = nullptr;
        std::shared_ptr<KeychainStore> keychain;
        QString markerService;
        QString tempRecoveryService;
        BackendCredentialsStore* credentials = nullptr;
        EncryptionManager* encryption = nullptr;
        // Analytics person properties are registered again after the install kind changed.
        std::function<void()> registerPersonProperties;
        // Install breadcrumbs and the migration message; unset: the crash reporter, outside unit tests.
        std::function<void(const QString& message, const QVariantMap& data)> breadcrumb;
        std::function<void(const QString& kind)> migrationMessage;
        // A new id; unset: a random UUID.
        std::function<QString()> mintId;
    };

    explicit InstallContinuitySettler(Dependencies dependencies);

    QCoro::Task<InstallContinuity::Decision> settleInstallAtLaunch();
    QCoro::Task<InstallIdSettlement> settleInstallId(QString storedId, bool isSignedIn, std::optional<QString> email);
    QCoro::Task<> clearStaleInstallState();
    QCoro::Task<> reanchorMigratedInstall(InstallContinuity::Decision decision);

    static InstallMarkerRead readInstallMarker(KeychainStore& keychain, const QString& service, const QString& account);
    static bool writeInstallMarker(KeychainStore& keychain, const QString& service, const QString& id,
                                   const QString& account);
    static void recordInstallKind(const QString& kind, std::optional<bool> hadAccount, UserDefaults& defaults);
    static std::optional<bool> installHadAccount(const UserDefaults& defaults);

private:
    QCoro::Task<InstallContinuity::Decision> settleUnreadableDefaults();
    void addInstallBreadcrumb(const QString& message, const QVariantMap& data = {});
    QString mintId() const;
    QCoro::Task<> writeBothMarkers(QString id);

    Dependencies m_deps;
};

} // namespace tev
