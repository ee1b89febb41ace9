#include "Platform/Crypto/Digest.h"

#include <QtGlobal>
#include <memory>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

namespace tev {

namespace {
const unsigned char* bytes(QByteArrayView v)
{
    // OpenSSL rejects a null pointer even for zero bytes in places; give it a valid one.
    static const unsigned char empty = 0;
    return v.isEmpty() ? &empty : reinterpret_cast<const unsigned char*>(v.data());
}
} // namespace

QByteArray Sha256::hash(QByteArrayView data)
{
    QByteArray out(digestSize, Qt::Uninitialized);
    unsigned int len = 0;
    if (EVP_Digest(bytes(data), std::size_t(data.size()), reinterpret_cast<unsigned char*>(out.data()), &len,
                   EVP_sha256(), nullptr) != 1)
        qFatal("SHA-256 failed");
    return out;
}

SecureBytes HmacSha256::mac(QByteArrayView key, QByteArrayView data)
{
    SecureBytes out(32);
    std::size_t len = 0;
    if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, bytes(key), std::size_t(key.size()), bytes(data),
                   std::size_t(data.size()), out.data(), out.size(), &len))
        qFatal("HMAC-SHA256 failed");
    return out;
}

SecureBytes HkdfSha256::derive(QByteArrayView ikm, QByteArrayView salt, QByteArrayView info, qsizetype length)
{
    static const unsigned char zeroSalt[32] = {};
    if (salt.isEmpty())
        salt = QByteArrayView(zeroSalt, sizeof zeroSalt);

    std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr), EVP_KDF_free);
    std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> ctx(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr,
                                                                  EVP_KDF_CTX_free);
    if (!ctx)
        qFatal("HKDF is unavailable");
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<unsigned char*>(bytes(ikm)), std::size_t(ikm.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<unsigned char*>(bytes(salt)), std::size_t(salt.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<unsigned char*>(bytes(info)), std::size_t(info.size())),
        OSSL_PARAM_construct_end(),
    };
    SecureBytes out { std::size_t(length) };
    if (length > 0 && EVP_KDF_derive(ctx.get(), out.data(), out.size(), params) != 1)
        qFatal("HKDF-SHA256 failed");
    return out;
}

} // namespace tev
