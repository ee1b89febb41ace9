// The launch restore, the finishing of interrupted commits and the token refresh.
#include "Platform/Async/RunDetached.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevCore/JWTUtils.h"
#include "TevMac/Account/AccountSession.h"
#include "TevMac/Store/CoreDataManager.h"

namespace tev {

QCoro::Task<bool> AccountSession::finishInterruptedCommit(std::optional<BackendCredentials> stored,
                                                          std::optional<PendingSessionCommit> marker)
{
    if (m_committedSubject)
        co_return false;
    InterruptedSessionCommit::Facts facts;
    facts.marker = marker;
    facts.hasStoredCredentials = stored.has_value();
    if (stored) {
        Result<Date> expiry = JWTUtils::expirationDate(stored->accessToken);
        const JWTUtils::SessionClaims claims = JWTUtils::isAnonymous(stored->accessToken);
        // Claims count as readable when the token decodes at all; a missing "exp" is not fatal here.
        facts.claimsReadable = expiry.ok() || expiry.error().code == JWTParseError::missingExpCode;
        if (facts.claimsReadable) {
            if (claims.subject)
                facts.tokenUser = Uuid::fromString(*claims.subject);
            facts.tokenIsAnonymous = claims.isAnonymous.value_or(false);
        }
    }
    facts.profileId = store().userProfile()->id();

    const InterruptedSessionCommit::Decision decision = InterruptedSessionCommit::decide(facts);
    if (!decision) {
        if (marker && stored)
            PendingSessionCommit::clear(*marker, defaults());
        co_return false;
    }
    const InterruptedSessionCommit::Plan plan = *decision;
    if (plan.clearsStoredKey) {
        std::shared_ptr<EncryptionManager> manager = encryption().retained();
        auto clearing = runDetached([manager] { manager->clearMEK(); });
        co_await std::move(clearing);
        if (m_committedSubject)
            co_return false;
    }
    if (plan.discardsLocalContent) {
        auto discarding = discardLocalContent();
        co_await std::move(discarding);
    }
    writeSignedInProfile(plan.userId, plan.email,
                         plan.marksOnboardingComplete ? std::optional<bool>(true) : std::nullopt);
    if (!plan.email)
        defaults().set(refilledFullAccountKey, plan.userId.uuidString());
    if (plan.outgoingProfileId != plan.userId) {
        auto switching = switchAccount(plan.outgoingProfileId, plan.userId);
        co_await std::move(switching);
    }
    setCommittedSubject(stored->accessToken);
    PendingSessionCommit::remove(defaults());
    reportInterruptedCommitFinished(plan);
    emit sessionCommitted(plan.userId);
    co_return plan.marksOnboardingComplete;
}

QCoro::Task<bool> AccountSession::restoreSessionAtLaunch()
{
    const std::optional<PendingSessionCommit> marker = PendingSessionCommit::load(defaults());
    (void)encryption().hasMEK(); // warms the presence cache before the first read of the item
    const std::optional<BackendCredentials> stored = m_credentials->storedCredentials();
    auto finishing = finishInterruptedCommit(stored, marker);
    const bool result = co_await std::move(finishing);

    BackendClient& backend = client();
    if (stored) {
        if (backend.seedCredentialsIfUnset(*stored) && !m_committedSubjectIsSet) {
            const auto subject = stored->sessionSubject();
            m_committedSubject = subject ? std::optional<QString>(subject->folded) : std::nullopt;
        }
    } else if (!m_committedSubjectIsSet) {
        m_committedSubject = QString();
    }

    std::weak_ptr<int> alive = m_lifetime;
    backend.setRefreshHandler([this, alive](BackendCredentials current,
                                            CancellationToken) -> QCoro::Task<BackendClient::RefreshOutcome> {
        if (alive.expired())
            co_return AnyError::cancellation();
        auto refreshing = refreshSession(std::move(current));
        co_return co_await std::move(refreshing);
    });
    backend.setOnTerminalAuthFailure([this, alive](const AnyError& error, const QString& accessToken) {
        // A new task on the main thread: the client must not wait for the sign-out.
        QMetaObject::invokeMethod(
            this,
            [this, alive, error, accessToken] {
                if (alive.expired())
                    return;
                SignOutOptions options;
                options.error = error;
                options.expectedAccessToken = accessToken;
                signOutAndCommit(SignOutReason::refreshFailed, options);
            },
            Qt::QueuedConnection);
    });
    BackendRequest::Headers headers{{QStringLiteral("X-TEV-Platform"), QStringLiteral("mac")}};
    if (const auto installation = defaults().string(QStringLiteral("appInstallationId")); installation && !installation->isEmpty())
        headers.insert(QStringLiteral("X-Device-Id"), *installation);
    backend.setDefaultExtraHeaders(headers);
    backend.prewarm();

    if (backend.currentCredentials()) {
        auto starting = m_participants.run(SessionStage::sessionStarted, {std::nullopt, store().userProfile()->id()});
        co_await std::move(starting);
    }
    co_return result;
}

QCoro::Task<BackendClient::RefreshOutcome> AccountSession::refreshSession(BackendCredentials current)
{
    auto refreshing = client().refreshSession(current.refreshToken);
    BackendResult<AuthSessionResponse> reply = co_await std::move(refreshing);
    if (!reply)
        co_return AnyError::backend(reply.error());
    Result<BackendCredentials> credentials = credentialsFromTokens(reply->accessToken, reply->refreshToken, now());
    if (!credentials)
        co_return AnyError::other(credentials.error());
    switch (m_credentials->saveRotated(credentials.value(), current.refreshToken)) {
    case BackendCredentialsStore::RotatedSaveOutcome::saved:
        co_return credentials.value();
    case BackendCredentialsStore::RotatedSaveOutcome::superseded:
        co_return AnyError::backend(BackendError::cancelled());
    case BackendCredentialsStore::RotatedSaveOutcome::failed:
        break;
    }
    co_return AnyError::backend(BackendError::refreshFailed(AnyError::backend(
        BackendError::invalidResponse(QStringLiteral("refresh succeeded but Keychain persistence failed")))));
}

} // namespace tev
