#include "TevMac/Account/AccountSession.h"

#include "Platform/Async/RunDetached.h"
#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/BuildConfiguration.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevCore/JWTUtils.h"
#include "TevCore/StrictBase64.h"
#include "TevMac/Account/AccountDiagnostics.h"
#include "TevMac/Account/AdoptedAccountHold.h"
#include "TevMac/Account/CrashReporterTelemetry.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/TodoRepeatBookkeeping.h"

#include <QDir>
#include <QFileInfo>

namespace tev {

QString normalizedAccountEmail(const QString& email)
{
    return email.toLower().trimmed();
}

void reportInterruptedCommitFinished(const InterruptedSessionCommit::Plan& plan)
{
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    AccountDiagnostics::message(QStringLiteral("launch finished a sign-in the last run left unfinished"),
                                CrashLevel::Warning, QStringLiteral("interrupted_session_commit_finished"), {},
                                {{QStringLiteral("had_marker"), flag(plan.hadMarker)},
                                 {QStringLiteral("discarded_local_content"), flag(plan.discardsLocalContent)},
                                 {QStringLiteral("cleared_stored_key"), flag(plan.clearsStoredKey)}});
}

AccountSession::AccountSession(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment))
{
    Q_ASSERT(m_env.store && m_env.encryption && m_env.keychain && m_env.defaults);
    m_credentials = std::make_unique<BackendCredentialsStore>(m_env.keychain, m_env.keychainService);
    if (m_env.exportsFolder.isEmpty())
        m_env.exportsFolder = QDir::temp().filePath(QStringLiteral("TevExports"));
}

AccountSession::~AccountSession() = default;

std::unique_ptr<BackendClient> AccountSession::makeBackendClient()
{
    BackendClient::Configuration configuration;
    configuration.baseURL = backendBaseURL();
    configuration.clientVersion = BackendClient::clientVersionText(shortVersionString(), bundleVersion());
    configuration.clientPlatform = QStringLiteral("ios");
    if (isRunningUnitTests())
        configuration.telemetry = std::make_shared<NoOpBackendTelemetry>();
    else
        configuration.telemetry = std::make_shared<CrashReporterBackendTelemetry>();
    return std::make_unique<BackendClient>(std::move(configuration));
}

BackendClient& AccountSession::client()
{
    if (!m_client)
        m_client = m_env.makeClient ? m_env.makeClient() : makeBackendClient();
    return *m_client;
}

Date AccountSession::now() const
{
    return Clock::current().now();
}

bool AccountSession::proceed(const QString& step)
{
    return !m_probe || m_probe(step);
}

AnyError AccountSession::interrupted()
{
    return AnyError::other(Error{QStringLiteral("interrupted"), QStringLiteral("The operation was interrupted.")});
}

bool AccountSession::responseMatchesSessionSubject(const Uuid& userId) const
{
    return !m_committedSubject || *m_committedSubject == userId.lowercaseString();
}

void AccountSession::setSessionEndedPendingReauth(bool owed)
{
    if (m_sessionEndedPendingReauth == owed)
        return;
    m_sessionEndedPendingReauth = owed;
    emit sessionEndedPendingReauthChanged(owed);
}

void AccountSession::setCommittedSubject(const QString& accessToken)
{
    const auto subject = BackendSessionSubject::fromAccessToken(accessToken);
    m_committedSubject = subject ? std::optional<QString>(subject->folded) : std::nullopt;
    m_committedSubjectIsSet = true;
}

bool AccountSession::isFullAccount(const CDUserProfile& profile) const
{
    if (profile.isSignedIn() && !profile.email().value_or(QString()).isEmpty())
        return true;
    const std::optional<QString> refilled = defaults().string(refilledFullAccountKey);
    return refilled && profile.id() && *refilled == profile.id()->uuidString();
}

std::optional<QString> AccountSession::currentAccessToken()
{
    const auto credentials = client().currentCredentials();
    return credentials ? std::optional<QString>(credentials->accessToken) : std::nullopt;
}

// ---- Signing in ----------------------------------------------------------------------------

QCoro::Task<SessionResult<SecureBytes>> AccountSession::derivePasswordKey(
    QString email, std::shared_ptr<const ZeroingPasswordBuffer> password)
{
    auto lookingUp = client().lookupSalt(email);
    BackendResult<SaltResponse> salt = co_await std::move(lookingUp);
    if (!salt)
        co_return salt.error();
    const std::optional<QByteArray> kekSalt = StrictBase64::decode(salt->kekSalt.toLatin1());
    if (!kekSalt)
        co_return BackendError::invalidResponse(QStringLiteral("kekSalt is not valid base64"));
    auto deriving = EncryptionManager::deriveKeyAsync(std::move(password), *kekSalt);
    Result<SecureBytes> passwordKey = co_await std::move(deriving);
    if (!passwordKey)
        co_return passwordKey.error();
    co_return std::move(passwordKey).value();
}

