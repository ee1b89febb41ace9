#pragma once

#include "Platform/Crypto/SecureBytes.h"

#include <optional>

namespace tev {

class BackendClient;
class EncryptionManager;

// What the commit track needs of the account session: whether a session is signed in, and
// the master encryption key (MEK) that sync documents are encrypted under.
class SyncSessionSource {
public:
    virtual ~SyncSessionSource() = default;
    // The backend client holds credentials of a signed-in session.
    virtual bool isSignedIn() const = 0;
    // Whether the MEK is on this device; false reads as an account without synced content.
    virtual bool hasMEK() = 0;
    // The MEK, or none when there is no usable key. Called off the main thread.
    virtual std::optional<SecureBytes> loadMEK() = 0;
};

// The session as the backend client and the encryption manager hold it.
class ClientSessionSource final : public SyncSessionSource {
public:
    ClientSessionSource(BackendClient& client, EncryptionManager& encryption)
        : m_client(client), m_encryption(encryption) { }
    bool isSignedIn() const override;
    bool hasMEK() override;
    std::optional<SecureBytes> loadMEK() override;

private:
    BackendClient& m_client;
    EncryptionManager& m_encryption;
};

} // namespace tev
