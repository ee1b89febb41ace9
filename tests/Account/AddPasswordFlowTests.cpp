// Account creation from the anonymous account: the submission, its alerts and the heal of an
// upgrade the server committed behind a failure, against the loopback backend.
#include "AccountTestSupport.h"

#include "Platform/Crypto/Digest.h"
#include "TevMac/Account/AddPasswordFlow.h"
#include "TevMac/Store/CoreDataModels.h"

namespace AddPasswordFlowTests {
using namespace tev;
using namespace tev::accounttest;

using Case = BackendError::Case;
using Heal = CommittedUpgradeHealOutcome;

const QString adaEmail = QStringLiteral("ada@example.com");
const QString adaPassword = QStringLiteral("a long passphrase 7");

class AddPassword : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        run(session().restoreSessionAtLaunch());
        anonymousId = run(session().mintAnonymousSession({})).value();
    }
    void TearDown() override
    {
        state.reset();
        AccountFixture::TearDown();
    }

    // `real`: Argon2id, needed whenever the account is signed in to with the password later.
    AddPasswordState& makeState(bool real = false)
    {
        AddPasswordState::Environment env;
        env.session = &session();
        env.store = &store();
        env.encryption = &encryption();
        env.defaults = defaults.get();
        if (!real)
            env.deriveKey = [this](std::shared_ptr<const ZeroingPasswordBuffer> buffer,
                                   QByteArray salt) -> QCoro::Task<Result<SecureBytes>> {
                if (failDerivations)
                    co_return Error{QStringLiteral("argon2"), QStringLiteral("failed")};
                co_return SecureBytes(Sha256::hash(buffer->bytes().toByteArray() + salt));
            };
        env.capture = [this](const QString& event, const QVariantMap& properties) { events << qMakePair(event, properties); };
        env.identifyPerson = [this](const Uuid& id) { identified << id; };
        state = std::make_unique<AddPasswordState>(std::move(env));
        return *state;
    }

    // What the views do on submit.
    bool submit(const QString& email, const QString& password)
    {
        state->setEmail(email);
        state->setPassword(password);
        state->preparePasswordIndependentCrypto();
        state->prepareCrypto();
        state->setCurrentStep(int(AddPasswordFlowStep::loading));
        return run(state->createAccount());
    }

    QStringList eventNames() const
    {
        QStringList names;
        for (const auto& event : events)
            names << event.first;
        return names;
    }

    // The upgrade of this anonymous account done behind the test's back, with its own MEK.
    void upgradeElsewhere(const SecureBytes& mek)
    {
        const QByteArray salt = EncryptionManager::makeSalt(16);
        const SecureBytes passwordKey = EncryptionManager::deriveKey(adaPassword, salt).value();
        const auto prepared = EncryptionManager::prepareRecoveryKeyRotation().value();
        const auto recovery = EncryptionManager::completeRecoveryKeyRotation(prepared, mek.view()).value();
        const FullSignupRequest request = FullSignupRequest::make(
            adaEmail, EncryptionManager::deriveAuthKey(passwordKey.view()).toByteArray(), salt,
            EncryptionManager::wrapMEK(mek.view(), EncryptionManager::deriveWrapKey(passwordKey.view()).view()).value(),
            recovery.recoveryWrappedMek, recovery.recoverySalt, recovery.recoveryKeyHash);
        ASSERT_TRUE(run(session().client().upgrade(request)).ok());
    }

    Uuid anonymousId;
    bool failDerivations = false;
    QList<QPair<QString, QVariantMap>> events;
    QList<Uuid> identified;
    std::unique_ptr<AddPasswordState> state;
};

TEST(AddPasswordRules, EmailCheck)
{
    for (const char* valid : {"a@b.c", "  Ada.Lovelace@Example.COM\n", "x@mail.example.org"})
        EXPECT_TRUE(AddPasswordState::isValidEmail(QString::fromUtf8(valid))) << valid;
    for (const char* invalid : {"", "@b.c", "a@@b.c", "a@b@c.d", "a@.bc", "a@bc.", "a@b..c", "a@bcd", "a@b.", "a b"})
        EXPECT_FALSE(AddPasswordState::isValidEmail(QString::fromUtf8(invalid))) << invalid;
}