QCoro::Task<SessionResult<Uuid>> AccountSession::signInAndCommit(QString email, QString password, SignInOptions options)
{
    const QString normalized = normalizedAccountEmail(email);
    auto buffer = std::make_shared<const ZeroingPasswordBuffer>(password);
    password.fill(QChar(0));
    BackendClient& backend = client();

    auto deriving = derivePasswordKey(normalized, buffer);
    SessionResult<SecureBytes> passwordKey = co_await std::move(deriving);
    if (!passwordKey)
        co_return passwordKey.error();
    const ZeroingKeyBuffer authKey(EncryptionManager::deriveAuthKey(passwordKey->view()));
    const SecureBytes wrapKey = EncryptionManager::deriveWrapKey(passwordKey->view());

    auto signingIn = backend.signIn(normalized, authKey.data());
    BackendResult<SignInResponse> reply = co_await std::move(signingIn);
    if (!reply)
        co_return reply.error();
    const Date receivedAt = now();

    const std::optional<QByteArray> wrapped = StrictBase64::decode(reply->passwordWrappedMek.toLatin1());
    if (!wrapped)
        co_return BackendError::invalidResponse(QStringLiteral("passwordWrappedMek is not valid base64"));
    Result<SecureBytes> mek = EncryptionManager::unwrapMEK(*wrapped, wrapKey.view());
    if (!mek)
        co_return BackendError::invalidResponse(
            QStringLiteral("passwordWrappedMek failed to unwrap with the password-derived wrapKey"));
    const std::optional<Uuid> userId = Uuid::fromString(reply->userId);
    if (!userId)
        co_return BackendError::invalidResponse(QStringLiteral("Backend returned non-UUID userId: ") + reply->userId);
    if (options.expectedUserId && *options.expectedUserId != *userId) {
        AccountDiagnostics::message(QStringLiteral("signInAndCommit userId mismatch — D4-P1-6 guard fired"),
                                    CrashLevel::Error, QStringLiteral("signin_userid_mismatch"), {},
                                    {{QStringLiteral("expected"), options.expectedUserId->uuidString()},
                                     {QStringLiteral("got"), userId->uuidString()}});
        co_return BackendError::invalidResponse(QStringLiteral("signInAndCommit returned userId ") + userId->uuidString()
                                                + QStringLiteral(" but caller expected ")
                                                + options.expectedUserId->uuidString()
                                                + QStringLiteral(" — D4-P1-6 wrong-account guard"));
    }

    SessionCommit commit;
    commit.userId = *userId;
    commit.email = normalized;
    commit.accessToken = reply->accessToken;
    commit.refreshToken = reply->refreshToken;
    commit.mek = std::move(mek).value();
    commit.discardsLocalContentIfOtherAccount = options.discardsLocalContentIfOtherAccount;
    commit.marksOnboardingComplete = options.marksOnboardingComplete;
    commit.now = receivedAt;
    auto committing = commitSession(std::move(commit));
    SessionResult<void> committed = co_await std::move(committing);
    if (!committed)
        co_return committed.error();
    co_return *userId;
}

// ---- The session commit ----------------------------------------------------------------------

AccountPreferencePending::Set AccountSession::preferenceCarry(const CDUserProfile& profile, bool otherAccount,
                                                              bool discards) const
{
    if (!profile.isSignedIn() || isFullAccount(profile) || !otherAccount || discards)
        return {};
    std::optional<Uuid> snapshotId;
    AccountPreferencePending::ServerPreferences snapshot;
    if (m_hooks.serverSnapshot)
        std::tie(snapshotId, snapshot) = m_hooks.serverSnapshot();
    return AccountPreferencePending::carrySet(profile.id(), snapshotId, snapshot, defaults());
}

