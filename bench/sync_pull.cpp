// Pulls and applies 10,000 documents from the loopback backend (on a thread of its own, serving
// HTTP on server threads): rows per second and the longest stall of the main thread while the
// pull runs, and how busy the backend was meanwhile ("backend_busy": the processor time of the
// backend's thread and its server threads together over the pull's time; near the number of
// server threads, the backend sets the pace); beside it the baseline, the same number of to-do
// documents decrypted, decoded and inserted with nothing else.
#include "BenchSupport.h"

#include "BackendClient/AuthRecords.h"
#include "BackendClient/BackendClient.h"
#include "Platform/Async/BlockingWait.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/UserDefaults.h"
#include "BackendClient/BackendDateParser.h"
#include "Platform/Network/NetworkSession.h"
#include "TestBackend.h"
#include "TevCore/EncryptionManager.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Sync/SyncPullService.h"
#include "TevMac/Sync/SyncServices.h"
#include "TevMac/Sync/SyncSessionSource.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <memory>
#include <type_traits>

namespace {
using namespace tev;

// One device: the app's services over its own store, signed in to the shared account.
struct BenchDevice {
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
    std::unique_ptr<AppServices> services;
    NetworkSession network;
    std::unique_ptr<BackendClient> client;
    std::unique_ptr<ClientSessionSource> session;

    BenchDevice(testbackend::TestBackend&, const QUrl& baseURL, const testbackend::TestBackend::Session& signedIn,
                QByteArrayView mek)
    {
        AppServices::Options options;
        options.store.storeFolder = dir.filePath(QStringLiteral("store"));
        options.store.defaults = defaults.get();
        options.keychainService = QStringLiteral("tev.benchpull.") + Uuid::create().uuidString();
        services = std::make_unique<AppServices>(std::move(options));
        BackendClient::Configuration c;
        c.baseURL = baseURL;
        c.session = &network;
        c.clientVersion = QStringLiteral("1.0.0+1");
        c.clientPlatform = QStringLiteral("macos");
        c.retryPolicy = BackendRetryPolicy::noRetry();
        client = std::make_unique<BackendClient>(c);
        client->setCredentials(credentialsFromTokens(signedIn.accessToken, signedIn.refreshToken, Date::now()).value());
        (void)services->encryption().storeMEK(mek);
        session = std::make_unique<ClientSessionSource>(*client, services->encryption());
        auto& sync = services->sync();
        sync.commit().setSession(session.get());
        sync.commit().setTransport(SyncCommitTransport::live(*client));
        sync.pull().setClient(client.get());
        sync.pull().setSession(session.get());
    }
    ~BenchDevice() { services->sync().commit().setSession(nullptr); }
};

// How many server threads the backend serves HTTP on. A real server answers a pull's
// concurrent downloads on many workers; on one thread the loopback stand-in would answer them
// one after another (TLS, parsing and the answer of each), and the bench would time the
// stand-in rather than the client. 2, 4 and 8 measure alike (the client then sets the pace,
// the backend's threads stay below one busy processor between them); 4 leaves room.
constexpr int serverThreads = 4;

// The backend answers from a thread of its own, as a remote server would: its work does not
// share the client's main thread. Every call into it runs on that thread.
class ServerThread {
public:
    explicit ServerThread(testbackend::TestCertificateAuthority authority)
    {
        m_thread.start();
        m_home.moveToThread(&m_thread);
        call([&] {
            testbackend::TestBackend::Options options;
            options.serverThreads = serverThreads;
            m_server = std::make_unique<testbackend::TestBackend>(authority, options);
            (void)m_server->listen();
            return true;
        });
    }
    ~ServerThread()
    {
        call([&] {
            m_server.reset();
            return true;
        });
        m_thread.quit();
        m_thread.wait();
    }
    template <class F>
    std::invoke_result_t<F> call(F work)
    {
        decltype(work()) result {};
        QMetaObject::invokeMethod(&m_home, [&] { result = work(); }, Qt::BlockingQueuedConnection);
        return result;
    }
    testbackend::TestBackend& server() { return *m_server; }
    // Processor time the backend's thread and its server threads have used so far.
    std::chrono::nanoseconds processorTime()
    {
        return call([&] { return m_server->processorTime(); });
    }

private:
    QThread m_thread;
    QObject m_home;
    std::unique_ptr<testbackend::TestBackend> m_server;
};

struct Seeded {
    testbackend::TestCertificateAuthority authority = [] {
        auto created = testbackend::TestCertificateAuthority::create();
        created.trustInThisProcess();
        return created;
    }();
    ServerThread backend {authority};
    testbackend::TestBackend::Session account;
    SecureBytes mek = EncryptionManager::generateMEK();

