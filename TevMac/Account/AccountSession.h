#pragma once

#include "BackendClient/BackendClient.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevCore/EncryptionManager.h"
#include "TevCore/ZeroingBuffers.h"
#include "TevMac/Account/AccountPreference.h"
#include "TevMac/Account/AnonymousMintGate.h"
#include "TevMac/Account/BackendCredentialsStore.h"
#include "TevMac/Account/SessionInstallLock.h"
#include "TevMac/Account/SessionMarkers.h"
#include "TevMac/Account/SessionParticipants.h"
#include "TevMac/Account/SessionResult.h"
#include "TevMac/Account/SignOutReason.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tev {

class CDUserProfile;
class CoreDataManager;
class UserDefaults;

// The account session of this Mac: signing in and up, installing and replacing sessions
// under one lock with crash-safe markers, password, e-mail and recovery-key changes, the
// launch restore, the terminal-refresh guards and the sign-out with its local wipe. Built
// once by the app's root, which registers the other areas' share of the work as
// participants. Main thread only; operations are coroutines and never throw.
class AccountSession : public QObject {
    Q_OBJECT
public:
    struct Environment {
        CoreDataManager* store = nullptr;
        EncryptionManager* encryption = nullptr;
        std::shared_ptr<KeychainStore> keychain;
        QString keychainService;
        UserDefaults* defaults = nullptr;
        // Builds the one backend client on first use; none: `makeBackendClient()`.
        std::function<std::unique_ptr<BackendClient>()> makeClient;
        // Empty: "<temp>/TevExports" and "<app group>/WidgetMutations".
        QString exportsFolder;
        QString widgetMutationsFolder;
    };

    // Values the session reads from other areas; each may be left empty.
    struct Hooks {
        // The coordinator's launch pass has run (a first sign-in then stores the key detached).
        std::function<bool()> launchPassFinished;
        std::function<QString()> currentTheme;
        // Copies the per-account default-calendar choice to a new account that has none.
        std::function<void(const std::optional<Uuid>& from, const std::optional<Uuid>& to)> carryDefaultCalendarChoice;
        // The profile service's last server profile: its account and its preference values.
        std::function<std::pair<std::optional<Uuid>, AccountPreferencePending::ServerPreferences>()> serverSnapshot;
    };

    struct SignInOptions {
        std::optional<Uuid> expectedUserId;
        bool discardsLocalContentIfOtherAccount = false;
        bool marksOnboardingComplete = true;
    };

    struct SessionCommit {
        Uuid userId;
        std::optional<QString> email;
        QString accessToken;
        QString refreshToken;
        std::optional<SecureBytes> mek;
        bool discardsLocalContentIfOtherAccount = false;
        bool marksOnboardingComplete = false;
        Date now;
    };

    // What a verified recovery key opens; held by the reset form between its two steps.
    struct RecoveryMaterial {
        QString normalizedEmail;
        std::shared_ptr<const ZeroingPasswordBuffer> recoveryKeyBuffer;
        std::shared_ptr<ZeroingMEKBuffer> mekBuffer;
    };

    struct SignOutOptions {
        std::optional<AnyError> error;
        // The access token of the session the caller means to end; none: whatever is installed.
        std::optional<QString> expectedAccessToken;
        bool retireAnonymous = false;
    };

    static inline const QString needsAnonymousSignupKey = QStringLiteral("TevNeedsAnonymousSignup");
    static inline const QString refilledFullAccountKey = QStringLiteral("TevStoreRecoveryRefilledFullAccount");
    static inline const QString sessionEndedPendingReauthKey = QStringLiteral("TevSessionEndedPendingReauth");
    static inline const QString epochCursor = QStringLiteral("1970-01-01T00:00:00.000Z");

    explicit AccountSession(Environment environment, QObject* parent = nullptr);
    ~AccountSession() override;

    // The app's one backend client, built on first use.
    BackendClient& client();
    static std::unique_ptr<BackendClient> makeBackendClient();
    BackendCredentialsStore& credentialsStore() { return *m_credentials; }
    SessionInstallLock& installLock() { return m_lock; }
    AnonymousMintGate& mintGate() { return m_mintGate; }
    SessionParticipants& participants() { return m_participants; }
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // Each neighbour fills its own hooks in place, keeping the others'.
    Hooks& hooks() { return m_hooks; }
    // The profile service's answer alone (its owner sets it; other hooks stay).
    void setServerSnapshotHook(decltype(Hooks::serverSnapshot) hook) { m_hooks.serverSnapshot = std::move(hook); }

