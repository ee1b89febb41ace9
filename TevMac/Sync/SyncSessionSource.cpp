#include "TevMac/Sync/SyncSessionSource.h"

#include "BackendClient/BackendClient.h"
#include "TevCore/EncryptionManager.h"

namespace tev {

bool ClientSessionSource::isSignedIn() const
{
    return m_client.currentCredentials().has_value();
}

bool ClientSessionSource::hasMEK()
{
    return m_encryption.hasMEK();
}

std::optional<SecureBytes> ClientSessionSource::loadMEK()
{
    return m_encryption.loadMEK();
}

} // namespace tev
