#pragma once

#include "Platform/Crypto/SecureBytes.h"

#include <QByteArray>
#include <QByteArrayView>

namespace tev {

namespace Sha256 {
constexpr qsizetype digestSize = 32;
QByteArray hash(QByteArrayView data);
} // namespace Sha256

namespace HmacSha256 {
SecureBytes mac(QByteArrayView key, QByteArrayView data);
} // namespace HmacSha256

// HKDF (RFC 5869) with SHA-256. An empty salt stands for 32 zero bytes, as the RFC says.
namespace HkdfSha256 {
SecureBytes derive(QByteArrayView inputKeyMaterial, QByteArrayView salt, QByteArrayView info, qsizetype length);
} // namespace HkdfSha256

} // namespace tev
