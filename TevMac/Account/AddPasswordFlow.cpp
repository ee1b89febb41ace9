#include "TevMac/Account/AddPasswordFlow.h"

#include "BackendClient/AuthRecords.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Telemetry/Analytics.h"
#include "TevCore/EncryptionManager.h"
#include "TevCore/KeychainNamespace.h"
#include "TevCore/PasswordStrength.h"
#include "TevCore/ZeroingBuffers.h"
#include "TevMac/Account/AccountSession.h"
#include "TevMac/Account/BackendFailureMessages.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/CoreDataModels.h"

namespace tev {

std::optional<AddPasswordFlowStep> addPasswordFlowStep(int rawValue)
{
    if (rawValue < int(AddPasswordFlowStep::credentials) || rawValue > int(AddPasswordFlowStep::recoveryKey))
        return std::nullopt;
    return AddPasswordFlowStep(rawValue);
}

AddPasswordState::AddPasswordState(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)), m_crypto(*m_env.defaults, m_env.deriveKey)
{
    connect(&m_crypto, &AccountCreationCrypto::cryptoReadyChanged, this, &AddPasswordState::changed);
    connect(&m_crypto, &AccountCreationCrypto::recoveryKeyChanged, this,
            [this] { setRecoveryKey(m_crypto.recoveryKey()); });

    // A person whose account was created but who left before confirming the recovery key
    // comes straight back to it.
    Row<CDUserProfile> profile = m_env.store->userProfile();
    const std::optional<QString> email = profile->email();
    if (email && !email->isEmpty() && profile->isSignedIn() && !profile->hasSeenRecoveryKey()) {
        const std::optional<QString> parked = m_env.encryption->stashedRecoveryKey(*email);
        if (parked && !parked->isEmpty()) {
            m_recoveryKey = *parked;
            m_currentStep = int(AddPasswordFlowStep::recoveryKey);
        }
    }
}

AddPasswordState::~AddPasswordState()
{
    m_lifetime.reset();
}

void AddPasswordState::setPassword(const QString& password)
{
    m_crypto.setPassword(password);
    assign(m_password, password);
}

bool AddPasswordState::isValidEmail(const QString& email)
{
    const QStringList parts = email.trimmed().split(QLatin1Char('@'));
    if (parts.size() != 2 || parts[0].isEmpty())
        return false;
    const QString& domain = parts[1];
    if (!domain.contains(QLatin1Char('.')) || domain.startsWith(QLatin1Char('.')) || domain.endsWith(QLatin1Char('.'))
        || domain.size() < 3)
        return false;
    const QStringList labels = domain.split(QLatin1Char('.'));
    return std::none_of(labels.begin(), labels.end(), [](const QString& label) { return label.isEmpty(); });
}

// ---- Submission ----------------------------------------------------------------------------

QCoro::Task<bool> AddPasswordState::createAccount()
{
    std::weak_ptr<int> alive = m_lifetime;
    assign(m_failureReason, std::optional<QString>());

    auto making = m_crypto.makeAccountCryptoResult();
    Result<AccountCryptoResult> made = co_await std::move(making);
    if (alive.expired())
        co_return false;
    if (!made) {
        presentFailure(QStringLiteral("crypto"), genericTitle, backendErrorMessage(AnyError::other(made.error())),
                       ErrorKind::other);
        co_return false;
    }
    const AccountCryptoResult& crypto = made.value();

    const QString accountEmail = m_email.toLower().trimmed();
    const std::optional<QString> previousParked = m_env.encryption->stashedRecoveryKey(accountEmail);
    (void)m_env.encryption->stashRecoveryKey(crypto.recoveryKey, accountEmail); // a failure to park is no failure

    FullSignupRequest request;
    {
        const ZeroingKeyBuffer authKey(crypto.authKey);
        request = FullSignupRequest::make(accountEmail, authKey.data(), crypto.mekSalt, crypto.passwordWrappedMek,
                                          crypto.recoveryWrappedMek, crypto.recoverySalt, crypto.recoveryKeyHash);
    }
    auto upgrading = m_env.session->commitSignedInSession(std::move(request), accountEmail);
    SessionResult<Uuid> upgraded = co_await std::move(upgrading);
    if (alive.expired())
        co_return false;

    std::optional<AnyError> failure;
    if (!upgraded)
        failure = upgraded.error();
    else if (Result<void> stored = m_env.encryption->storeMEK(crypto.mek.view()); !stored)
        failure = AnyError::other(stored.error());
    if (!failure) {
        completeAccountCreation(upgraded.value());
        co_return true;
    }

    const BackendError* backend = failure->backendError();
    if (!backend) {
        // A keychain failure: the server may already hold the account, so the parked key stays.
        presentFailure(QStringLiteral("keychain"), genericTitle, backendErrorMessage(*failure), ErrorKind::other);
        co_return false;
    }
    const BackendError error = *backend;
    const bool ambiguous = error.is(BackendError::Case::transport) || error.is(BackendError::Case::syncConflict)
        || error.is(BackendError::Case::serverError)
        || (error.is(BackendError::Case::clientError) && error.statusCode() == 409);
    std::optional<CommittedUpgradeHealOutcome> outcome;
    if (ambiguous) {
        auto healing = healCommittedUpgrade(accountEmail, crypto.mek);
        outcome = co_await std::move(healing);
        if (alive.expired())
            co_return false;
        if (outcome == CommittedUpgradeHealOutcome::healed)
            co_return true;
        if (outcome == CommittedUpgradeHealOutcome::healFailed) {
            presentFailure(QStringLiteral("heal_failed"), genericTitle, genericMessage, ErrorKind::other);
            co_return false;
        }
    }
    if (!upgradeMayHaveCommitted(error, outcome))
        restoreParkedRecoveryKey(previousParked, crypto.recoveryKey, accountEmail);
    presentFailure(error);
    co_return false;
}

