#include "TevMac/Account/ProfileTransport.h"

#include "TevMac/Account/AccountSession.h"

namespace tev {

ProfileTransport ProfileTransport::overSession(AccountSession& session)
{
    AccountSession* s = &session;
    ProfileTransport transport;
    transport.getUserProfile = [s] { return s->client().fetchUserProfile(); };
    transport.patchUserProfile = [s](UserProfilePatchRequest patch, Subject subject) {
        return s->client().patchUserProfile(std::move(patch), std::move(subject));
    };
    transport.uploadProfilePhoto = [s](QByteArray image, Subject subject) {
        return s->client().uploadProfilePhoto(std::move(image), ProfilePhotoContentType::jpeg, std::move(subject));
    };
    transport.deleteProfilePhoto = [s](Subject subject) { return s->client().deleteProfilePhoto(std::move(subject)); };
    return transport;
}

} // namespace tev
