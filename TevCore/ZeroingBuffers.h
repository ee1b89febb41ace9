#pragma once

#include "Platform/Crypto/SecureBytes.h"
#include "Platform/Foundation/Result.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace tev {

// Holders of secrets for the account flows. Each owns the only copy of its bytes and wipes
// it when destroyed; hold them by std::shared_ptr where several owners (a flow and a
// background derivation) need the secret.

class ZeroingPasswordBuffer {
public:
    // The UTF-8 bytes of the text in canonical composition (NFC).
    explicit ZeroingPasswordBuffer(const QString& text);
    // Adopts the bytes unchanged (no normalisation, any bytes).
    static ZeroingPasswordBuffer fromBytes(QByteArrayView bytes);

    const SecureBytes& bytes() const { return m_bytes; }
    bool isEmpty() const { return m_bytes.isEmpty(); }

private:
    ZeroingPasswordBuffer() = default;
    SecureBytes m_bytes;
};

class ZeroingKeyBuffer {
public:
    explicit ZeroingKeyBuffer(QByteArrayView bytes) : m_bytes(bytes) {}
    explicit ZeroingKeyBuffer(const SecureBytes& key) : m_bytes(key) {}

    const SecureBytes& bytes() const { return m_bytes; }
    // A fresh copy for a request; the caller owns it.
    QByteArray data() const { return m_bytes.toByteArray(); }
    template <class Fn>
    auto withUnsafeBytes(Fn&& fn) const
    {
        return fn(m_bytes.view());
    }

private:
    SecureBytes m_bytes;
};

class ZeroingMEKBuffer {
public:
    static constexpr qsizetype mekSize = 32;
    // Refuses anything but 32 bytes with invalidInput.
    static Result<std::shared_ptr<ZeroingMEKBuffer>> make(QByteArrayView mek);

    const SecureBytes& bytes() const { return m_bytes; }

private:
    explicit ZeroingMEKBuffer(QByteArrayView mek) : m_bytes(mek) {}
    SecureBytes m_bytes;
};

// The UTF-8 of a text in canonical composition, wiping the intermediate copies.
SecureBytes nfcUtf8Bytes(const QString& text);

} // namespace tev