void AddPasswordState::completeAccountCreation(const Uuid& userId)
{
    if (m_env.identifyPerson)
        m_env.identifyPerson(userId);
    else if (!KeychainNamespace::isRunningUnitTests())
        Analytics::shared().identify(userId.uuidString());
    capture(QStringLiteral("password_strength_recorded"),
            {{QStringLiteral("bucket"), PasswordStrength::text(PasswordStrength::assess(m_password).bucket)},
             {QStringLiteral("source"),
              PasswordStrength::looksSystemGenerated(m_password) ? QStringLiteral("generated") : QStringLiteral("typed")},
             {QStringLiteral("context"), QStringLiteral("signup")}});
    assign(m_isProcessing, false);
    capture(QStringLiteral("planner_saved"), {});
    if (const std::optional<Uuid> profileId = m_env.store->userProfile()->id())
        m_env.defaults->set(passkeyOfferPendingPrefix + profileId->uuidString(), true);
    assign(m_currentStep, int(AddPasswordFlowStep::recoveryKey));
}

void AddPasswordState::capture(const QString& event, const QVariantMap& properties)
{
    if (m_env.capture)
        m_env.capture(event, properties);
    else if (!KeychainNamespace::isRunningUnitTests())
        Analytics::shared().capture(event, properties);
}

void AddPasswordState::restoreParkedRecoveryKey(const std::optional<QString>& previous, const QString& parked,
                                                const QString& email)
{
    const std::optional<QString> now = m_env.encryption->stashedRecoveryKey(email);
    if (!now || *now != parked)
        return; // somebody else parked a key meanwhile
    if (!previous || previous->isEmpty())
        m_env.encryption->discardStashedRecoveryKey(email);
    else if (*previous != parked)
        (void)m_env.encryption->stashRecoveryKey(*previous, email);
}

// ---- Failures ------------------------------------------------------------------------------

void AddPasswordState::presentFailure(const QString& reason, const QString& title, const QString& message,
                                      ErrorKind kind)
{
    assign(m_failureReason, std::optional<QString>(reason));
    assign(m_errorTitle, title);
    assign(m_errorMessage, message);
    assign(m_errorKind, kind);
    assign(m_showError, true);
    assign(m_isProcessing, false);
    assign(m_currentStep, int(AddPasswordFlowStep::credentials));
}

void AddPasswordState::presentFailure(const BackendError& error)
{
    const AlertCopy copy = alertCopy(error);
    presentFailure(failureReasonFor(error), copy.title, copy.message, copy.kind);
}

namespace {
bool addPasswordEmailTaken(const BackendError& error)
{
    return error.is(BackendError::Case::syncConflict)
        || (error.is(BackendError::Case::clientError) && error.statusCode() == 409);
}
} // namespace

AddPasswordState::AlertCopy AddPasswordState::alertCopy(const BackendError& error)
{
    using Case = BackendError::Case;
    if (error.is(Case::transport))
        return {QStringLiteral("No Connection"), QStringLiteral("Check your internet and try again.")};
    if (addPasswordEmailTaken(error))
        return {QStringLiteral("Account Already Exists"),
                QStringLiteral("An account with this email already exists. Please sign in instead."),
                ErrorKind::accountAlreadyExists};
    if (error.is(Case::clientError))
        return {QStringLiteral("Invalid Information"), QStringLiteral("Please check your email and try again.")};
    if (error.is(Case::serverError) && error.statusCode() == 429)
        return {genericTitle, backendErrorMessage(AnyError::backend(error))};
    if (error.is(Case::serverError))
        return {QStringLiteral("Server Error"),
                QStringLiteral("Our servers are temporarily unavailable (Error %1). Please try again in a moment.")
                    .arg(error.statusCode())};
    if (error.is(Case::unauthorized) || error.is(Case::missingCredentials))
        return {QStringLiteral("Session Expired"), QStringLiteral("Your session expired. Please try again.")};
    return {genericTitle, genericMessage};
}

QString AddPasswordState::failureReasonFor(const BackendError& error)
{
    using Case = BackendError::Case;
    if (error.is(Case::transport))
        return QStringLiteral("network");
    if (addPasswordEmailTaken(error))
        return QStringLiteral("email_taken");
    if (error.is(Case::clientError))
        return QStringLiteral("invalid");
    if (error.is(Case::serverError))
        return error.statusCode() == 429 ? QStringLiteral("rate_limited") : QStringLiteral("server");
    if (error.is(Case::unauthorized) || error.is(Case::missingCredentials))
        return QStringLiteral("no_session");
    return QStringLiteral("other");
}

bool AddPasswordState::upgradeMayHaveCommitted(const BackendError& error,
                                               std::optional<CommittedUpgradeHealOutcome> heal)
{
    using Case = BackendError::Case;
    if (heal)
        return *heal != CommittedUpgradeHealOutcome::notCommitted;
    switch (error.kind()) {
    case Case::refreshFailed:
    case Case::refreshUnavailable:
    case Case::forbidden:
    case Case::invalidRequest:
    case Case::unauthorized:
    case Case::missingCredentials:
    case Case::invalidCredentials:
    case Case::refreshTokenNotFound:
    case Case::refreshTokenExpired:
    case Case::sessionReplayDetected:
        return false;
    case Case::clientError:
        return !(error.statusCode() >= 400 && error.statusCode() <= 499 && error.statusCode() != 409);
    default:
        return true;
    }
}

} // namespace tev
