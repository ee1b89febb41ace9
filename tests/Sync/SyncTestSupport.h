#pragma once

#include "BackendClient/BackendClient.h"
#include "BackendClient/BackendTestSupport.h"
#include "Platform/Async/BlockingWait.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TestBackend.h"
#include "TevCore/EncryptionManager.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Sync/SyncCommitService.h"
#include "TevMac/Sync/SyncServices.h"
#include "TevMac/Sync/SyncSessionSource.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace tev::synctest {

// Everything the commit track reports, kept for the test to read.
class RecordingCommitTelemetry final : public SyncCommitTelemetry {
public:
    struct Record {
        CrashLevel level;
        QString category; // empty for events
        QString message;
        QVariantMap data;
        QMap<QString, QString> tags;
        QStringList fingerprint;
    };
    void breadcrumb(CrashLevel level, const QString& category, const QString& message, const QVariantMap& data) override
    {
        records.push_back({level, category, message, data, {}, {}});
    }
    void event(CrashLevel level, const QString& message, const QMap<QString, QString>& tags,
               const QVariantMap& extras) override
    {
        records.push_back({level, QString(), message, extras, tags, {}});
    }
    void capture(CrashLevel level, const QString& message, const QStringList& fingerprint,
                 const QVariantMap& extras) override
    {
        records.push_back({level, QString(), message, extras, {}, fingerprint});
    }
    std::vector<Record> withMessage(const QString& message) const
    {
        std::vector<Record> found;
        for (const auto& r : records)
            if (r.message == message)
                found.push_back(r);
        return found;
    }
    std::vector<Record> records;
};

// One device: the app's services over a store of its own, a backend client signed in to
// the shared account, and the commit service over both.
struct Device {
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
    std::unique_ptr<AppServices> services;
    NetworkSession network;
    std::unique_ptr<BackendClient> client;
    std::unique_ptr<ClientSessionSource> session;
    std::shared_ptr<RecordingCommitTelemetry> telemetry = std::make_shared<RecordingCommitTelemetry>();

    Device(testbackend::TestBackend& server, const testbackend::TestBackend::Session& signedIn, QByteArrayView mek,
           const QString& name)
        : m_baseURL(server.baseURL()), m_keychain(QStringLiteral("tev.synctest.") + name + QLatin1Char('.') + Uuid::create().uuidString())
    {
        m_mek = QByteArray(mek.data(), mek.size());
        start(credentialsFromTokens(signedIn.accessToken, signedIn.refreshToken, Date::now()).value());
    }

    // The process dies and starts again: new services and client over the same store,
    // settings and keychain, the session restored from the last credentials.
    void restart()
    {
        const auto credentials = client->currentCredentials();
        commit().setSession(nullptr);
        session.reset();
        services.reset();
        client.reset();
        start(*credentials);
    }

    ~Device()
    {
        commit().setSession(nullptr);
    }

    SyncCommitService& commit() { return services->sync().commit(); }

private:
    void start(const BackendCredentials& credentials)
    {
        AppServices::Options options;
        options.store.storeFolder = dir.filePath(QStringLiteral("store"));
        options.store.defaults = defaults.get();
        options.keychainService = m_keychain;
        services = std::make_unique<AppServices>(std::move(options));
        BackendClient::Configuration c;
        c.baseURL = m_baseURL;
        c.session = &network;
        c.clientVersion = QStringLiteral("1.0.0+1");
        c.clientPlatform = QStringLiteral("macos");
        c.retryPolicy = BackendRetryPolicy::noRetry();
        c.telemetry = std::make_shared<testing::RecordingTelemetry>();
        c.sleeper = [](quint64, CancellationToken token) -> QCoro::Task<bool> { co_return !token.isCancelled(); };
        c.jitter = [] { return 1.0; };
        client = std::make_unique<BackendClient>(c);
        client->setCredentials(credentials);
        session = std::make_unique<ClientSessionSource>(*client, services->encryption());
        commit().setSession(session.get());
        commit().setTransport(SyncCommitTransport::live(*client));
        commit().setTelemetry(telemetry);
        // The keychain outlives the process.
        if (!services->encryption().hasMEK())
            (void)services->encryption().storeMEK(m_mek);
    }
    QUrl m_baseURL;
    QByteArray m_mek;
    QString m_keychain;

public:
    CoreDataManager& store() { return services->store(); }
    StoreContext& context() { return services->store().viewContext(); }

    CommitResult<SyncCommitService::CycleResult> cycle() { return blockingWait(commit().commitIfNeeded()); }
};

// A signed-in account on a loopback backend that keeps the first blob under a version key.
class SyncFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        testbackend::TestBackend::Options options;
        options.keepsFirstUpload = true;
        server = std::make_unique<testbackend::TestBackend>(testing::testAuthority(), options);
        ASSERT_TRUE(server->listen());
        account = server->createAccount(QStringLiteral("ada@example.com"), QByteArray("auth-key-bytes"));
        mek = EncryptionManager::generateMEK();
    }

    std::unique_ptr<Device> device(const QString& name = QStringLiteral("a"))
    {
        const auto session = name == u"a" ? account : server->issueSession(account.userId);
        return std::make_unique<Device>(*server, session, mek.view(), name);
    }

    // The decrypted document the server holds for a version.
    QJsonObject serverDocument(Device& d, const Uuid& id, const QString& kind, qint64 version)
    {
        auto blob = blockingWait(d.client->downloadSyncBlob(id, version));
        if (!blob)
            return {};
        auto plain = EncryptionManager::decryptFromSync(blob.value(), mek.view(), id, kind, version);
        return plain ? Json::decodeObject(plain.value()).valueOr(QJsonObject()) : QJsonObject();
    }

    std::unique_ptr<testbackend::TestBackend> server;
    testbackend::TestBackend::Session account;
    SecureBytes mek;
};

// A new dirty to-do row, saved.
inline Row<CDTodo> addTodo(Device& d, const QString& title)
{
    auto todo = d.context().insert<CDTodo>();
    todo->setId(Uuid::create());
    todo->setTitle(title);
    todo->setCreatedAt(Date::now());
    todo->setLastModified(Date::now());
    todo->setNeedsSync(true);
    d.store().save(SaveOrigin::local);
    return todo;
}

// A local edit: new title, stamped and dirty.
inline void editTodo(Device& d, CDTodo& todo, const QString& title)
{
    todo.setTitle(title);
    todo.setLastModified(Date::fromSecondsSince2001(todo.lastModified()->secondsSince2001() + 1));
    todo.setNeedsSync(true);
    d.store().save(SaveOrigin::local);
}

} // namespace tev::synctest