QCoro::Task<SessionResult<void>> AccountSession::commitSession(SessionCommit commit)
{
    Result<BackendCredentials> made = credentialsFromTokens(commit.accessToken, commit.refreshToken, commit.now);
    if (!made)
        co_return made.error();
    const BackendCredentials credentials = made.value();

    auto cancelling = m_participants.run(SessionStage::cancelProfileWork);
    co_await std::move(cancelling);

    // Kept for a rollback should this Mac refuse the new account's key.
    const std::optional<BackendCredentials> previousClientCredentials = client().currentCredentials();
    bool interruptedUnderLock = false;
    auto locking = m_lock.withLock([&]() -> QCoro::Task<OutgoingStore> {
        Row<CDUserProfile> profile = store().userProfile();
        OutgoingStore outgoing;
        outgoing.id = profile->id();
        outgoing.completedOnboarding = profile->hasCompletedOnboarding();
        outgoing.renewsOwnSession = profile->id() == commit.userId && profile->isSignedIn();
        const bool otherAccount = profile->id() != commit.userId;
        const bool discards = commit.discardsLocalContentIfOtherAccount && otherAccount;
        outgoing.preferenceCarry = preferenceCarry(*profile, otherAccount, discards);
        if (discards) {
            auto discarding = discardLocalContent();
            co_await std::move(discarding);
        }
        PendingSessionCommit marker;
        marker.userId = commit.userId;
        marker.email = commit.email;
        marker.outgoingProfileId = outgoing.id;
        marker.discardsLocalContent = discards;
        marker.keyStored = commit.mek && outgoing.id == commit.userId;
        if (!commit.marksOnboardingComplete)
            marker.leavesOnboardingAsItWas = true;
        marker.write(defaults());
        if (!proceed(QStringLiteral("commit.markerWritten"))) {
            interruptedUnderLock = true;
            co_return outgoing;
        }
        m_credentials->commit(credentials);
        client().setCredentials(credentials);
        if (!proceed(QStringLiteral("commit.credentialsInstalled")))
            interruptedUnderLock = true;
        co_return outgoing;
    });
    const OutgoingStore outgoing = co_await std::move(locking);
    if (interruptedUnderLock)
        co_return interrupted();

    if (commit.mek) {
        const bool detached = !outgoing.completedOnboarding && m_hooks.launchPassFinished && m_hooks.launchPassFinished();
        auto storing = storeKeyAfterInstall(*commit.mek, outgoing.renewsOwnSession, detached);
        SessionResult<void> stored = co_await std::move(storing);
        if (!stored) {
            if (!outgoing.renewsOwnSession) {
                auto undoing = rollBackInstall(previousClientCredentials, credentials.accessToken);
                co_await std::move(undoing);
            }
            PendingSessionCommit::remove(defaults());
            co_return stored.error();
        }
        PendingSessionCommit::markKeyStored(defaults());
    } else if (outgoing.id != commit.userId) {
        encryption().clearMEK();
    }
    if (!proceed(QStringLiteral("commit.keyStored")))
        co_return interrupted();

    writeSignedInProfile(commit.userId, commit.email,
                         commit.marksOnboardingComplete ? std::optional<bool>(true) : std::nullopt);
    if (!proceed(QStringLiteral("commit.profileWritten")))
        co_return interrupted();
    auto finishing = finishCommit(commit.userId, outgoing.id, outgoing.preferenceCarry, credentials.accessToken);
    co_await std::move(finishing);
    co_return SessionResult<void>();
}

QCoro::Task<SessionResult<void>> AccountSession::storeKeyAfterInstall(SecureBytes mek, bool renewsOwnSession,
                                                                     bool detached)
{
    Result<void> stored;
    if (detached) {
        // Off the main thread, so that a keyring prompt cannot freeze a window already shown.
        std::shared_ptr<EncryptionManager> manager = encryption().retained();
        auto storing = runDetached([manager, mek] { return manager->storeMEK(mek.view()); });
        stored = co_await std::move(storing);
    } else {
        stored = encryption().storeMEK(mek.view());
    }
    if (stored) {
        // A keyring that failed without saying so may still hold another account's key: only
        // this account's key may stay.
        const std::optional<SecureBytes> readBack = encryption().loadMEK();
        if (!readBack || !(*readBack == mek))
            stored = Error{QStringLiteral("mek_read_back_mismatch"),
                           QStringLiteral("The keychain does not hold this account's key after storing it.")};
    }
    (void)encryption().hasMEK();
    if (stored)
        co_return SessionResult<void>();
    if (!renewsOwnSession)
        AccountDiagnostics::message(QStringLiteral("a sign-in stopped: the Keychain refused its key"),
                                    CrashLevel::Warning, QStringLiteral("session_commit_key_store_failed"), {},
                                    {{QStringLiteral("error_type"), stored.error().code}});
    co_return stored.error();
}

void AccountSession::writeSignedInProfile(const Uuid& userId, const std::optional<QString>& email,
                                          std::optional<bool> completesOnboarding)
{
    Row<CDUserProfile> profile = store().userProfile();
    profile->setId(userId);
    if (email)
        profile->setEmail(email);
    profile->setIsSignedIn(true);
    if (completesOnboarding)
        profile->setHasCompletedOnboarding(*completesOnboarding);
    profile->setUpdatedAt(now());
    store().save(SaveOrigin::local);
}

