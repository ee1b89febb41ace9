#include "Platform/Crypto/AesGcm.h"

#include "Platform/Crypto/CryptoError.h"
#include "Platform/Crypto/SecureRandom.h"

#include <climits>
#include <memory>
#include <openssl/evp.h>

namespace tev::AesGcm {

namespace {

// EVP takes int lengths; anything near that is far beyond any document the program seals.
constexpr qsizetype maxLength = INT_MAX - 64;

struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

const unsigned char* gcmBytes(QByteArrayView v)
{
    return reinterpret_cast<const unsigned char*>(v.data());
}

// Runs the cipher over `in` into `out` (same length). Returns false on a library failure.
bool sealInto(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext, QByteArrayView aad,
              unsigned char* out, unsigned char* tag)
{
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(nonceSize), nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, gcmBytes(key), gcmBytes(nonce)) != 1)
        return false;
    if (!aad.isEmpty() && EVP_EncryptUpdate(ctx.get(), nullptr, &len, gcmBytes(aad), int(aad.size())) != 1)
        return false;
    if (!plaintext.isEmpty() && EVP_EncryptUpdate(ctx.get(), out, &len, gcmBytes(plaintext), int(plaintext.size())) != 1)
        return false;
    if (EVP_EncryptFinal_ex(ctx.get(), out + plaintext.size(), &len) != 1)
        return false;
    return EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(tagSize), tag) == 1;
}

enum class OpenOutcome { ok, authentication, library };

OpenOutcome openInto(QByteArrayView key, QByteArrayView combined, QByteArrayView aad, unsigned char* out)
{
    const auto nonce = combined.first(nonceSize);
    const auto ciphertext = combined.sliced(nonceSize, combined.size() - overhead);
    const auto tag = combined.last(tagSize);
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(nonceSize), nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, gcmBytes(key), gcmBytes(nonce)) != 1)
        return OpenOutcome::library;
    if (!aad.isEmpty() && EVP_DecryptUpdate(ctx.get(), nullptr, &len, gcmBytes(aad), int(aad.size())) != 1)
        return OpenOutcome::library;
    if (!ciphertext.isEmpty() && EVP_DecryptUpdate(ctx.get(), out, &len, gcmBytes(ciphertext), int(ciphertext.size())) != 1)
        return OpenOutcome::library;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(tagSize), const_cast<char*>(tag.data())) != 1)
        return OpenOutcome::library;
    if (EVP_DecryptFinal_ex(ctx.get(), out + ciphertext.size(), &len) != 1)
        return OpenOutcome::authentication;
    return OpenOutcome::ok;
}

std::optional<Error> checkOpen(QByteArrayView key, QByteArrayView combined, QByteArrayView aad)
{
    if (key.size() != keySize)
        return CryptoError::incorrectKeySize();
    if (combined.size() < overhead)
        return CryptoError::incorrectParameterSize();
    if (combined.size() > maxLength || aad.size() > maxLength)
        return CryptoError::incorrectParameterSize();
    return std::nullopt;
}

} // namespace

Result<QByteArray> sealWithNonce(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext, QByteArrayView aad)
{
    if (key.size() != keySize)
        return CryptoError::incorrectKeySize();
    if (nonce.size() != nonceSize || plaintext.size() > maxLength || aad.size() > maxLength)
        return CryptoError::incorrectParameterSize();
    QByteArray out(nonceSize + plaintext.size() + tagSize, Qt::Uninitialized);
    auto* raw = reinterpret_cast<unsigned char*>(out.data());
    std::copy(nonce.begin(), nonce.end(), out.begin());
    if (!sealInto(key, nonce, plaintext, aad, raw + nonceSize, raw + nonceSize + plaintext.size()))
        return CryptoError::internalFailure();
    return out;
}

Result<QByteArray> seal(QByteArrayView key, QByteArrayView plaintext, QByteArrayView aad)
{
    unsigned char nonce[nonceSize];
    SecureRandom::fillOrDie(nonce, sizeof nonce, "Failed to generate AES-GCM nonce");
    return sealWithNonce(key, QByteArrayView(nonce, nonceSize), plaintext, aad);
}

Result<QByteArray> open(QByteArrayView key, QByteArrayView combined, QByteArrayView aad)
{
    if (auto error = checkOpen(key, combined, aad))
        return *error;
    QByteArray out(combined.size() - overhead, Qt::Uninitialized);
    switch (openInto(key, combined, aad, reinterpret_cast<unsigned char*>(out.data()))) {
    case OpenOutcome::ok:
        return out;
    case OpenOutcome::authentication:
        secureZero(out.data(), std::size_t(out.size()));
        return CryptoError::authenticationFailure();
    case OpenOutcome::library:
        break;
    }
    secureZero(out.data(), std::size_t(out.size()));
    return CryptoError::internalFailure();
}

Result<SecureBytes> openSecret(QByteArrayView key, QByteArrayView combined, QByteArrayView aad)
{
    if (auto error = checkOpen(key, combined, aad))
        return *error;
    SecureBytes out(std::size_t(combined.size() - overhead));
    switch (openInto(key, combined, aad, out.data())) {
    case OpenOutcome::ok:
        return out;
    case OpenOutcome::authentication:
        return CryptoError::authenticationFailure();
    case OpenOutcome::library:
        break;
    }
    return CryptoError::internalFailure();
}

} // namespace tev::AesGcm
