#include "Platform/Crypto/SecureBytes.h"

#include <atomic>
#include <new>
#include <openssl/crypto.h>

namespace tev {

namespace {
std::atomic<SecureReleaseObserver> g_releaseObserver { nullptr };
}

void secureZero(void* data, std::size_t size)
{
    if (data && size > 0)
        OPENSSL_cleanse(data, size);
}

bool constantTimeEqual(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    if (a.isEmpty())
        return true;
    return CRYPTO_memcmp(a.data(), b.data(), std::size_t(a.size())) == 0;
}

void setSecureReleaseObserverForTesting(SecureReleaseObserver observer)
{
    g_releaseObserver.store(observer);
}

namespace detail {
void releaseZeroed(void* data, std::size_t size)
{
    if (!data)
        return;
    secureZero(data, size);
    if (auto observer = g_releaseObserver.load())
        observer(data, size);
    ::operator delete(data);
}
} // namespace detail

SecureBytes SecureBytes::takeFrom(QByteArray& bytes)
{
    SecureBytes out(bytes.constData(), std::size_t(bytes.size()));
    if (!bytes.isEmpty())
        secureZero(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
    return out;
}

} // namespace tev