TEST(AddPasswordRules, AlertsCodesAndWhetherTheUpgradeMayHaveCommitted)
{
    struct Row {
        BackendError error;
        QString title;
        QString reason;
        AddPasswordState::ErrorKind kind;
        bool mayHaveCommitted; // with no heal outcome
    };
    using Kind = AddPasswordState::ErrorKind;
    const NetworkError offline{NetworkError::notConnectedToInternet, QStringLiteral("offline")};
    const std::vector<Row> rows{
        {BackendError::transport(offline), QStringLiteral("No Connection"), QStringLiteral("network"), Kind::other, true},
        {BackendError::clientError(409, std::nullopt), QStringLiteral("Account Already Exists"),
         QStringLiteral("email_taken"), Kind::accountAlreadyExists, true},
        {BackendError::syncConflict({}), QStringLiteral("Account Already Exists"), QStringLiteral("email_taken"),
         Kind::accountAlreadyExists, true},
        {BackendError::clientError(400, std::nullopt), QStringLiteral("Invalid Information"), QStringLiteral("invalid"),
         Kind::other, false},
        {BackendError::clientError(503, std::nullopt), QStringLiteral("Invalid Information"), QStringLiteral("invalid"),
         Kind::other, true},
        {BackendError::serverError(429, std::nullopt), AddPasswordState::genericTitle, QStringLiteral("rate_limited"),
         Kind::other, true},
        {BackendError::serverError(503, std::nullopt), QStringLiteral("Server Error"), QStringLiteral("server"),
         Kind::other, true},
        {BackendError::missingCredentials(), QStringLiteral("Session Expired"), QStringLiteral("no_session"), Kind::other,
         false},
        {BackendError::unauthorized(), QStringLiteral("Session Expired"), QStringLiteral("no_session"), Kind::other, false},
        {BackendError::plain(Case::invalidCredentials), AddPasswordState::genericTitle, QStringLiteral("other"),
         Kind::other, false},
        {BackendError::cancelled(), AddPasswordState::genericTitle, QStringLiteral("other"), Kind::other, true},
    };
    for (const Row& row : rows) {
        const AddPasswordState::AlertCopy copy = AddPasswordState::alertCopy(row.error);
        EXPECT_EQ(copy.title, row.title) << row.error.caseName().toStdString();
        EXPECT_EQ(copy.kind, row.kind) << row.error.caseName().toStdString();
        EXPECT_EQ(AddPasswordState::failureReasonFor(row.error), row.reason) << row.error.caseName().toStdString();
        EXPECT_EQ(AddPasswordState::upgradeMayHaveCommitted(row.error, std::nullopt), row.mayHaveCommitted)
            << row.error.caseName().toStdString() << " " << row.error.statusCode();
    }
    EXPECT_TRUE(AddPasswordState::alertCopy(BackendError::serverError(503, std::nullopt)).message.contains(u"(Error 503)"));
    // Any heal outcome but "not committed" keeps the parked key, whatever the error.
    const BackendError invalid = BackendError::clientError(400, std::nullopt);
    EXPECT_FALSE(AddPasswordState::upgradeMayHaveCommitted(BackendError::transport(offline), Heal::notCommitted));
    for (Heal outcome : {Heal::undetermined, Heal::healed, Heal::healFailed})
        EXPECT_TRUE(AddPasswordState::upgradeMayHaveCommitted(invalid, outcome));
    EXPECT_FALSE(addPasswordFlowStep(0));
    EXPECT_EQ(addPasswordFlowStep(3), AddPasswordFlowStep::recoveryKey);
}

TEST_F(AddPassword, CreatesTheAccountParksItsKeyAndResumesAtTheKeyStep)
{
    makeState(true);
    ASSERT_TRUE(submit(QStringLiteral("  Ada@Example.COM \n"), adaPassword));
    EXPECT_EQ(state->currentStep(), int(AddPasswordFlowStep::recoveryKey));
    EXPECT_FALSE(state->isProcessing());
    EXPECT_FALSE(state->failureReason());
    EXPECT_EQ(state->recoveryKey().size(), 29);
    EXPECT_EQ(server->lastRequest(QStringLiteral("/auth/upgrade"))->jsonObject().value(u"email").toString(), adaEmail);
    EXPECT_EQ(encryption().stashedRecoveryKey(adaEmail), state->recoveryKey());
    EXPECT_EQ(storedMEK(), state->crypto().passwordIndependent()->mek.toByteArray());
    EXPECT_EQ(profile()->email(), adaEmail);
    EXPECT_TRUE(defaults->boolValue(AddPasswordState::passkeyOfferPendingPrefix + anonymousId.uuidString()));
    EXPECT_EQ(identified, QList<Uuid>{anonymousId});
    EXPECT_EQ(eventNames(), (QStringList{QStringLiteral("password_strength_recorded"), QStringLiteral("planner_saved")}));
    EXPECT_EQ(events.first().second.value(QStringLiteral("source")).toString(), QStringLiteral("typed"));
    EXPECT_EQ(events.first().second.value(QStringLiteral("context")).toString(), QStringLiteral("signup"));

    // The server holds what the device made: a sign-in with the password opens the same key,
    // and the recovery key's hash is the one sent.
    const QByteArray mek = *storedMEK();
    ASSERT_TRUE(run(session().signInAndCommit(adaEmail, adaPassword, {})).ok());
    EXPECT_EQ(storedMEK(), mek);
    EXPECT_EQ(server->lastRequest(QStringLiteral("/auth/upgrade"))->jsonObject().value(u"recoveryKeyHash").toString(),
              EncryptionManager::recoveryKeyHash(state->recoveryKey()));

    // A person who left before confirming the key comes back to it; without a parked key the
    // flow starts at the form.
    const QString key = state->recoveryKey();
    Row<CDUserProfile> row = profile();
    row->setHasSeenRecoveryKey(false);
    store().save(SaveOrigin::local);
    EXPECT_EQ(makeState().currentStep(), int(AddPasswordFlowStep::recoveryKey));
    EXPECT_EQ(state->recoveryKey(), key);
    encryption().discardStashedRecoveryKey(adaEmail);
    EXPECT_EQ(makeState().currentStep(), int(AddPasswordFlowStep::credentials));
    EXPECT_TRUE(state->recoveryKey().isEmpty());
}

