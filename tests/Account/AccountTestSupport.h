#pragma once

#include "BackendClient/BackendClient.h"
#include "BackendClient/BackendTestSupport.h"
#include "Platform/Async/BlockingWait.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/NetworkSession.h"
#include "Platform/Passkey/SoftwarePasskeyAuthenticator.h"
#include "Platform/Security/InMemoryKeychainStore.h"
#include "TestBackend.h"
#include "TevCore/EncryptionManager.h"
#include "TevMac/Account/AccountSession.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Store/CoreDataManager.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace tev::accounttest {

using tev::testing::testAuthority;

template <class T>
T run(QCoro::Task<T>&& task)
{
    return blockingWait(std::move(task));
}

// Runs the event loop until `done` holds (network answers and queued work arrive).
inline bool spinEventsUntil(const std::function<bool()>& done)
{
    // Polls between turns of the loop; the cap only keeps a broken test from hanging.
    for (int turn = 0; turn < 3000 && !done(); ++turn) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// A full account made on the server the way account creation makes one: its MEK wrapped by the
// password and by a recovery key.
struct ServerAccount {
    QString userId;
    QString email;
    QString password;
    SecureBytes mek;
    QString recoveryKey;
};

// The app's services over a folder, a keychain and a settings file of their own, whose
// backend client talks to a loopback test backend. `relaunch()` builds the services again
// over the same folder, keychain and settings, as the next launch of the app would.
class AccountFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<testbackend::TestBackend>(testAuthority());
        ASSERT_TRUE(server->listen());
        open();
    }
    void TearDown() override { services.reset(); }

    void open()
    {
        services.reset();
        AppServices::Options options;
        options.store.storeFolder = dir.filePath(storeFolderName);
        options.store.defaults = defaults.get();
        options.keychain = appKeychain ? appKeychain : std::shared_ptr<KeychainStore>(keychain);
        options.keychainService = QStringLiteral("Tev_Account_Test");
        options.makeBackendClient = [this] {
            BackendClient::Configuration c;
            c.baseURL = server->baseURL();
            c.session = &network;
            c.clientVersion = QStringLiteral("1.0.0+1");
            c.clientPlatform = QStringLiteral("ios");
            c.telemetry = std::make_shared<NoOpBackendTelemetry>();
            c.sleeper = [](quint64, CancellationToken token) -> QCoro::Task<bool> { co_return !token.isCancelled(); };
            c.jitter = [] { return 1.0; };
            return std::make_unique<BackendClient>(std::move(c));
        };
        // Photos come from the loopback backend; passkeys from an authenticator in memory.
        options.accountServices.profilePhotoTransport = &network;
        options.accountServices.profilePhotoHost = server->baseURL();
        options.accountServices.makePasskeyAuthenticator = [] { return std::make_unique<SoftwarePasskeyAuthenticator>(); };
        services = std::make_unique<AppServices>(std::move(options));
    }

    void relaunch()
    {
        open();
        run(session().restoreSessionAtLaunch());
    }

    AccountSession& session() { return services->account(); }
    CoreDataManager& store() { return services->store(); }
    EncryptionManager& encryption() { return services->encryption(); }
    Row<CDUserProfile> profile() { return store().userProfile(); }

    ServerAccount createServerAccount(const QString& email, const QString& password = QStringLiteral("correct horse"))
    {
        ServerAccount account{QString(), email, password, EncryptionManager::generateMEK(), QString()};
        const QByteArray salt = EncryptionManager::makeSalt(16);
        const SecureBytes passwordKey = EncryptionManager::deriveKey(password, salt).value();
        const SecureBytes wrapKey = EncryptionManager::deriveWrapKey(passwordKey.view());
        const auto prepared = EncryptionManager::prepareRecoveryKeyRotation().value();
        const auto rotation = EncryptionManager::completeRecoveryKeyRotation(prepared, account.mek.view()).value();
        account.recoveryKey = rotation.recoveryKey;
        const FullSignupRequest request = FullSignupRequest::make(
            email, EncryptionManager::deriveAuthKey(passwordKey.view()).toByteArray(), salt,
            EncryptionManager::wrapMEK(account.mek.view(), wrapKey.view()).value(), rotation.recoveryWrappedMek,
            rotation.recoverySalt, rotation.recoveryKeyHash);
        auto reply = run(session().client().signUp(request));
        EXPECT_TRUE(reply.ok());
        account.userId = reply.ok() ? reply->userId : QString();
        return account;
    }

    // Signs in on this Mac and returns the account's id.
    Uuid signIn(const ServerAccount& account, AccountSession::SignInOptions options = {})
    {
        auto result = run(session().signInAndCommit(account.email, account.password, options));
        EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().localizedDescription().toStdString());
        return result.ok() ? result.value() : Uuid();
    }

    static bool spinUntil(const std::function<bool()>& done) { return spinEventsUntil(done); }

    // Makes the installed session's next request refresh with a refresh token the server does
    // not know, so that the refresh fails for good.
    void breakRefresh()
    {
        BackendCredentials credentials = *session().client().currentCredentials();
        credentials.accessTokenLocalExpiresAt = Date::now().addingSeconds(-60);
        credentials.refreshToken = QStringLiteral("unknown-refresh-token");
        session().client().setCredentials(credentials);
    }

    // Records the stages the session runs, by name.
    QStringList recordStages(const std::vector<std::pair<SessionStage, QString>>& stages)
    {
        auto log = std::make_shared<QStringList>();
        for (const auto& [stage, name] : stages)
            session().participants().addImmediate(stage, [log, name = name](const SessionEvent&) { *log << name; });
        stageLog = log;
        return {};
    }

    std::optional<QByteArray> storedMEK()
    {
        auto mek = encryption().loadMEK();
        return mek ? std::optional<QByteArray>(mek->toByteArray()) : std::nullopt;
    }

    QTemporaryDir dir;
    QString storeFolderName = QStringLiteral("store");
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
    std::shared_ptr<InMemoryKeychainStore> keychain = std::make_shared<InMemoryKeychainStore>();
    // When set, the services use this keychain instead (the real keyring).
    std::shared_ptr<KeychainStore> appKeychain;
    NetworkSession network;
    std::unique_ptr<testbackend::TestBackend> server;
    std::unique_ptr<AppServices> services;
    std::shared_ptr<QStringList> stageLog;
};

} // namespace tev::accounttest
