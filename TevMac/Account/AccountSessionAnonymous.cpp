// Anonymous accounts: the shared mint and the quiet replacement of a dead anonymous session.
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevCore/JWTUtils.h"
#include "TevMac/Account/AccountDiagnostics.h"
#include "TevMac/Account/AccountSession.h"
#include "TevMac/Store/CoreDataManager.h"

namespace tev {

void reportCascadeSuperseded(const QString& arm)
{
    AccountDiagnostics::message(QStringLiteral("F6 terminal cascade superseded by a concurrent session install — bailed "
                                               "before the destructive step (arm: ")
                                    + arm + QLatin1Char(')'),
                                CrashLevel::Warning, QStringLiteral("terminal_cascade_superseded_by_install"),
                                {{QStringLiteral("cascade_arm"), arm}});
}

QCoro::Task<SessionResult<Uuid>> AccountSession::mintAnonymousSession(SignupAnonymousRequest request)
{
    auto signingUp = client().signUpAnonymous(std::move(request));
    BackendResult<AuthSessionResponse> reply = co_await std::move(signingUp);
    if (!reply)
        co_return reply.error();
    const std::optional<Uuid> minted = Uuid::fromString(reply->userId);
    if (!minted)
        co_return BackendError::invalidResponse(QStringLiteral("Backend returned non-UUID userId: ") + reply->userId);
    Result<BackendCredentials> made = credentialsFromTokens(reply->accessToken, reply->refreshToken, now());
    if (!made)
        co_return made.error();
    const BackendCredentials credentials = made.value();

    bool installed = false;
    if (!client().currentCredentials()) {
        auto locking = m_lock.withLock([&]() -> QCoro::Task<bool> {
            if (client().currentCredentials())
                co_return false;
            m_credentials->commit(credentials);
            client().setCredentials(credentials);
            Row<CDUserProfile> profile = store().userProfile();
            const std::optional<Uuid> previous = profile->id();
            profile->setId(*minted);
            profile->setIsSignedIn(true);
            profile->setUpdatedAt(now());
            store().save(SaveOrigin::local);
            if (AccountPreferencePending::pending(previous, defaults()).contains(AccountPreference::defaultCalendar)
                && m_hooks.carryDefaultCalendarChoice)
                m_hooks.carryDefaultCalendarChoice(previous, *minted);
            AccountPreferencePending::movePending(previous, *minted, defaults());
            setCommittedSubject(credentials.accessToken);
            co_return true;
        });
        installed = co_await std::move(locking);
    }
    defaults().removeObject(needsAnonymousSignupKey);
    if (installed) {
        auto starting = m_participants.run(SessionStage::sessionStarted, {std::nullopt, *minted});
        co_await std::move(starting);
        emit sessionCommitted(*minted);
        co_return *minted;
    }
    // A live session won: the minted one is revoked in the background, nobody waits for it.
    client().signOutRemotely(credentials.accessToken);
    if (const std::optional<Uuid> live = store().userProfile()->id())
        co_return *live;
    co_return BackendError::invalidResponse(
        QStringLiteral("anonymous mint yielded to a live session, but the local profile has no id"));
}

QCoro::Task<std::optional<Uuid>> AccountSession::performOwedAnonymousSignup()
{
    if (!defaults().boolValue(needsAnonymousSignupKey))
        co_return std::nullopt;
    auto minting = m_mintGate.mint([this] { return mintAnonymousSession(SignupAnonymousRequest{}); });
    SessionResult<Uuid> minted = co_await std::move(minting);
    if (!minted)
        co_return std::nullopt;
    co_return minted.value();
}

QCoro::Task<bool> AccountSession::isSessionStillCurrent(std::optional<QString> accessToken)
{
    if (!accessToken)
        co_return true;
    auto locking = m_lock.withLock([&]() -> QCoro::Task<bool> { co_return currentAccessToken() == accessToken; });
    co_return co_await std::move(locking);
}

bool AccountSession::isAnonymousSessionForRecovery(const std::optional<QString>& accessToken)
{
    Row<CDUserProfile> profile = store().userProfile();
    if (!profile->isSignedIn())
        return false;
    if (!profile->email().value_or(QString()).isEmpty())
        return false;
    const std::optional<QString> refilled = defaults().string(refilledFullAccountKey);
    if (refilled && profile->id() && *refilled == profile->id()->uuidString())
        return false;
    if (accessToken) {
        Result<Date> expiry = JWTUtils::expirationDate(*accessToken);
        if (expiry.ok() || expiry.error().code == JWTParseError::missingExpCode)
            return JWTUtils::isAnonymous(*accessToken).isAnonymous.value_or(false);
    }
    return !encryption().hasMEK();
}

QCoro::Task<bool> AccountSession::dropSession(std::optional<QString> expected, std::function<void()> alsoUnderLock)
{
    auto dropping = m_lock.withLock([&]() -> QCoro::Task<bool> {
        if (expected && currentAccessToken() != expected)
            co_return false;
        if (alsoUnderLock)
            alsoUnderLock();
        client().setCredentials(std::nullopt);
        m_credentials->clear();
        co_return true;
    });
    co_return co_await std::move(dropping);
}

QCoro::Task<> AccountSession::quiesceSync(SessionStage pullAndCommit, bool resetsCursors)
{
    auto stopping = m_participants.run(SessionStage::stopSync);
    co_await std::move(stopping);
    auto pulling = m_participants.run(pullAndCommit);
    co_await std::move(pulling);
    auto cancellingHabits = m_participants.run(SessionStage::cancelHabitCompletionSync);
    co_await std::move(cancellingHabits);
    if (resetsCursors) {
        store().userProfile()->setHabitCompletionsCursor(epochCursor);
        store().save(SaveOrigin::local);
    }
    auto cancellingEvents = m_participants.run(SessionStage::cancelEventStateSync);
    co_await std::move(cancellingEvents);
    if (resetsCursors) {
        store().userProfile()->setEventStatesCursor(epochCursor);
        store().save(SaveOrigin::local);
    }
}

QCoro::Task<> AccountSession::resumeSync()
{
    auto resuming = m_participants.run(SessionStage::resumeSync);
    co_await std::move(resuming);
}

QCoro::Task<> AccountSession::recoverAnonymousSessionQuietly(std::optional<AnyError> error,
                                                             std::optional<QString> accessToken)
{
    const Date started = now();
    if (m_lastQuietRecoveryAt && started.secondsSince(*m_lastQuietRecoveryAt) < 30)
        co_return;
    auto checking = isSessionStillCurrent(accessToken);
    if (!co_await std::move(checking)) {
        reportCascadeSuperseded(QStringLiteral("anon_divert_entry"));
        co_return;
    }
    m_lastQuietRecoveryAt = started;
    QVariantMap extras;
    if (error) {
        extras.insert(QStringLiteral("underlying_type"), signOutErrorDetails(*error).value(0).second);
        extras.insert(QStringLiteral("underlying_description"), error->localizedDescription());
    }
    AccountDiagnostics::message(QStringLiteral("Anonymous session terminal refresh — quiet re-mint recovery ran (content preserved)"),
                                CrashLevel::Error, QStringLiteral("anon_session_terminal_recovery"), {}, extras);

    auto stopping = quiesceSync(SessionStage::cancelSync, true);
    co_await std::move(stopping);

    // The dead session goes, and the profile is readied for the next anonymous account.
    auto dropping = dropSession(accessToken, [this] {
        Row<CDUserProfile> profile = store().userProfile();
        if (profile->hasCompletedOnboarding()) {
            profile->setProfileNeedsSync(true);
            profile->setOnboardingProfileNeedsSync(true);
            profile->setUpdatedAt(now());
            store().save(SaveOrigin::local);
        }
        defaults().set(needsAnonymousSignupKey, true);
    });
    if (!co_await std::move(dropping)) {
        reportCascadeSuperseded(QStringLiteral("anon_divert_pre_drop"));
        auto resuming = resumeSync();
        co_await std::move(resuming);
        co_return;
    }
    auto minting = performOwedAnonymousSignup();
    co_await std::move(minting);
    const bool minted = client().currentCredentials().has_value();
    if (minted) {
        auto submitting = m_participants.run(SessionStage::submitPendingOnboarding);
        co_await std::move(submitting);
    }
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::UserProfileUpdated));
    AccountDiagnostics::breadcrumb(QStringLiteral("auth"), CrashLevel::Info,
                                   QStringLiteral("anon terminal-refresh recovery completed (content preserved)"),
                                   {{QStringLiteral("minted"), minted ? QStringLiteral("now") : QStringLiteral("deferred")}});
}

} // namespace tev
