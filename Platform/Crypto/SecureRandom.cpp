#include "Platform/Crypto/SecureRandom.h"

#include <QtGlobal>
#include <climits>
#include <openssl/rand.h>

namespace tev::SecureRandom {

bool fill(void* out, std::size_t size)
{
    auto* p = static_cast<unsigned char*>(out);
    while (size > 0) {
        const int chunk = size > std::size_t(INT_MAX) ? INT_MAX : int(size);
        if (RAND_bytes(p, chunk) != 1)
            return false;
        p += chunk;
        size -= std::size_t(chunk);
    }
    return true;
}

void fillOrDie(void* out, std::size_t size, const char* fatalMessage)
{
    if (!fill(out, size))
        qFatal("%s", fatalMessage);
}

SecureBytes bytesOrDie(std::size_t size, const char* fatalMessage)
{
    SecureBytes out(size);
    fillOrDie(out.data(), size, fatalMessage);
    return out;
}

} // namespace tev::SecureRandom
