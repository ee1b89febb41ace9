#include "TevCore/PasswordGenerator.h"

#include "Platform/Crypto/SecureRandom.h"

namespace tev::PasswordGenerator {

QString generate()
{
    // 228 = 57 × 4, the largest multiple of the alphabet's size not above 256: bytes at or
    // above it are redrawn so that every symbol is equally likely.
    constexpr int symbolCount = 18;
    constexpr unsigned limit = 228;
    QString symbols;
    while (symbols.size() < symbolCount) {
        unsigned char byte = 0;
        if (!SecureRandom::fill(&byte, 1) || byte >= limit)
            continue;
        symbols.append(alphabet.at(byte % alphabet.size()));
    }
    return symbols.sliced(0, 6) + QLatin1Char('-') + symbols.sliced(6, 6) + QLatin1Char('-') + symbols.sliced(12, 6);
}

} // namespace tev::PasswordGenerator
