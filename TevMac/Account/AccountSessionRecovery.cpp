// Recovery keys: verification, the password reset that follows it, and rotation.
#include "Platform/Async/RunDetached.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevCore/EncryptionError.h"
#include "TevCore/StrictBase64.h"
#include "TevMac/Account/AccountDiagnostics.h"
#include "TevMac/Account/AccountSession.h"
#include "TevMac/Store/CoreDataManager.h"

namespace tev {

namespace {
const QString pendingRotationSuffix = QStringLiteral("#pendingRotation");

bool outcomeIsUnknown(const BackendError& error)
{
    return error.is(BackendError::Case::transport) || error.is(BackendError::Case::serverError)
        || error.is(BackendError::Case::cancelled);
}

void reportRotationHeal()
{
    AccountDiagnostics::message(QStringLiteral("recovery-key rotation committed behind a lost response; new key kept (O-6)"),
                                CrashLevel::Warning, QStringLiteral("recovery_rotation_heal_applied"));
}
} // namespace

QCoro::Task<SessionResult<AccountSession::RecoveryMaterial>> AccountSession::verifyRecoveryKey(QString email,
                                                                                               QString recoveryKey)
{
    RecoveryMaterial material;
    material.normalizedEmail = normalizedAccountEmail(email);
    material.recoveryKeyBuffer
        = std::make_shared<const ZeroingPasswordBuffer>(EncryptionManager::normalizedRecoveryKey(recoveryKey));
    auto lookingUp = client().lookupRecoverySalt(material.normalizedEmail);
    BackendResult<RecoverySaltResponse> reply = co_await std::move(lookingUp);
    if (!reply)
        co_return reply.error();
    const std::optional<QByteArray> salt = StrictBase64::decode(reply->recoveryKekSalt.toLatin1());
    if (!salt)
        co_return BackendError::invalidResponse(QStringLiteral("recoveryKekSalt is not valid base64"));
    const std::optional<QByteArray> wrapped = StrictBase64::decode(reply->recoveryWrappedMek.toLatin1());
    if (!wrapped)
        co_return BackendError::invalidResponse(QStringLiteral("recoveryWrappedMek is not valid base64"));

    auto keyBuffer = material.recoveryKeyBuffer;
    auto unwrapping = runDetached([keyBuffer, salt = *salt, wrapped = *wrapped] {
        return EncryptionManager::unwrapMEK(wrapped, *keyBuffer, salt);
    });
    Result<SecureBytes> mek = co_await std::move(unwrapping);
    if (!mek)
        co_return BackendError::invalidRequest(QStringLiteral("wrong_recovery_key"));
    auto buffer = ZeroingMEKBuffer::make(mek->view());
    if (!buffer)
        co_return BackendError::invalidRequest(QStringLiteral("wrong_recovery_key"));
    material.mekBuffer = buffer.value();
    co_return material;
}

QCoro::Task<SessionResult<void>> AccountSession::resetPasswordAndCommit(RecoveryMaterial material, QString newPassword,
                                                                        bool discardsLocalContent)
{
    const QByteArray newSalt = EncryptionManager::makeSalt(16);
    auto buffer = std::make_shared<const ZeroingPasswordBuffer>(newPassword);
    newPassword.fill(QChar(0));
    auto deriving = EncryptionManager::deriveKeyAsync(buffer, newSalt);
    Result<SecureBytes> passwordKey = co_await std::move(deriving);
    if (!passwordKey)
        co_return passwordKey.error();
    const ZeroingKeyBuffer authKey(EncryptionManager::deriveAuthKey(passwordKey->view()));
    const SecureBytes wrapKey = EncryptionManager::deriveWrapKey(passwordKey->view());
    Result<QByteArray> wrapped = EncryptionManager::wrapMEK(material.mekBuffer->bytes().view(), wrapKey.view());
    if (!wrapped)
        co_return wrapped.error();
    const QByteArray keyBytes = material.recoveryKeyBuffer->bytes().toByteArray();
    QString recoveryKey = QString::fromUtf8(keyBytes);
    if (!keyBytes.isValidUtf8())
        recoveryKey.clear();

    auto recovering = client().recover(
        RecoverRequest::make(material.normalizedEmail, recoveryKey, authKey.data(), newSalt, wrapped.value()));
    BackendResult<AuthSessionResponse> reply = co_await std::move(recovering);
    if (!reply)
        co_return reply.error();
    Result<BackendCredentials> made = credentialsFromTokens(reply->accessToken, reply->refreshToken, now());
    if (!made)
        co_return made.error();
    const BackendCredentials credentials = made.value();
    const std::optional<Uuid> userId = Uuid::fromString(reply->userId);
    if (!userId)
        co_return BackendError::invalidResponse(QStringLiteral("Backend returned non-UUID userId: ") + reply->userId);

    auto cancelling = m_participants.run(SessionStage::cancelProfileWork);
    co_await std::move(cancelling);

    const std::optional<BackendCredentials> previousClientCredentials = client().currentCredentials();
    bool renewsOwnSession = false;
    bool interruptedUnderLock = false;
    auto locking = m_lock.withLock([&]() -> QCoro::Task<> {
        Row<CDUserProfile> profile = store().userProfile();
        renewsOwnSession = profile->id() == *userId && profile->isSignedIn();
        PendingSessionCommit marker;
        marker.userId = *userId;
        marker.email = material.normalizedEmail;
        marker.outgoingProfileId = profile->id();
        marker.discardsLocalContent = discardsLocalContent && profile->id() != *userId;
        marker.write(defaults());
        if (!proceed(QStringLiteral("reset.markerWritten"))) {
            interruptedUnderLock = true;
            co_return;
        }
        m_credentials->commit(credentials);
        client().setCredentials(credentials);
        co_return;
    });
    co_await std::move(locking);
    if (interruptedUnderLock)
        co_return interrupted();

    auto storing = storeKeyAfterInstall(material.mekBuffer->bytes(), renewsOwnSession, false);
    SessionResult<void> stored = co_await std::move(storing);
    if (!stored) {
        // The server already holds the new password: the person signs in with it once the
        // keychain takes the key. Until then the Mac stays on the account it had.
        if (!renewsOwnSession) {
            auto undoing = rollBackInstall(previousClientCredentials, credentials.accessToken);
            co_await std::move(undoing);
        }
        PendingSessionCommit::remove(defaults());
        co_return stored.error();
    }
    PendingSessionCommit::markKeyStored(defaults());
    if (!proceed(QStringLiteral("reset.keyStored")))
        co_return interrupted();

    Row<CDUserProfile> profile = store().userProfile();
    const std::optional<Uuid> outgoingId = profile->id();
    const bool otherAccount = outgoingId != *userId;
    const bool discards = discardsLocalContent && otherAccount;
    const AccountPreferencePending::Set carry = preferenceCarry(*profile, otherAccount, discards);
    if (discards) {
        auto discarding = discardLocalContent();
        co_await std::move(discarding);
    }
    writeSignedInProfile(*userId, material.normalizedEmail, true);
    auto finishing = finishCommit(*userId, outgoingId, carry, credentials.accessToken);
    co_await std::move(finishing);
    co_return SessionResult<void>();
}

// ---- Rotation ------------------------------------------------------------------------------

void AccountSession::keepRotatedRecoveryKey(const std::optional<QString>& email)
{
    if (email) {
        if (std::optional<QString> parked = encryption().stashedRecoveryKey(*email + pendingRotationSuffix)) {
            if (encryption().stashRecoveryKey(*parked, *email))
                encryption().discardStashedRecoveryKey(*email + pendingRotationSuffix);
        }
    }
    PendingRecoveryRotation::remove(defaults());
}

void AccountSession::discardRotatedRecoveryKey(const std::optional<QString>& email)
{
    if (email)
        encryption().discardStashedRecoveryKey(*email + pendingRotationSuffix);
    PendingRecoveryRotation::remove(defaults());
}

QCoro::Task<bool> AccountSession::settlePendingRecoveryRotation()
{
    const std::optional<PendingRecoveryRotation> marker = PendingRecoveryRotation::load(defaults());
    if (!marker)
        co_return true;
    Row<CDUserProfile> profile = store().userProfile();
    const std::optional<QString> email = profile->email();
    if (!email || email->isEmpty() || profile->id() != marker->userId) {
        PendingRecoveryRotation::remove(defaults());
        co_return true;
    }
    auto lookingUp = client().lookupRecoverySalt(*email);
    BackendResult<RecoverySaltResponse> reply = co_await std::move(lookingUp);
    if (!reply)
        co_return false;
    const std::optional<QByteArray> serverSalt = StrictBase64::decode(reply->recoveryKekSalt.toLatin1());
    if (serverSalt && *serverSalt == marker->salt) {
        reportRotationHeal();
        keepRotatedRecoveryKey(email);
        auto marking = m_participants.run(SessionStage::recoveryKeyMarkedUnseen);
        co_await std::move(marking);
        co_return true;
    }
    discardRotatedRecoveryKey(email);
    co_return true;
}

QCoro::Task<SessionResult<QString>> AccountSession::startRecoveryKeyRotation(QString password)
{
    Row<CDUserProfile> profile = store().userProfile();
    const std::optional<QString> email = profile->email();
    if (!email || email->isEmpty())
        co_return BackendError::invalidRequest(
            QStringLiteral("No email on local profile — cannot rotate a recovery key without a full account"));
    const std::optional<Uuid> profileId = profile->id();

    // The key material is prepared on the thread pool while the sign-in runs.
    auto preparing = QtConcurrent::run([] { return EncryptionManager::prepareRecoveryKeyRotation(); });
    SignInOptions options;
    options.expectedUserId = profileId;
    options.marksOnboardingComplete = true;
    auto signingIn = signInAndCommit(*email, password, options);
    password.fill(QChar(0));
    SessionResult<Uuid> signedIn = co_await std::move(signingIn);
    if (!signedIn) {
        preparing.cancel(); // a run that already started finishes and is dropped
        co_return signedIn.error();
    }
    Result<EncryptionManager::PreparedRecoveryKeyRotation> prepared = co_await preparing;
    if (!prepared)
        co_return prepared.error();
    auto rotating = rotateRecoveryKeyAndCommit(std::move(prepared).value());
    co_return co_await std::move(rotating);
}

QCoro::Task<SessionResult<QString>> AccountSession::rotateRecoveryKeyAndCommit(
    std::optional<EncryptionManager::PreparedRecoveryKeyRotation> prepared)
{
    const std::optional<SecureBytes> mek = encryption().loadMEK();
    if (!mek)
        co_return EncryptionError::mekNotFound();
    // The session this rotation started under; before anything set it, the live one's.
    std::optional<QString> subject = m_committedSubject;
    if (!subject)
        if (const auto live = client().currentCredentials(); live && live->sessionSubject())
            subject = live->sessionSubject()->folded;

    auto building = runDetached([mek = *mek, prepared = std::move(prepared)] {
        return makeRecoveryKeyRotation(mek.view(), prepared);
    });
    Result<EncryptionManager::RecoveryKeyRotation> rotation = co_await std::move(building);
    if (!rotation)
        co_return rotation.error();

    std::optional<QString> email = store().userProfile()->email();
    if (email && email->isEmpty())
        email.reset();
    if (email) {
        if (PendingRecoveryRotation::load(defaults())) {
            auto settling = settlePendingRecoveryRotation();
            if (!co_await std::move(settling))
                co_return BackendError::transport(NetworkError{NetworkError::cannotConnectToHost,
                                                               QStringLiteral("Could not connect to the server.")});
        }
        if (Result<void> parked = encryption().stashRecoveryKey(rotation->recoveryKey, *email + pendingRotationSuffix);
            !parked)
            co_return parked.error();
        PendingRecoveryRotation::record(store().userProfile()->id(), rotation->recoverySalt, defaults());
    }
    if (!proceed(QStringLiteral("rotation.markerWritten")))
        co_return interrupted();

    auto sending = client().rotateRecoveryKey(
        RotateRecoveryKeyRequest::make(rotation->recoveryWrappedMek, rotation->recoverySalt, rotation->recoveryKeyHash),
        BackendSessionSubject{subject.value_or(QString())});
    BackendResult<void> sent = co_await std::move(sending);
    if (!proceed(QStringLiteral("rotation.sent")))
        co_return interrupted();
    if (sent) {
        keepRotatedRecoveryKey(email);
        auto marking = m_participants.run(SessionStage::recoveryKeyMarkedUnseen);
        co_await std::move(marking);
        co_return rotation->recoveryKey;
    }
    const BackendError& error = sent.error();
    if (!outcomeIsUnknown(error)) {
        discardRotatedRecoveryKey(email);
        co_return error;
    }
    if (!email)
        co_return error;
    auto lookingUp = client().lookupRecoverySalt(*email);
    BackendResult<RecoverySaltResponse> reply = co_await std::move(lookingUp);
    if (!reply)
        co_return error; // marker and parked key stay for the next settle
    const std::optional<QByteArray> serverSalt = StrictBase64::decode(reply->recoveryKekSalt.toLatin1());
    if (serverSalt && *serverSalt == rotation->recoverySalt) {
        reportRotationHeal();
        keepRotatedRecoveryKey(email);
        auto marking = m_participants.run(SessionStage::recoveryKeyMarkedUnseen);
        co_await std::move(marking);
        co_return rotation->recoveryKey;
    }
    discardRotatedRecoveryKey(email);
    co_return error;
}

} // namespace tev
