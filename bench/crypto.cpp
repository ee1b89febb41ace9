// Costs of the encryption core beside their references: one Argon2id derivation with the
// product's parameters through the binding and through the argon2 command line, and
// AES-256-GCM over 1 MiB through the crypto layer and through raw OpenSSL EVP calls.
#include "Argon2Local/Argon2id.h"
#include "Platform/Crypto/AesGcm.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <openssl/evp.h>
#include <openssl/rand.h>

using namespace tev;

namespace {

const QByteArray salt = QByteArrayLiteral("somesalt");

void Argon2id_Binding(benchmark::State& state)
{
    for (auto _ : state) {
        auto key = Argon2id::hash("pw", salt, 65536, 3, 4, 32);
        benchmark::DoNotOptimize(key);
    }
}
BENCHMARK(Argon2id_Binding)->Unit(benchmark::kMillisecond)->UseRealTime();

// Includes starting the process, as any use of the command would.
void Argon2id_CommandLine(benchmark::State& state)
{
    if (std::system("command -v argon2 >/dev/null 2>&1") != 0) {
        state.SkipWithError("argon2 command not installed");
        return;
    }
    for (auto _ : state) {
        const int rc = std::system("printf pw | argon2 somesalt -id -t 3 -m 16 -p 4 -l 32 -r >/dev/null");
        benchmark::DoNotOptimize(rc);
    }
}
BENCHMARK(Argon2id_CommandLine)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int payloadSize = 1 << 20;

QByteArray randomBytes(int size)
{
    QByteArray out(size, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), size);
    return out;
}

const QByteArray key = randomBytes(32);
const QByteArray payload = randomBytes(payloadSize);
const QByteArray aad = QByteArrayLiteral("3F2A9C1E-7B4D-4E8A-9C2B-5D6E7F8A9B0C|note|3");

void AesGcm_Seal_1MiB(benchmark::State& state)
{
    for (auto _ : state) {
        auto sealed = AesGcm::seal(key, payload, aad);
        benchmark::DoNotOptimize(sealed);
    }
    state.SetBytesProcessed(state.iterations() * payloadSize);
}
BENCHMARK(AesGcm_Seal_1MiB);

void AesGcm_Open_1MiB(benchmark::State& state)
{
    const QByteArray sealed = *AesGcm::seal(key, payload, aad);
    for (auto _ : state) {
        auto opened = AesGcm::open(key, sealed, aad);
        benchmark::DoNotOptimize(opened);
    }
    state.SetBytesProcessed(state.iterations() * payloadSize);
}
BENCHMARK(AesGcm_Open_1MiB);

const auto* u8(const QByteArray& b)
{
    return reinterpret_cast<const unsigned char*>(b.constData());
}

void RawEvp_Seal_1MiB(benchmark::State& state)
{
    std::vector<unsigned char> out(12 + payloadSize + 16);
    for (auto _ : state) {
        RAND_bytes(out.data(), 12);
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int len = 0;
        EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, u8(key), out.data());
        EVP_EncryptUpdate(ctx, nullptr, &len, u8(aad), aad.size());
        EVP_EncryptUpdate(ctx, out.data() + 12, &len, u8(payload), payloadSize);
        EVP_EncryptFinal_ex(ctx, out.data() + 12 + len, &len);
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, out.data() + 12 + payloadSize);
        EVP_CIPHER_CTX_free(ctx);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * payloadSize);
}
BENCHMARK(RawEvp_Seal_1MiB);

void RawEvp_Open_1MiB(benchmark::State& state)
{
    const QByteArray sealed = *AesGcm::seal(key, payload, aad);
    std::vector<unsigned char> out(payloadSize);
    for (auto _ : state) {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int len = 0;
        EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, u8(key), u8(sealed));
        EVP_DecryptUpdate(ctx, nullptr, &len, u8(aad), aad.size());
        EVP_DecryptUpdate(ctx, out.data(), &len, u8(sealed) + 12, payloadSize);
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, const_cast<unsigned char*>(u8(sealed) + 12 + payloadSize));
        const int ok = EVP_DecryptFinal_ex(ctx, out.data() + len, &len);
        EVP_CIPHER_CTX_free(ctx);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(state.iterations() * payloadSize);
}
BENCHMARK(RawEvp_Open_1MiB);

} // namespace

BENCHMARK_MAIN();
