#include "TevMac/App/InstallContinuity.h"

#include "Platform/Async/RunDetached.h"
#include "Platform/Async/Wake.h"
#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Telemetry/CrashReporter.h"
#include "TevCore/EncryptionManager.h"
#include "TevMac/Account/BackendCredentialsStore.h"
#include "TevMac/App/AnalyticsCapture.h"
#include "TevMac/Store/CoreDataManager.h"

#include <QStringDecoder>
#include <QUuid>
#include <thread>

namespace tev {

namespace {

// Keychain writes may wait for a keyring prompt that never comes (no agent on the desktop).
// They run on a thread of their own that nothing joins, so such a wait cannot hold up quitting
// the way a pooled thread would.
QCoro::Task<> installRunUnjoined(std::function<void()> work)
{
    auto wake = std::make_shared<detail::WakeState>();
    std::thread([work = std::move(work), wake] {
        work();
        wake->fire();
    }).detach();
    auto waiting = detail::WakeAwaiter(wake);
    co_await std::move(waiting);
}

} // namespace

QString InstallContinuity::name(Decision decision)
{
    switch (decision) {
    case Decision::fresh: return QStringLiteral("fresh");
    case Decision::steady: return QStringLiteral("steady");
    case Decision::adoptMarker: return QStringLiteral("adoptMarker");
    case Decision::migratedAnonymous: return QStringLiteral("migratedAnonymous");
    case Decision::migratedFull: return QStringLiteral("migratedFull");
    }
    return {};
}

InstallContinuitySettler::InstallContinuitySettler(Dependencies dependencies) : m_deps(std::move(dependencies)) {}

QString InstallContinuitySettler::mintId() const
{
    if (m_deps.mintId)
        return m_deps.mintId();
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void InstallContinuitySettler::addInstallBreadcrumb(const QString& message, const QVariantMap& data)
{
    if (m_deps.breadcrumb) {
        m_deps.breadcrumb(message, data);
        return;
    }
    if (isRunningUnitTests())
        return;
    CrashReporter::shared().addBreadcrumb({CrashLevel::Info, QStringLiteral("install"), message, data});
}

InstallMarkerRead InstallContinuitySettler::readInstallMarker(KeychainStore& keychain, const QString& service,
                                                              const QString& account)
{
    const auto reply = keychain.read({service, account});
    if (reply.ok()) {
        const QByteArray bytes(reinterpret_cast<const char*>(reply.value.data()), qsizetype(reply.value.size()));
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(bytes);
        return {InstallMarkerRead::Value{decoder.hasError() ? QString() : text}};
    }
    if (reply.status == KeychainStatusCode::itemNotFound)
        return {InstallMarkerRead::Absent{}};
    return {InstallMarkerRead::Unreadable{}};
}

bool InstallContinuitySettler::writeInstallMarker(KeychainStore& keychain, const QString& service, const QString& id,
                                                  const QString& account)
{
    const QByteArray bytes = id.toUtf8();
    return keychain.write({service, account}, bytes, KeychainAccessibility::afterFirstUnlockThisDeviceOnly)
           == KeychainStatusCode::success;
}

void InstallContinuitySettler::recordInstallKind(const QString& kind, std::optional<bool> hadAccount,
                                                 UserDefaults& defaults)
{
    defaults.set(installKindKey, kind);
    if (hadAccount)
        defaults.set(installHadAccountKey, *hadAccount);
    else
        defaults.removeObject(installHadAccountKey);
}

std::optional<bool> InstallContinuitySettler::installHadAccount(const UserDefaults& defaults)
{
    const QVariant value = defaults.object(installHadAccountKey);
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

QCoro::Task<> InstallContinuitySettler::writeBothMarkers(QString id)
{
    auto keychain = m_deps.keychain;
    const QString service = m_deps.markerService;
    auto write = [keychain, service, id] {
        writeInstallMarker(*keychain, service, id, plainMarkerAccount);
        writeInstallMarker(*keychain, service, id, mintedMarkerAccount);
    };
    auto running = installRunUnjoined(std::move(write));
    co_await std::move(running);
}

QCoro::Task<InstallContinuity::Decision> InstallContinuitySettler::settleInstallAtLaunch()
{
    UserDefaults& defaults = *m_deps.defaults;
    const std::optional<QString> stored = defaults.string(installationIdKey);
    if (!stored) {
        // A settings file that exists but could not be read says nothing about a fresh install:
        // clearing credentials and keys on that evidence would lose a working account.
        if (defaults.fileWasUnreadable()) {
            auto unreadable = settleUnreadableDefaults();
            co_return co_await std::move(unreadable);
        }
        auto cleanup = clearStaleInstallState();
        co_await std::move(cleanup);
        co_return InstallContinuity::Decision::fresh;
    }
    const auto profile = m_deps.store->userProfile();
    const bool signedIn = profile && profile->isSignedIn();
    const std::optional<QString> email = profile ? profile->email() : std::nullopt;
    auto settling = settleInstallId(*stored, signedIn, email);
    const InstallIdSettlement settlement = co_await std::move(settling);
    if (settlement.decision == InstallContinuity::Decision::migratedAnonymous
        || settlement.decision == InstallContinuity::Decision::migratedFull) {
        auto reanchor = reanchorMigratedInstall(settlement.decision);
        co_await std::move(reanchor);
    }
    if (settlement.reminted)
        addInstallBreadcrumb(QStringLiteral("Installation id re-minted on this device"));
    co_return settlement.decision;
}

QCoro::Task<InstallContinuity::Decision> InstallContinuitySettler::settleUnreadableDefaults()
{
    auto keychain = m_deps.keychain;
    const QString service = m_deps.markerService;
    auto readMinted = [keychain, service] { return readInstallMarker(*keychain, service, mintedMarkerAccount); };
    auto reading = runDetached(std::move(readMinted));
    const InstallMarkerRead minted = co_await std::move(reading);
    if (const QString* kept = minted.value(); kept && !kept->isEmpty()) {
        m_deps.defaults->set(installationIdKey, *kept);
    } else {
        const QString id = mintId();
        m_deps.defaults->set(installationIdKey, id);
        auto writing = writeBothMarkers(id);
        co_await std::move(writing);
    }
    addInstallBreadcrumb(QStringLiteral("Settings unreadable at launch — installation kept"));
    co_return InstallContinuity::Decision::steady;
}

QCoro::Task<InstallIdSettlement> InstallContinuitySettler::settleInstallId(QString storedId, bool isSignedIn,
                                                                          std::optional<QString> email)
{
    using Decision = InstallContinuity::Decision;
    auto keychain = m_deps.keychain;
    const QString service = m_deps.markerService;
    auto readMarkers = [keychain, service] {
        return std::make_pair(readInstallMarker(*keychain, service, mintedMarkerAccount),
                              readInstallMarker(*keychain, service, plainMarkerAccount));
    };
    auto reading = runDetached(std::move(readMarkers));
    const auto [minted, plain] = co_await std::move(reading);

    if (std::holds_alternative<InstallMarkerRead::Unreadable>(minted.state)
        || (minted.value() && *minted.value() == storedId))
        co_return InstallIdSettlement{Decision::steady, storedId, false};

    Decision candidate = Decision::steady;
    if (plain.absent()) {
        const BackendCredentialsStore::LoadResult credentials = m_deps.credentials->load();
        if (std::holds_alternative<BackendCredentialsStore::Present>(credentials)) {
            candidate = Decision::adoptMarker;
        } else if (std::holds_alternative<BackendCredentialsStore::Absent>(credentials) && isSignedIn) {
            const bool hasEmail = email && !email->isEmpty();
            co_return InstallIdSettlement{hasEmail ? Decision::migratedFull : Decision::migratedAnonymous, storedId,
                                          false};
        }
    }

    const Predicate waiting = Predicate::equals(QStringLiteral("needsSync"), StoreValue(true));
    if (m_deps.store->anyRow(waiting, true)) {
        if (candidate == Decision::adoptMarker) {
            auto write = [keychain, service, storedId] {
                writeInstallMarker(*keychain, service, storedId, plainMarkerAccount);
            };
            auto writing = installRunUnjoined(std::move(write));
            co_await std::move(writing);
        }
        co_return InstallIdSettlement{candidate, storedId, false};
    }
    const QString id = mintId();
    m_deps.defaults->set(installationIdKey, id);
    auto writing = writeBothMarkers(id);
    co_await std::move(writing);
    co_return InstallIdSettlement{candidate, id, true};
}

QCoro::Task<> InstallContinuitySettler::clearStaleInstallState()
{
    addInstallBreadcrumb(QStringLiteral("Fresh install detected — clearing stale state"));
    const QString id = mintId();

    // What a previous installation left, probed before anything is deleted. The keychain is
    // read and cleared off the main thread (the keyring may keep it waiting); the work holds
    // the keychain, never the encryption manager, which a quit may take down meanwhile.
    auto keychain = m_deps.keychain;
    const QString markerService = m_deps.markerService;
    const KeychainItemKey mekItem{m_deps.encryption->mekKeychainService(), EncryptionManager::mekKeychainKey};
    auto probe = [keychain, markerService, mekItem] {
        const InstallMarkerRead plain = readInstallMarker(*keychain, markerService, plainMarkerAccount);
        const bool hadKey = EncryptionManager::presenceFromStatus(keychain->exists(mekItem))
                            == EncryptionManager::MEKPresence::present;
        return std::make_pair(plain.value() != nullptr, hadKey);
    };
    auto probing = runDetached(std::move(probe));
    const auto [foundMarker, hadKey] = co_await std::move(probing);

    m_deps.credentials->clear();
    const QString tempRecoveryService = m_deps.tempRecoveryService;
    auto clearSecrets = [keychain, mekItem, tempRecoveryService] {
        keychain->remove(mekItem);
        keychain->removeAll(tempRecoveryService);
    };
    auto clearing = installRunUnjoined(std::move(clearSecrets));
    co_await std::move(clearing);
    // The item is gone; the manager forgets what it knew of it and tells its observers.
    m_deps.encryption->clearMEK();
    auto writing = writeBothMarkers(id);
    co_await std::move(writing);

    UserDefaults& defaults = *m_deps.defaults;
    defaults.removeObject(QStringLiteral("TevRecoveryKeyHardGatePhase"));
    defaults.removeObject(QStringLiteral("TevNeedsAnonymousSignup"));
    if (auto profile = m_deps.store->userProfile())
        profile->resetToFresh();
    defaults.set(installationIdKey, id);

    const QString kind = foundMarker ? QStringLiteral("reinstall") : QStringLiteral("new");
    const std::optional<bool> hadAccount = foundMarker ? std::optional<bool>(hadKey) : std::nullopt;
    recordInstallKind(kind, hadAccount, defaults);
    if (m_deps.registerPersonProperties)
        m_deps.registerPersonProperties();
    trackAppFirstOpened(kind, hadAccount);
    addInstallBreadcrumb(QStringLiteral("Fresh install cleanup complete"), {{QStringLiteral("installationId"), id}});
}

QCoro::Task<> InstallContinuitySettler::reanchorMigratedInstall(InstallContinuity::Decision decision)
{
    const QString id = mintId();
    UserDefaults& defaults = *m_deps.defaults;
    defaults.set(installationIdKey, id);
    const bool full = decision == InstallContinuity::Decision::migratedFull;
    const QString kind = full ? QStringLiteral("full") : QStringLiteral("anonymous");
    if (!full)
        defaults.set(QStringLiteral("TevNeedsAnonymousSignup"), true);
    auto writing = writeBothMarkers(id);
    co_await std::move(writing);

    defaults.set(installKindKey, QStringLiteral("restored"));
    defaults.removeObject(installHadAccountKey);
    if (m_deps.registerPersonProperties)
        m_deps.registerPersonProperties();
    captureAnalyticsEvent(QStringLiteral("app_first_opened"), {{QStringLiteral("install"), QStringLiteral("restored")}});
    addInstallBreadcrumb(QStringLiteral("Install migration detected — re-anchoring"), {{QStringLiteral("kind"), kind}});
    if (m_deps.migrationMessage) {
        m_deps.migrationMessage(kind);
    } else if (!isRunningUnitTests()) {
        CrashEvent event;
        event.level = CrashLevel::Info;
        event.message = QStringLiteral("Install migration detected — session re-anchored on this device");
        event.tags.insert(QStringLiteral("tev.fingerprint"), QStringLiteral("install_migration_detected"));
        event.tags.insert(QStringLiteral("migration_kind"), kind);
        CrashReporter::shared().capture(event);
    }
}

} // namespace tev