QCoro::Task<> AccountSession::finishCommit(const Uuid& userId, const std::optional<Uuid>& outgoingId,
                                           const AccountPreferencePending::Set& carry, const QString& accessToken)
{
    if (outgoingId != userId) {
        auto switching = switchAccount(outgoingId, userId);
        co_await std::move(switching);
    }
    AccountPreferencePending::saveCarried(carry, userId, defaults());
    defaults().removeObject(QStringLiteral("defaultCalendarWireSeen.") + userId.lowercaseString());
    if (carry.contains(AccountPreference::defaultCalendar) && m_hooks.carryDefaultCalendarChoice)
        m_hooks.carryDefaultCalendarChoice(outgoingId, userId);
    setCommittedSubject(accessToken);
    PendingSessionCommit::remove(defaults());
    auto starting = m_participants.run(SessionStage::sessionStarted, {outgoingId, userId});
    co_await std::move(starting);
    emit sessionCommitted(userId);
}

QCoro::Task<> AccountSession::switchAccount(const std::optional<Uuid>& outgoingId, const Uuid& incomingId)
{
    Row<CDUserProfile> profile = store().userProfile();
    AdoptedAccountHold::save({profile->onboardingProfileNeedsSync(), {}}, incomingId, defaults());
    profile->setProfileNeedsSync(false);
    profile->setProfilePhotoNeedsSync(false);
    profile->setProfilePhotoData(std::nullopt);
    profile->setProfilePhotoURL(std::nullopt);
    profile->setUpdatedAt(now());
    store().save(SaveOrigin::local);
    defaults().removeObject(QStringLiteral("TevProfilePhotoConfirmedRowVersion.")
                            + (outgoingId ? outgoingId->uuidString() : QStringLiteral("_unattributed")));
    if (outgoingId)
        defaults().removeObject(QStringLiteral("TevPlannerLockMirror.") + outgoingId->uuidString());
    // Photo cache, lock mirror of the new profile and the profile service's session.
    auto notifying = m_participants.run(SessionStage::accountSwitched, {outgoingId, incomingId});
    co_await std::move(notifying);
    moveTodoRepeatBookkeeping(outgoingId, incomingId, defaults());
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::UserProfileUpdated));
}

void AccountSession::discardPendingWidgetMutations()
{
    QString mutations = m_env.widgetMutationsFolder;
    if (mutations.isEmpty() && !isRunningUnitTests())
        mutations = QDir(AppPaths::appGroupContainer()).filePath(QStringLiteral("WidgetMutations"));
    if (mutations.isEmpty())
        return;
    const QDir folder(mutations);
    for (const QString& name : folder.entryList({QStringLiteral("*.json")}, QDir::Files))
        QFile::remove(folder.filePath(name));
}

QCoro::Task<> AccountSession::discardLocalContent()
{
    store().clearAllLocalData();
    QDir(m_env.exportsFolder).removeRecursively();
    discardPendingWidgetMutations();
    auto reloading = m_participants.run(SessionStage::localContentDiscarded);
    co_await std::move(reloading);
}

QCoro::Task<> AccountSession::rollBackInstall(std::optional<BackendCredentials> previous, QString installedAccessToken)
{
    auto undoing = m_lock.withLock([&]() -> QCoro::Task<> {
        const auto live = client().currentCredentials();
        if (!live || live->accessToken != installedAccessToken)
            co_return; // a newer install won meanwhile
        if (previous)
            m_credentials->commit(*previous);
        else
            m_credentials->clear();
        client().setCredentials(previous);
    });
    co_await std::move(undoing);
}

QCoro::Task<> AccountSession::installCredentials(BackendCredentials credentials)
{
    auto locking = m_lock.withLock([&]() -> QCoro::Task<> {
        m_credentials->commit(credentials);
        client().setCredentials(credentials);
        co_return;
    });
    co_await std::move(locking);
}

QCoro::Task<SessionResult<Uuid>> AccountSession::commitSignedInSession(FullSignupRequest request, QString email)
{
    auto upgrading = client().upgrade(std::move(request));
    BackendResult<AuthSessionResponse> reply = co_await std::move(upgrading);
    if (!reply)
        co_return reply.error();
    Result<BackendCredentials> credentials = credentialsFromTokens(reply->accessToken, reply->refreshToken, now());
    if (!credentials)
        co_return credentials.error();
    auto installing = installCredentials(credentials.value());
    co_await std::move(installing);
    const std::optional<Uuid> userId = Uuid::fromString(reply->userId);
    if (!userId)
        co_return BackendError::invalidResponse(QStringLiteral("Backend returned non-UUID userId: ") + reply->userId);
    writeSignedInProfile(*userId, email, std::nullopt);
    setCommittedSubject(credentials->accessToken);
    auto starting = m_participants.run(SessionStage::sessionStarted, {std::nullopt, *userId});
    co_await std::move(starting);
    emit sessionCommitted(*userId);
    co_return *userId;
}

} // namespace tev