TEST_F(AddPassword, FailuresThatProveNothingCommittedTakeTheParkedKeyBack)
{
    // 400: no heal; the key parked before is put back.
    makeState();
    ASSERT_TRUE(encryption().stashRecoveryKey(QStringLiteral("OLD"), adaEmail).ok());
    server->injectFault(testbackend::Fault::respond(QStringLiteral("/auth/upgrade"), 400,
                                                    R"({"error":{"code":"validation","message":"bad"}})"));
    EXPECT_FALSE(submit(adaEmail, adaPassword));
    EXPECT_EQ(state->errorTitle(), QStringLiteral("Invalid Information"));
    EXPECT_EQ(state->failureReason(), QStringLiteral("invalid"));
    EXPECT_TRUE(state->showError());
    EXPECT_EQ(state->currentStep(), int(AddPasswordFlowStep::credentials));
    EXPECT_EQ(encryption().stashedRecoveryKey(adaEmail), QStringLiteral("OLD"));
    EXPECT_EQ(server->requestCount(QStringLiteral("/user/profile")), 0);

    // 409 because another account holds the e-mail: the heal finds no e-mail on this one and
    // the parked key is discarded, as none was parked before.
    encryption().discardStashedRecoveryKey(adaEmail);
    createServerAccount(adaEmail);
    EXPECT_FALSE(submit(adaEmail, adaPassword));
    EXPECT_EQ(state->errorTitle(), QStringLiteral("Account Already Exists"));
    EXPECT_EQ(state->errorKind(), AddPasswordState::ErrorKind::accountAlreadyExists);
    EXPECT_EQ(state->failureReason(), QStringLiteral("email_taken"));
    EXPECT_EQ(server->requestCount(QStringLiteral("/user/profile")), 1);
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/signin")), 0);
    EXPECT_FALSE(encryption().stashedRecoveryKey(adaEmail));

    // No session at all.
    session().client().setCredentials(std::nullopt);
    EXPECT_FALSE(submit(QStringLiteral("grace@example.com"), adaPassword));
    EXPECT_EQ(state->errorTitle(), QStringLiteral("Session Expired"));
    EXPECT_EQ(state->failureReason(), QStringLiteral("no_session"));
    EXPECT_FALSE(encryption().stashedRecoveryKey(QStringLiteral("grace@example.com")));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(AddPassword, ServerErrorsHealFirstAndKeepTheKeyWhileUndetermined)
{
    struct Row {
        int status;
        bool profileAnswers; // else the heal cannot ask and stays undetermined
        QString title;
        QString reason;
        bool keyKept;
    };
    for (const Row& row : {Row{503, false, QStringLiteral("Server Error"), QStringLiteral("server"), true},
                           Row{429, true, AddPasswordState::genericTitle, QStringLiteral("rate_limited"), false}}) {
        makeState();
        server->injectFault(testbackend::Fault::respond(QStringLiteral("/auth/upgrade"), row.status));
        if (!row.profileAnswers) {
            testbackend::Fault down = testbackend::Fault::respond(QStringLiteral("/user/profile"), 503);
            down.remaining = 20;
            server->injectFault(down);
        }
        EXPECT_FALSE(submit(adaEmail, adaPassword)) << row.status;
        EXPECT_EQ(state->errorTitle(), row.title) << row.status;
        EXPECT_EQ(state->failureReason(), row.reason) << row.status;
        EXPECT_EQ(encryption().stashedRecoveryKey(adaEmail).has_value(), row.keyKept) << row.status;
        if (row.status == 503) {
            EXPECT_TRUE(state->errorMessage().contains(u"(Error 503)"));
        }
        server->clearFaults();
        encryption().discardStashedRecoveryKey(adaEmail);
    }

    // A preparation that fails sends nothing and parks nothing.
    failDerivations = true;
    makeState();
    const int upgrades = server->requestCount(QStringLiteral("/auth/upgrade"));
    EXPECT_FALSE(submit(adaEmail, adaPassword));
    EXPECT_EQ(state->failureReason(), QStringLiteral("crypto"));
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/upgrade")), upgrades);
    EXPECT_FALSE(encryption().stashedRecoveryKey(adaEmail));
}

TEST_F(AddPassword, ALostUpgradeAnswerIsHealedInPlace)
{
    makeState(true);
    server->injectFault(testbackend::Fault::loseAnswer(QStringLiteral("/auth/upgrade")));
    ASSERT_TRUE(submit(adaEmail, adaPassword));
    EXPECT_EQ(state->currentStep(), int(AddPasswordFlowStep::recoveryKey));
    EXPECT_FALSE(state->showError());
    EXPECT_EQ(state->recoveryKey(), encryption().stashedRecoveryKey(adaEmail));
    EXPECT_EQ(storedMEK(), state->crypto().passwordIndependent()->mek.toByteArray());
    EXPECT_EQ(profile()->email(), adaEmail);
    EXPECT_TRUE(profile()->isSignedIn());
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/rotate-recovery-key")), 0);
    EXPECT_EQ(eventNames().count(QStringLiteral("planner_saved")), 1);

    // With no session there is nothing to ask with.
    session().client().setCredentials(std::nullopt);
    const int asked = server->requestCount(QStringLiteral("/user/profile"));
    EXPECT_EQ(run(state->healCommittedUpgrade(adaEmail, std::nullopt)), Heal::undetermined);
    EXPECT_EQ(server->requestCount(QStringLiteral("/user/profile")), asked);
}

TEST_F(AddPassword, ACommittedUpgradeWhoseSignInFailsStaysUndetermined)
{
    makeState();
    server->injectFault(testbackend::Fault::loseAnswer(QStringLiteral("/auth/upgrade")));
    server->injectFault(testbackend::Fault::respond(QStringLiteral("/auth/signin"), 401,
                                                    R"({"error":{"code":"invalid_credentials","message":"no"}})"));
    EXPECT_FALSE(submit(adaEmail, adaPassword));
    EXPECT_EQ(state->failureReason(), QStringLiteral("network"));
    EXPECT_EQ(state->errorTitle(), QStringLiteral("No Connection"));
    EXPECT_TRUE(encryption().stashedRecoveryKey(adaEmail)); // the server may hold this key
}

// The account was upgraded with another MEK (an earlier submission whose answer was lost,
// with material made anew since): the heal signs in and gives the account a new recovery key.
TEST_F(AddPassword, ACommittedUpgradeWithAnotherKeyGetsANewRecoveryKey)
{
    const SecureBytes elsewhere = EncryptionManager::generateMEK();
    upgradeElsewhere(elsewhere);
    makeState(true);
    ASSERT_TRUE(submit(QStringLiteral("ADA@example.com"), adaPassword));
    EXPECT_EQ(state->currentStep(), int(AddPasswordFlowStep::recoveryKey));
    EXPECT_EQ(storedMEK(), elsewhere.toByteArray());
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/rotate-recovery-key")), 1);
    EXPECT_NE(state->recoveryKey(), state->crypto().recoveryKey());
    EXPECT_EQ(state->recoveryKey().size(), 29);
    EXPECT_EQ(encryption().stashedRecoveryKey(adaEmail), state->recoveryKey());
}

TEST_F(AddPassword, AFailedRotationAfterACommittedUpgradeDropsTheParkedKey)
{
    upgradeElsewhere(EncryptionManager::generateMEK());
    makeState(true);
    server->injectFault(testbackend::Fault::respond(QStringLiteral("/auth/rotate-recovery-key"), 400,
                                                    R"({"error":{"code":"validation","message":"bad"}})"));
    EXPECT_FALSE(submit(adaEmail, adaPassword));
    EXPECT_EQ(state->failureReason(), QStringLiteral("heal_failed"));
    EXPECT_EQ(state->errorMessage(), AddPasswordState::genericMessage);
    EXPECT_EQ(state->currentStep(), int(AddPasswordFlowStep::credentials));
    EXPECT_FALSE(encryption().stashedRecoveryKey(adaEmail));
}

} // namespace AddPasswordFlowTests