    // The lower-cased subject of the session installed last ("" after a sign-out), and
    // whether an install or sign-out of this process set it.
    const std::optional<QString>& committedSessionSubject() const { return m_committedSubject; }
    bool committedSessionSubjectIsSet() const { return m_committedSubjectIsSet; }
    // A profile reply belongs to the current session (no subject yet, or the same account).
    bool responseMatchesSessionSubject(const Uuid& userId) const;
    // Signed in with an e-mail, or a store refilled for this full account.
    bool isFullAccount(const CDUserProfile& profile) const;

    // What the coordinator shows while a session ends.
    bool isLoadingSignOut() const { return m_isLoadingSignOut; }
    const std::optional<QString>& themeDuringSignOut() const { return m_themeDuringSignOut; }
    bool sessionEndedPendingReauth() const { return m_sessionEndedPendingReauth; }
    void setSessionEndedPendingReauth(bool owed);

    // ---- Signing in and session installs
    QCoro::Task<SessionResult<Uuid>> signInAndCommit(QString email, QString password, SignInOptions options);
    QCoro::Task<SessionResult<void>> commitSession(SessionCommit commit);
    // Turns the anonymous account into a full one (POST /auth/upgrade), installs the session and
    // answers the account's id.
    QCoro::Task<SessionResult<Uuid>> commitSignedInSession(FullSignupRequest request, QString email);
    QCoro::Task<SessionResult<RecoveryMaterial>> verifyRecoveryKey(QString email, QString recoveryKey);
    QCoro::Task<SessionResult<void>> resetPasswordAndCommit(RecoveryMaterial material, QString newPassword,
                                                            bool discardsLocalContent);
    // Deletes the store's rows, the exports folder and pending widget mutations.
    QCoro::Task<> discardLocalContent();

    // ---- Account changes
    QCoro::Task<SessionResult<void>> changePassword(QString current, QString newPassword);
    QCoro::Task<SessionResult<void>> changeEmail(QString newEmail, QString password);
    QCoro::Task<SessionResult<QString>> startRecoveryKeyRotation(QString password);
    QCoro::Task<SessionResult<QString>> rotateRecoveryKeyAndCommit(
        std::optional<EncryptionManager::PreparedRecoveryKeyRotation> prepared);
    // True when no rotation is pending any more; false when the server could not be asked.
    QCoro::Task<bool> settlePendingRecoveryRotation();

    // ---- Anonymous accounts
    QCoro::Task<SessionResult<Uuid>> mintAnonymousSession(SignupAnonymousRequest request);
    // Mints through the gate when an anonymous sign-up is owed; the user id in place after.
    QCoro::Task<std::optional<Uuid>> performOwedAnonymousSignup();

    // ---- Launch
    // Finishes an interrupted commit, hands the stored credentials to the client and
    // configures it. True when a finished commit marks onboarding complete.
    QCoro::Task<bool> restoreSessionAtLaunch();
    QCoro::Task<bool> finishInterruptedCommit(std::optional<BackendCredentials> stored,
                                              std::optional<PendingSessionCommit> marker);
    // The refresh handler the client calls when the access token must be renewed.
    QCoro::Task<BackendClient::RefreshOutcome> refreshSession(BackendCredentials current);

    // ---- Ending sessions
    QCoro::Task<> signOutAndCommit(SignOutReason reason, SignOutOptions options);
    QCoro::Task<> signOutAndCommit(SignOutReason reason);
    QCoro::Task<bool> isSessionStillCurrent(std::optional<QString> accessToken);
    bool isAnonymousSessionForRecovery(const std::optional<QString>& accessToken);
    QCoro::Task<> recoverAnonymousSessionQuietly(std::optional<AnyError> error, std::optional<QString> accessToken);
    std::optional<QString> currentAccessToken();

    // Fault injection for the crash-safety tests: called at each durable step of an install
    // or rotation with the step's name; answering false stops the operation dead there, as if
    // the process had been killed.
    void setInterruptionProbe(std::function<bool(const QString& step)> probe) { m_probe = std::move(probe); }

signals:
    void sessionCommitted(const tev::Uuid& userId);
    void signOutLoadingChanged(bool loading);
    void themeDuringSignOutChanged();
    void sessionEndedPendingReauthChanged(bool owed);
    void userSignedOut();

private:
    struct OutgoingStore {
        std::optional<Uuid> id;
        bool completedOnboarding = false;
        bool renewsOwnSession = false;
        AccountPreferencePending::Set preferenceCarry;
    };

