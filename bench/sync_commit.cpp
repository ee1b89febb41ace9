// Committing 1,000 dirty notes against the loopback backend, beside encrypting and uploading
// the same bytes with nothing else around them. Both report their peak resident memory.
#include "bench/BenchSupport.h"
#include "BackendClient/BackendClient.h"
#include "BackendClient/BackendDateParser.h"
#include "Platform/Async/BlockingWait.h"
#include "Platform/Crypto/Digest.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/NetworkSession.h"
#include "TestBackend.h"
#include "TevCore/EncryptionManager.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Store/NoteRepository.h"
#include "TevMac/Sync/SyncServices.h"
#include "TevMac/Sync/SyncSessionSource.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tev;

namespace {

const testbackend::TestCertificateAuthority& authority()
{
    static const testbackend::TestCertificateAuthority ca = [] {
        auto created = testbackend::TestCertificateAuthority::create();
        created.trustInThisProcess();
        return created;
    }();
    return ca;
}

// Peak resident memory since the last reset, in MiB (Linux: VmHWM, reset through clear_refs).
void resetPeakMemory()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

double peakMemoryMiB()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

Note benchNote(int i)
{
    Note note;
    note.id = Uuid::create();
    note.title = QStringLiteral("Note %1").arg(i);
    note.document = bench::mixedNote(12);
    note.createdAt = Date::now();
    note.lastModified = note.createdAt;
    return note;
}

// A signed-in device over a fresh store, on its own account of the shared backend.
struct BenchDevice {
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
    std::unique_ptr<AppServices> services;
    NetworkSession network;
    std::unique_ptr<BackendClient> client;
    std::unique_ptr<ClientSessionSource> session;
    SecureBytes mek = EncryptionManager::generateMEK();

    explicit BenchDevice(testbackend::TestBackend& server)
    {
        AppServices::Options options;
        options.store.storeFolder = dir.filePath(QStringLiteral("store"));
        options.store.defaults = defaults.get();
        options.keychainService = QStringLiteral("tev.bench.") + Uuid::create().uuidString();
        services = std::make_unique<AppServices>(std::move(options));
        BackendClient::Configuration c;
        c.baseURL = server.baseURL();
        c.session = &network;
        c.clientVersion = QStringLiteral("1.0.0+1");
        c.clientPlatform = QStringLiteral("macos");
        client = std::make_unique<BackendClient>(c);
        const auto account = server.createAccount(Uuid::create().lowercaseString() + QStringLiteral("@example.com"),
                                                  QByteArray("auth-key"));
        client->setCredentials(credentialsFromTokens(account.accessToken, account.refreshToken, Date::now()).value());
        (void)services->encryption().storeMEK(mek.view());
        session = std::make_unique<ClientSessionSource>(*client, services->encryption());
        services->sync().commit().setSession(session.get());
        services->sync().commit().setTransport(SyncCommitTransport::live(*client));
    }
    ~BenchDevice() { services->sync().commit().setSession(nullptr); }
};

// Each iteration builds a fresh device on the shared backend and fills it (untimed), then
// times `measured` alone; the counter keeps the largest rise of peak memory it caused.
template <class Prepare, class Measured>
void onFreshDevices(benchmark::State& state, Prepare prepare, Measured measured)
{
    testbackend::TestBackend server(authority());
    server.listen();
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto device = std::make_unique<BenchDevice>(server);
        auto input = prepare(*device, int(state.range(0)));
        resetPeakMemory();
        const double before = peakMemoryMiB();
        state.ResumeTiming();

        const bool ok = measured(*device, input);

        state.PauseTiming();
        peak = std::max(peak, peakMemoryMiB() - before);
        if (!ok)
            state.SkipWithError("the run failed");
        device.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MiB_over_start"] = peak;
}

void BM_CommitDirtyNotes(benchmark::State& state)
{
    onFreshDevices(
        state,
        [](BenchDevice& device, int count) {
            for (int i = 0; i < count; ++i)
                (void)device.services->notes().insertNoteRow(benchNote(i));
            device.services->store().save(SaveOrigin::local);
            return 0;
        },
        [](BenchDevice& device, int&) {
            auto result = blockingWait(device.services->sync().commit().commitIfNeeded());
            return result.ok() && result->committedAny;
        });
}

QCoro::Task<bool> uploadAll(BackendClient* client, const std::vector<std::pair<Uuid, QByteArray>>* blobs)
{
    // As the pipeline does: eight uploads in flight.
    std::size_t next = 0;
    bool ok = true;
    auto worker = [&]() -> QCoro::Task<> {
        while (next < blobs->size()) {
            const auto& [id, blob] = (*blobs)[next++];
            auto uploading = client->uploadSyncBlob(blob, SyncEntityKind::Case::note, id, 1,
                                                    QString::fromLatin1(Sha256::hash(blob).toHex()));
            ok = (co_await std::move(uploading)).ok() && ok;
        }
    };
    std::vector<QCoro::Task<>> workers;
    for (int i = 0; i < 8; ++i)
        workers.push_back(worker());
    for (auto& w : workers)
        co_await std::move(w);
    co_return ok;
}

void BM_EncryptAndUploadOnly(benchmark::State& state)
{
    onFreshDevices(
        state,
        [](BenchDevice&, int count) {
            std::vector<std::pair<Uuid, QByteArray>> plaintexts;
            for (int i = 0; i < count; ++i) {
                const Note note = benchNote(i);
                plaintexts.emplace_back(note.id, Json::encode(note.toJson(BackendDateParser::encodingStrategy)).value());
            }
            return plaintexts;
        },
        [](BenchDevice& device, std::vector<std::pair<Uuid, QByteArray>>& plaintexts) {
            std::vector<std::pair<Uuid, QByteArray>> blobs;
            for (const auto& [id, plain] : plaintexts)
                blobs.emplace_back(id, EncryptionManager::encryptForSync(plain, device.mek.view(), id,
                                                                         QStringLiteral("note"), 1).value());
            return blockingWait(uploadAll(device.client.get(), &blobs));
        });
}

} // namespace

BENCHMARK(BM_CommitDirtyNotes)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncryptAndUploadOnly)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return tev::bench::runWithApplication(argc, argv);
}
