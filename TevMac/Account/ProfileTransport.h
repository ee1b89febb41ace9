#pragma once

#include "BackendClient/BackendError.h"
#include "BackendClient/BackendRequest.h"
#include "BackendClient/ProfileRecords.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace tev {

class AccountSession;

// The four backend calls of the profile service; tests hand in their own.
struct ProfileTransport {
    using Subject = std::optional<BackendSessionSubject>;
    std::function<QCoro::Task<BackendResult<UserProfileResponse>>()> getUserProfile;
    std::function<QCoro::Task<BackendResult<UserProfileResponse>>(UserProfilePatchRequest, Subject)> patchUserProfile;
    std::function<QCoro::Task<BackendResult<ProfilePhotoUploadResponse>>(QByteArray, Subject)> uploadProfilePhoto;
    std::function<QCoro::Task<BackendResult<void>>(Subject)> deleteProfilePhoto;

    // Over the session's backend client (photos as JPEG).
    static ProfileTransport overSession(AccountSession& session);
};

} // namespace tev