    UserDefaults& defaults() const { return *m_env.defaults; }
    CoreDataManager& store() const { return *m_env.store; }
    EncryptionManager& encryption() const { return *m_env.encryption; }
    Date now() const;
    bool proceed(const QString& step);
    static AnyError interrupted();

    // Install building blocks.
    QCoro::Task<> installCredentials(BackendCredentials credentials);
    // Puts the previous credentials back, unless a newer install replaced ours meanwhile.
    QCoro::Task<> rollBackInstall(std::optional<BackendCredentials> previous, QString installedAccessToken);
    AccountPreferencePending::Set preferenceCarry(const CDUserProfile& profile, bool otherAccount,
                                                  bool discards) const;
    QCoro::Task<> finishCommit(const Uuid& userId, const std::optional<Uuid>& outgoingId,
                               const AccountPreferencePending::Set& carry, const QString& accessToken);
    QCoro::Task<> switchAccount(const std::optional<Uuid>& outgoingId, const Uuid& incomingId);
    // Stores the MEK and reads it back; fails unless the keychain now holds exactly this key.
    QCoro::Task<SessionResult<void>> storeKeyAfterInstall(SecureBytes mek, bool renewsOwnSession, bool detached);
    void writeSignedInProfile(const Uuid& userId, const std::optional<QString>& email,
                              std::optional<bool> completesOnboarding);
    void setCommittedSubject(const QString& accessToken);

    // The password key of an account: its salt from the server, then Argon2id.
    QCoro::Task<SessionResult<SecureBytes>> derivePasswordKey(QString email,
                                                              std::shared_ptr<const ZeroingPasswordBuffer> password);
    QCoro::Task<SessionResult<SecureBytes>> deriveAuthKey(QString email,
                                                          std::shared_ptr<const ZeroingPasswordBuffer> password);
    // Change and heal helpers.
    QCoro::Task<bool> healBySignIn(QString email, std::shared_ptr<const ZeroingPasswordBuffer> password,
                                   std::optional<Uuid> expectedUserId);
    void keepRotatedRecoveryKey(const std::optional<QString>& email);
    void discardRotatedRecoveryKey(const std::optional<QString>& email);

    // Sign-out pieces.
    QCoro::Task<> preserveStoreBehindReauth(const SignOutOptions& options, qint64 pending);
    // Stops the push listener and the coordinator, runs `pullAndCommit` (a reset or a cancel),
    // then cancels the side-track syncs, resetting their cursors when told.
    QCoro::Task<> quiesceSync(SessionStage pullAndCommit, bool resetsCursors);
    // Under the lock: unless the live session is no longer `expected`, drops the credentials
    // (client and keychain) after `alsoUnderLock`. False when it gave way.
    QCoro::Task<bool> dropSession(std::optional<QString> expected, std::function<void()> alsoUnderLock);
    QCoro::Task<> rollBackSignOut(const QString& arm);
    QCoro::Task<> resumeSync();
    QCoro::Task<> fullWipe(SignOutReason reason, bool anonymous);
    // The widget's queued edits ("*.json" in the app group's "WidgetMutations" folder).
    void discardPendingWidgetMutations();
    void setLoadingSignOut(bool loading);
    void setThemeDuringSignOut(std::optional<QString> theme);

    Environment m_env;
    Hooks m_hooks;
    std::unique_ptr<BackendClient> m_client;
    std::unique_ptr<BackendCredentialsStore> m_credentials;
    SessionInstallLock m_lock;
    AnonymousMintGate m_mintGate;
    SessionParticipants m_participants;
    std::function<bool(const QString&)> m_probe;

    std::optional<QString> m_committedSubject;
    bool m_committedSubjectIsSet = false;
    bool m_signOutInFlight = false;
    std::optional<Date> m_lastQuietRecoveryAt;
    bool m_isLoadingSignOut = false;
    std::optional<QString> m_themeDuringSignOut;
    bool m_sessionEndedPendingReauth = false;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

// Lower-cased, then trimmed (the order the server expects).
QString normalizedAccountEmail(const QString& email);
// Reports a rebuilt install of a commit the last run left unfinished.
void reportInterruptedCommitFinished(const InterruptedSessionCommit::Plan& plan);
// The "superseded" diagnostic of a cascade that gave way to a concurrent install.
void reportCascadeSuperseded(const QString& arm);

} // namespace tev
