#pragma once

#include <QByteArrayView>
#include <QString>

namespace tev {

// A SHA-256 digest as the sync code compares and sends it: 64 lower-case hexadecimal
// digits, two per byte in digest order.
inline QString sha256Hex(QByteArrayView digest)
{
    return QString::fromLatin1(digest.toByteArray().toHex());
}

} // namespace tev