    explicit Seeded(int documents)
    {
        testbackend::TestBackend& server = backend.server();
        account = backend.call(
            [&] { return server.createAccount(QStringLiteral("bench@example.com"), QByteArray("auth-key-bytes")); });
        BenchDevice writer(server, backend.call([&] { return server.baseURL(); }), account, mek.view());
        for (int i = 0; i < documents; ++i) {
            auto todo = writer.services->store().viewContext().insert<CDTodo>();
            todo->setId(Uuid::create());
            todo->setTitle(QStringLiteral("To-do %1").arg(i));
            todo->setCreatedAt(Date::now());
            todo->setLastModified(Date::now());
            todo->setNeedsSync(true);
        }
        writer.services->store().save(SaveOrigin::local);
        for (int i = 0; i < 400 && backend.call([&] { return server.cursor(account.userId); }) < documents; ++i)
            (void)blockingWait(writer.services->sync().commit().commitIfNeeded());
    }
    testbackend::TestBackend::Session session()
    {
        return backend.call([&] { return backend.server().issueSession(account.userId); });
    }
    QUrl baseURL()
    {
        return backend.call([&] { return backend.server().baseURL(); });
    }
};

void BM_PullAndApply10k(benchmark::State& state)
{
    const int documents = bench::sized(10000);
    // Lives as long as the process: its server thread must not end after the application.
    static Seeded& seeded = *new Seeded(documents);
    qint64 longestStallMs = 0;
    double rowsPerSecond = 0;
    double backendBusy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto reader = std::make_unique<BenchDevice>(seeded.backend.server(), seeded.baseURL(), seeded.session(),
                                                    seeded.mek.view());
        // A 1 ms tick on the main thread: the widest gap between ticks is the longest stall.
        QElapsedTimer sinceTick;
        qint64 widest = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            widest = std::max(widest, sinceTick.restart());
        });
        const auto backendBefore = seeded.backend.processorTime();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        sinceTick.start();
        ticker.start();
        auto result = blockingWait(reader->services->sync().pull().runPull(true));
        ticker.stop();
        const qint64 elapsed = timer.elapsed();
        state.PauseTiming();
        const auto backendSpent = seeded.backend.processorTime() - backendBefore;
        backendBusy = std::chrono::duration<double, std::milli>(backendSpent).count() / double(std::max<qint64>(1, elapsed));
        if (!result.ok())
            state.SkipWithError(result.error().message.toStdString().c_str());
        rowsPerSecond = documents * 1000.0 / double(std::max<qint64>(1, elapsed));
        longestStallMs = std::max(longestStallMs, widest);
        reader.reset();
        state.ResumeTiming();
    }
    state.counters["rows_per_second"] = rowsPerSecond;
    state.counters["longest_stall_ms"] = double(longestStallMs);
    state.counters["backend_busy"] = backendBusy;
}
BENCHMARK(BM_PullAndApply10k)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DecryptDecodeInsert10kBaseline(benchmark::State& state)
{
    const int documents = bench::sized(10000);
    const SecureBytes mek = EncryptionManager::generateMEK();
    std::vector<std::pair<SyncEntityRow, QByteArray>> blobs;
    blobs.reserve(std::size_t(documents));
    for (int i = 0; i < documents; ++i) {
        Todo todo;
        todo.id = Uuid::create();
        todo.title = QStringLiteral("To-do %1").arg(i);
        todo.createdAt = todo.lastModified = Date::now();
        SyncEntityRow row;
        row.entityId = todo.id;
        row.entityType = SyncEntityKind(SyncEntityKind::Case::todo);
        row.version = 1;
        const QByteArray plain = Json::encode(todo.toJson(BackendDateParser::encodingStrategy)).value();
        blobs.emplace_back(row, EncryptionManager::encryptForSync(plain, mek.view(), todo.id,
                                                                  row.entityType.rawValue(), 1).value());
    }
    double rowsPerSecond = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
        AppServices::Options options;
        options.store.storeFolder = dir.filePath(QStringLiteral("store"));
        options.store.defaults = defaults.get();
        options.keychainService = QStringLiteral("tev.benchpull.") + Uuid::create().uuidString();
        AppServices services(std::move(options));
        CoreDataManager& store = services.store();
        store.persistentContainer();
        StoreContext& context = store.viewContext();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        int inserted = 0;
        for (const auto& [row, blob] : blobs) {
            const auto prepared = SyncPullService::preparePlaintext(blob, row, mek.view());
            const auto* ready = std::get_if<PreparedPull>(&prepared);
            const Todo* todo = ready ? std::get_if<Todo>(ready->payload.get()) : nullptr;
            if (!todo) {
                state.SkipWithError("a document did not decode");
                break;
            }
            auto made = context.insert<CDTodo>();
            made->setId(todo->id);
            made->setTitle(todo->title);
            made->setCreatedAt(todo->createdAt);
            made->setLastModified(todo->lastModified);
            made->setServerVersion(qint32(row.version));
            if (++inserted % 500 == 0)
                store.save(SaveOrigin::cloud);
        }
        store.save(SaveOrigin::cloud);
        rowsPerSecond = documents * 1000.0 / double(std::max<qint64>(1, timer.elapsed()));
    }
    state.counters["rows_per_second"] = rowsPerSecond;
}
BENCHMARK(BM_DecryptDecodeInsert10kBaseline)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return tev::bench::runWithWidgetApplication(argc, argv);
}
