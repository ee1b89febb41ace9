// The heal after an upgrade whose failure leaves open whether the server committed it.
#include "TevMac/Account/AddPasswordFlow.h"

#include "BackendClient/BackendClient.h"
#include "BackendClient/ProfileRecords.h"
#include "TevCore/EncryptionManager.h"
#include "TevMac/Account/AccountDiagnostics.h"
#include "TevMac/Account/AccountSession.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/CoreDataModels.h"

namespace tev {

namespace {
// The profile answer, which may be null.
struct UpgradeHealProfile {
    std::optional<UserProfileResponse> profile;
    static Result<UpgradeHealProfile> fromJson(const QJsonValue& value)
    {
        if (value.isNull())
            return UpgradeHealProfile{};
        Result<UserProfileResponse> decoded = UserProfileResponse::fromJson(value);
        if (!decoded)
            return decoded.error();
        return UpgradeHealProfile{std::move(decoded).value()};
    }
};

void reportCommittedUpgradeHeal()
{
    AccountDiagnostics::message(
        QStringLiteral("AX-01 committed-upgrade heal applied — lost-response /auth/upgrade recovered in place"),
        CrashLevel::Warning, QStringLiteral("auth_upgrade_heal"));
}
} // namespace

QCoro::Task<CommittedUpgradeHealOutcome> AddPasswordState::healCommittedUpgrade(QString email,
                                                                                std::optional<SecureBytes> mek)
{
    std::weak_ptr<int> alive = m_lifetime;
    BackendClient& client = m_env.session->client();
    const std::optional<BackendCredentials> credentials = client.currentCredentials();
    if (!credentials)
        co_return CommittedUpgradeHealOutcome::undetermined;

    // Asked with the session's own token and no refresh: a refresh could replace the very
    // session whose account is in question.
    const BackendRequest request = BackendRequest::get(QStringLiteral("/user/profile"), {}, false)
                                       .adding({{QStringLiteral("Authorization"),
                                                 QStringLiteral("Bearer ") + credentials->accessToken}});
    auto asking = client.send<UpgradeHealProfile>(request);
    BackendResult<UpgradeHealProfile> answer = co_await std::move(asking);
    if (alive.expired() || !answer || !answer->profile)
        co_return CommittedUpgradeHealOutcome::undetermined;
    const std::optional<QString>& serverEmail = answer->profile->email;
    if (!serverEmail || serverEmail->toLower() != email)
        co_return CommittedUpgradeHealOutcome::notCommitted;

    // The upgrade did commit: sign in with the password just typed to get its session and key.
    AccountSession::SignInOptions options;
    options.expectedUserId = m_env.store->userProfile()->id();
    options.discardsLocalContentIfOtherAccount = false;
    options.marksOnboardingComplete = false;
    auto signingIn = m_env.session->signInAndCommit(email, m_password, options);
    SessionResult<Uuid> signedIn = co_await std::move(signingIn);
    if (alive.expired() || !signedIn)
        co_return CommittedUpgradeHealOutcome::undetermined;
    const Uuid userId = signedIn.value();

    const std::optional<SecureBytes> stored = m_env.encryption->loadMEK();
    if (stored == mek) { // two absent keys count as equal
        reportCommittedUpgradeHeal();
        completeAccountCreation(userId);
        co_return CommittedUpgradeHealOutcome::healed;
    }

    // The account holds another MEK than this request's, so the recovery key made for the
    // request would not open it: give the account a new one.
    auto rotating = m_env.session->rotateRecoveryKeyAndCommit(std::nullopt);
    SessionResult<QString> rotated = co_await std::move(rotating);
    if (alive.expired())
        co_return CommittedUpgradeHealOutcome::undetermined;
    if (!rotated) {
        m_env.encryption->discardStashedRecoveryKey(email);
        co_return CommittedUpgradeHealOutcome::healFailed;
    }
    setRecoveryKey(rotated.value());
    reportCommittedUpgradeHeal();
    completeAccountCreation(userId);
    co_return CommittedUpgradeHealOutcome::healed;
}

} // namespace tev
