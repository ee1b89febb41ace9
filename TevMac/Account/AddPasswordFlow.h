#pragma once

#include "BackendClient/BackendError.h"
#include "TevMac/Account/AccountCreationCrypto.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace tev {

class AccountSession;
class CoreDataManager;
class EncryptionManager;
class UserDefaults;

// The steps of the create-account flow; the state holds the raw value.
enum class AddPasswordFlowStep { credentials = 1, loading = 2, recoveryKey = 3 };
std::optional<AddPasswordFlowStep> addPasswordFlowStep(int rawValue);

// Where the views opened the flow; the state itself does not read it.
enum class AddPasswordEntryPoint { onboarding, settings };

// What the check after an ambiguous upgrade failure found out.
enum class CommittedUpgradeHealOutcome { notCommitted = 0, undetermined = 1, healed = 2, healFailed = 3 };

// The model behind the create-account views: an e-mail and a password turn the anonymous
// account this planner runs on into a full account. It makes the key material here, parks the
// new recovery key, upgrades the signed-in session and keeps the MEK; every failure ends in an
// alert and a short machine code, and a failure that may hide a committed upgrade is first
// healed in place. Observers hear `changed()` only when a value really changed. Main thread.
class AddPasswordState : public QObject {
    Q_OBJECT
public:
    enum class ErrorKind { accountAlreadyExists, other };
    struct AlertCopy {
        QString title;
        QString message;
        ErrorKind kind = ErrorKind::other;
    };

    struct Environment {
        AccountSession* session = nullptr;
        CoreDataManager* store = nullptr;
        EncryptionManager* encryption = nullptr;
        UserDefaults* defaults = nullptr;
        // None: Argon2id of the encryption core.
        AccountCreationCrypto::DeriveKey deriveKey;
        // Identifies the analytics person and registers the person properties again; none: the
        // analytics client's identity alone, nothing under unit tests.
        std::function<void(const Uuid& userId)> identifyPerson;
        // Product analytics; none: the app's analytics, nothing under unit tests.
        std::function<void(const QString& event, const QVariantMap& properties)> capture;
    };

    static inline const QString passkeyOfferPendingPrefix = QStringLiteral("TevPasskeyOfferPending.");
    static inline const QString genericTitle = QStringLiteral("Something Went Wrong");
    static inline const QString genericMessage = QStringLiteral("Something went wrong on our end. Please try again.");

    // Resumes at the recovery-key step when this account left before confirming its key.
    explicit AddPasswordState(Environment environment, QObject* parent = nullptr);
    ~AddPasswordState() override;

    const QString& email() const { return m_email; }
    void setEmail(const QString& email) { assign(m_email, email); }
    const QString& password() const { return m_password; }
    void setPassword(const QString& password);
    bool passwordRevealed() const { return m_passwordRevealed; }
    void setPasswordRevealed(bool revealed) { assign(m_passwordRevealed, revealed); }
    const QString& recoveryKey() const { return m_recoveryKey; }
    int currentStep() const { return m_currentStep; }
    void setCurrentStep(int step) { assign(m_currentStep, step); }
    bool isProcessing() const { return m_isProcessing; }
    const QString& errorMessage() const { return m_errorMessage; }
    const QString& errorTitle() const { return m_errorTitle; }
    ErrorKind errorKind() const { return m_errorKind; }
    bool showError() const { return m_showError; }
    void setShowError(bool show) { assign(m_showError, show); }
    const std::optional<QString>& failureReason() const { return m_failureReason; }
    bool cryptoReady() const { return m_crypto.cryptoReady(); }

    bool isEmailValid() const { return isValidEmail(m_email); }
    static bool isValidEmail(const QString& email);

    // The key material (made in two stages; see AccountCreationCrypto).
    AccountCreationCrypto& crypto() { return m_crypto; }
    void preparePasswordIndependentCrypto() { m_crypto.preparePasswordIndependentCrypto(); }
    void prepareCrypto() { m_crypto.prepareCrypto(); }
    QCoro::Task<Result<AccountCryptoResult>> makeAccountCryptoResult() { return m_crypto.makeAccountCryptoResult(); }

    // True when the account is now a full one and the flow stands at the recovery-key step;
    // false when an alert is set up and the flow is back at the credentials step.
    QCoro::Task<bool> createAccount();
    // After an upgrade that may have committed although it failed: finds out whether it did
    // and, when it did, finishes the account creation in place. Never fails.
    QCoro::Task<CommittedUpgradeHealOutcome> healCommittedUpgrade(QString email, std::optional<SecureBytes> mek);

    static AlertCopy alertCopy(const BackendError& error);
    static QString failureReasonFor(const BackendError& error);
    // Whether the server may hold the upgrade although the request failed; while it may, the
    // new recovery key stays parked (it may be the only copy of a key the server now holds).
    static bool upgradeMayHaveCommitted(const BackendError& error, std::optional<CommittedUpgradeHealOutcome> heal);

signals:
    void changed();

private:
    template <class T>
    void assign(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        emit changed();
    }
    void setRecoveryKey(const QString& key) { assign(m_recoveryKey, key); }
    void presentFailure(const QString& reason, const QString& title, const QString& message, ErrorKind kind);
    void presentFailure(const BackendError& error);
    void completeAccountCreation(const Uuid& userId);
    void restoreParkedRecoveryKey(const std::optional<QString>& previous, const QString& parked, const QString& email);
    void capture(const QString& event, const QVariantMap& properties);

    Environment m_env;
    AccountCreationCrypto m_crypto;

    QString m_email;
    QString m_password;
    QString m_recoveryKey;
    int m_currentStep = int(AddPasswordFlowStep::credentials);
    bool m_isProcessing = false;
    QString m_errorMessage;
    QString m_errorTitle;
    ErrorKind m_errorKind = ErrorKind::other;
    bool m_showError = false;
    std::optional<QString> m_failureReason;
    bool m_passwordRevealed = false;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

} // namespace tev
