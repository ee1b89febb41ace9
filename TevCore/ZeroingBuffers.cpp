#include "TevCore/ZeroingBuffers.h"

#include "TevCore/EncryptionError.h"

namespace tev {

SecureBytes nfcUtf8Bytes(const QString& text)
{
    QString normalized = text.normalized(QString::NormalizationForm_C);
    QByteArray utf8 = normalized.toUtf8();
    SecureBytes out = SecureBytes::takeFrom(utf8);
    // The normalised copy may share the caller's storage; wipe only a copy of our own.
    if (!normalized.isEmpty() && !normalized.isSharedWith(text))
        secureZero(normalized.data(), std::size_t(normalized.size()) * sizeof(QChar));
    return out;
}

ZeroingPasswordBuffer::ZeroingPasswordBuffer(const QString& text) : m_bytes(nfcUtf8Bytes(text)) {}

ZeroingPasswordBuffer ZeroingPasswordBuffer::fromBytes(QByteArrayView bytes)
{
    ZeroingPasswordBuffer buffer;
    buffer.m_bytes = SecureBytes(bytes);
    return buffer;
}

Result<std::shared_ptr<ZeroingMEKBuffer>> ZeroingMEKBuffer::make(QByteArrayView mek)
{
    if (mek.size() != mekSize)
        return EncryptionError::invalidInput();
    return std::shared_ptr<ZeroingMEKBuffer>(new ZeroingMEKBuffer(mek));
}

} // namespace tev
