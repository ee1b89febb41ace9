#include "AccountTestSupport.h"

#include "Platform/Passkey/SoftwarePasskeyAuthenticator.h"
#include "TevCore/PasskeyPRFWrap.h"
#include "TevMac/Account/PasskeyFlows.h"

namespace PasskeyFlowTests {
using namespace tev;
using namespace tev::accounttest;
using testbackend::Fault;

class PasskeyFlow : public AccountFixture {
protected:
    // A canned answer of the login call alone (not of its options).
    void answerLogin(const QByteArray& body)
    {
        Fault fault = Fault::respond(QStringLiteral("/auth/passkey/login"), 200, body);
        fault.exactPath = true;
        server->injectFault(fault);
    }

    PasskeyFlows flows()
    {
        PasskeyFlows::Environment env;
        env.session = &session();
        env.store = &store();
        env.encryption = &encryption();
        env.defaults = defaults.get();
        env.authenticator = &authenticator;
        env.clock = [this] { return clock; };
        env.reportUnknownCredential = [this](const QString&, const QByteArray& id) { forgotten << id; };
        return PasskeyFlows(std::move(env));
    }

    // A full account signed in on this Mac.
    ServerAccount signedInAccount(const QString& email = QStringLiteral("ada@example.com"))
    {
        run(session().restoreSessionAtLaunch());
        ServerAccount account = createServerAccount(email);
        signIn(account);
        return account;
    }

    int serverPasskeyCount()
    {
        auto list = run(session().client().listPasskeys());
        return list.ok() ? int(list->passkeys.size()) : -1;
    }

    static std::optional<PasskeyFlowError> flowError(const AnyError& error) { return passkeyFlowErrorOf(error); }

    SoftwarePasskeyAuthenticator authenticator;
    double clock = 100;
    QList<QByteArray> forgotten;
};

TEST_F(PasskeyFlow, SavedWithPrfAtCreationThenSignsInAndOpensTheKey)
{
    const ServerAccount account = signedInAccount();
    const Uuid userId = *profile()->id();
    ASSERT_TRUE(run(flows().savePasskey()).ok());
    EXPECT_TRUE(PasskeySavedFlag::isSaved(userId, *defaults));
    EXPECT_EQ(authenticator.assertions.size(), 0); // the output came with the creation
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/passkey/prf-wrapped-mek")), 0);
    const QJsonObject sent = server->lastRequest(QStringLiteral("/auth/passkey/register"))->jsonObject();
    EXPECT_EQ(sent.value(QStringLiteral("label")).toString(), QStringLiteral("Mac"));
    EXPECT_TRUE(sent.contains(QStringLiteral("prfWrappedMek")));
    EXPECT_EQ(authenticator.creations.first().prfInput, PasskeyPRFWrap::prfSalt());

    run(session().signOutAndCommit(SignOutReason::userInitiated));
    ASSERT_FALSE(storedMEK());
    defaults->removeObject(PasskeySavedFlag::key(userId));

    auto signedIn = run(flows().signInWithPasskey(std::nullopt, false));
    ASSERT_TRUE(signedIn.ok()) << signedIn.error().localizedDescription().toStdString();
    EXPECT_EQ(signedIn->userId, userId);
    EXPECT_EQ(signedIn->email, account.email);
    EXPECT_EQ(storedMEK(), account.mek.toByteArray());
    EXPECT_TRUE(profile()->hasCompletedOnboarding());
    EXPECT_TRUE(PasskeySavedFlag::isSaved(userId, *defaults));
    // Any passkey of this Mac could answer, and only one at hand.
    EXPECT_FALSE(authenticator.assertions.last().allowedCredentialIds.has_value());
    EXPECT_TRUE(authenticator.assertions.last().onThisDeviceOnly);
}

TEST_F(PasskeyFlow, PrfWithoutOutputAtCreationAsksOnceMoreForTheNewCredentialAndAttaches)
{
    const ServerAccount account = signedInAccount();
    authenticator.behaviour.prfAtCreation = false;
    ASSERT_TRUE(run(flows().savePasskey()).ok());
    ASSERT_EQ(authenticator.assertions.size(), 1);
    const PasskeyAssertionRequest second = authenticator.assertions.first();
    EXPECT_EQ(second.allowedCredentialIds, QList<QByteArray>{authenticator.credentials().firstKey()});
    EXPECT_TRUE(second.onThisDeviceOnly);
    EXPECT_FALSE(server->lastRequest(QStringLiteral("/auth/passkey/register"))
                     ->jsonObject()
                     .contains(QStringLiteral("prfWrappedMek")));
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/passkey/prf-wrapped-mek")), 1);

    run(session().signOutAndCommit(SignOutReason::userInitiated));
    ASSERT_TRUE(run(flows().signInWithPasskey(std::nullopt, false)).ok());
    EXPECT_EQ(storedMEK(), account.mek.toByteArray());
}

TEST_F(PasskeyFlow, APasskeyThatCannotUnlockIsRolledBack)
{
    struct Case {
        const char* name;
        bool prfSupported;
        std::optional<PasskeyAuthenticatorError> secondCeremony;
        PasskeyFlowError expected;
    };
    const auto cancel = PasskeyAuthenticatorError::of(PasskeyAuthenticatorCode::canceled, QStringLiteral("canceled"));
    const auto broken = PasskeyAuthenticatorError::of(PasskeyAuthenticatorCode::failed, QStringLiteral("broken"));
    const Case cases[] = {
        {"no PRF support", false, std::nullopt, PasskeyFlowError::unlockUnsupported},
        {"second ceremony canceled", true, cancel, PasskeyFlowError::canceled},
        {"second ceremony failed", true, broken, PasskeyFlowError::unlockUnsupported},
    };
    signedInAccount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        authenticator.behaviour = {c.prfSupported, false, true};
        authenticator.failNextAssertion = c.secondCeremony;
        clock = 100;
        authenticator.beforeAnswer = [this] { clock += 5; }; // a person's pace
        forgotten.clear();
        auto saved = run(flows().savePasskey());
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(flowError(saved.error()), c.expected);
        EXPECT_EQ(serverPasskeyCount(), 0);
        EXPECT_EQ(forgotten.size(), 1);
        EXPECT_FALSE(PasskeySavedFlag::isSaved(profile()->id(), *defaults));
    }
}

TEST_F(PasskeyFlow, SavingRefusesBeforeAnySheet)
{
    // An anonymous account: nothing reaches the backend.
    run(session().restoreSessionAtLaunch());
    ASSERT_TRUE(run(session().mintAnonymousSession({})).ok());
    server->clearRequests();
    auto anonymous = run(flows().savePasskey());
    ASSERT_FALSE(anonymous.ok());
    ASSERT_TRUE(anonymous.backendError());
    EXPECT_EQ(anonymous.backendError()->kind(), BackendError::Case::missingCredentials);
    EXPECT_EQ(server->requestCount(), 0);

    // Options issued for another user.
    const ServerAccount account = createServerAccount(QStringLiteral("bea@example.com"));
    signIn(account);
    const QByteArray otherHandle = Uuid::create().toByteArray();
    const QJsonObject options{
        {QStringLiteral("options"),
         QJsonObject{{QStringLiteral("challenge"), QStringLiteral("AAAA")},
                     {QStringLiteral("rp"), QJsonObject{{QStringLiteral("id"), QStringLiteral("localhost")}}},
                     {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), PasskeyPRFWrap::base64URLEncode(otherHandle)},
                                                          {QStringLiteral("name"), QStringLiteral("x")}}}}}};
    server->injectFault(Fault::respond(QStringLiteral("/auth/passkey/register-options"), 200,
                                       QJsonDocument(options).toJson()));
    auto wrong = run(flows().savePasskey());
    EXPECT_EQ(flowError(wrong.error()), PasskeyFlowError::wrongAccount);
    EXPECT_TRUE(authenticator.creations.isEmpty());

    // No key on this Mac.
    encryption().clearMEK();
    EXPECT_EQ(flowError(run(flows().savePasskey()).error()), PasskeyFlowError::locked);
}

TEST_F(PasskeyFlow, APasskeyOfAnotherAccountIsRefusedAndItsSessionRevoked)
{
    signedInAccount(QStringLiteral("other@example.com"));
    ASSERT_TRUE(run(flows().savePasskey()).ok());
    run(session().signOutAndCommit(SignOutReason::userInitiated));
    const ServerAccount mine = createServerAccount(QStringLiteral("me@example.com"));
    const Uuid myId = signIn(mine);
    server->clearRequests();

    auto result = run(flows().signInWithPasskey(myId, false));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(flowError(result.error()), PasskeyFlowError::wrongAccount);
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/signout")), 1);
    EXPECT_EQ(profile()->id(), myId);
    EXPECT_EQ(storedMEK(), mine.mek.toByteArray());
}

TEST_F(PasskeyFlow, UnusableLoginAnswersRevokeTheNewSession)
{
    run(session().restoreSessionAtLaunch());
    authenticator.addCredential("cred", {QStringLiteral("localhost"), "user", QByteArray(32, 'k')});
    const QString userId = Uuid::create().lowercaseString();
    struct Case {
        const char* name;
        QJsonObject answer;
        std::optional<PasskeyFlowError> flow;
        QString reason;
    };
    auto answer = [&](QJsonObject extra) {
        QJsonObject base{{QStringLiteral("userId"), userId},
                         {QStringLiteral("email"), QStringLiteral("a@b.c")},
                         {QStringLiteral("accessToken"), QStringLiteral("not-a-token")},
                         {QStringLiteral("refreshToken"), QStringLiteral("r")}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            base.insert(it.key(), it.value());
        return base;
    };
    const Case cases[] = {
        {"user id not a UUID", answer({{QStringLiteral("userId"), QStringLiteral("nope")}}), std::nullopt,
         QStringLiteral("passkey login returned a non-UUID userId")},
        {"no email", answer({{QStringLiteral("email"), QString()}}), std::nullopt,
         QStringLiteral("passkey login returned no email")},
        {"no wrap", answer({}), PasskeyFlowError::cannotUnlock, {}},
        {"wrap not standard base64", answer({{QStringLiteral("prfWrappedMek"), QStringLiteral("-_-_")}}),
         PasskeyFlowError::cannotUnlock, {}},
        {"wrap of another credential",
         answer({{QStringLiteral("prfWrappedMek"), QString::fromLatin1(QByteArray(61, 'x').toBase64())}}),
         PasskeyFlowError::cannotUnlock, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->clearRequests();
        answerLogin(QJsonDocument(c.answer).toJson());
        auto result = run(flows().signInWithPasskey(std::nullopt, false));
        ASSERT_FALSE(result.ok());
        if (c.flow) {
            EXPECT_EQ(flowError(result.error()), c.flow);
        } else {
            ASSERT_TRUE(result.backendError());
            EXPECT_EQ(result.backendError()->kind(), BackendError::Case::invalidResponse);
            EXPECT_EQ(result.backendError()->reason(), c.reason);
        }
        // The revoke was refused (the token is not the server's); the error stands.
        EXPECT_EQ(server->requestCount(QStringLiteral("/auth/signout")), 1);
        EXPECT_FALSE(profile()->isSignedIn());
        EXPECT_FALSE(storedMEK());
    }
}

TEST_F(PasskeyFlow, TheEmailIsFoldedAndTakenFromTheProfileWhenTheServerSendsNone)
{
    const ServerAccount account = signedInAccount(QStringLiteral("cy@example.com"));
    ASSERT_TRUE(run(flows().savePasskey()).ok());
    const Uuid userId = *profile()->id();
    const QByteArray credentialId = authenticator.credentials().firstKey();
    const QByteArray prf = authenticator.prfOutput(credentialId, PasskeyPRFWrap::prfSalt());
    const QByteArray wrap = PasskeyPRFWrap::wrap(account.mek.view(), prf, userId, credentialId).value();
    auto answer = [&](const QString& email) {
        const auto tokens = server->issueSession(userId.lowercaseString());
        QJsonObject object{{QStringLiteral("userId"), userId.lowercaseString()},
                           {QStringLiteral("accessToken"), tokens.accessToken},
                           {QStringLiteral("refreshToken"), tokens.refreshToken},
                           {QStringLiteral("prfWrappedMek"), QString::fromLatin1(wrap.toBase64())}};
        if (!email.isNull())
            object.insert(QStringLiteral("email"), email);
        return QJsonDocument(object).toJson();
    };

    // Re-authorising the signed-in account: no e-mail from the server, the profile's stands.
    answerLogin(answer(QString()));
    auto again = run(flows().signInWithPasskey(userId, false));
    ASSERT_TRUE(again.ok()) << again.error().localizedDescription().toStdString();
    EXPECT_EQ(again->email, QStringLiteral("cy@example.com"));

    run(session().signOutAndCommit(SignOutReason::userInitiated));
    answerLogin(answer(QStringLiteral("CY@Example.COM\n")));
    auto fresh = run(flows().signInWithPasskey(std::nullopt, false));
    ASSERT_TRUE(fresh.ok()) << fresh.error().localizedDescription().toStdString();
    EXPECT_EQ(fresh->email, QStringLiteral("cy@example.com"));
    EXPECT_EQ(profile()->email(), QStringLiteral("cy@example.com"));
    EXPECT_EQ(storedMEK(), account.mek.toByteArray());
}

TEST(PasskeyCeremonyErrors, AuthorizationErrorsMapToTheCeremonysSet)
{
    using C = PasskeyCeremonyError;
    auto error = [](int code, QString text = {}, std::optional<QString> under = {}) {
        return PasskeyAuthenticatorError{true, code, std::move(text), std::nullopt, std::move(under), std::nullopt};
    };
    struct Case {
        PasskeyAuthenticatorError error;
        bool thisDeviceOnly;
        double elapsed;
        C expected;
    };
    const Case cases[] = {
        {error(1001), true, 0.5, C::noCredential},
        {error(1001), true, 0.9, C::canceled},
        {error(1001), false, 0.1, C::canceled},
        {error(1003), false, 5, C::noCredential},
        {error(1005), false, 5, C::noCredential},
        {error(1006), false, 5, C::noCredential},
        {error(1004, QStringLiteral("Application is NOT ASSOCIATED WITH DOMAIN x")), false, 5,
         C::associationUnverified},
        {error(1004, QStringLiteral("failed"), QStringLiteral("missing WebCredentials entitlement")), false, 5,
         C::associationUnverified},
        {error(1004, QStringLiteral("failed")), false, 5, C::failed},
        {error(1002), false, 5, C::failed},
        {error(1000), false, 5, C::failed},
        {error(1007), false, 5, C::failed},
        {PasskeyAuthenticatorError{false, 1001, {}, {}, {}, {}}, true, 0.1, C::failed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasskeyCeremony::mapError(c.error, c.thisDeviceOnly, c.elapsed), c.expected)
            << c.error.code << " " << c.error.description.toStdString();
}

TEST(PasskeyCeremonyErrors, UndecodableOptionsFailBeforeTheAuthenticatorIsAsked)
{
    SoftwarePasskeyAuthenticator authenticator;
    PasskeyCeremony ceremony(authenticator);
    for (const auto& [challenge, user] : {std::pair{QStringLiteral("a$b"), QStringLiteral("AAAA")},
                                          std::pair{QStringLiteral("AAAA"), QStringLiteral("**")}}) {
        auto outcome = run(ceremony.registerPasskey({challenge, {QStringLiteral("rp")}, {user, QStringLiteral("n")}}));
        ASSERT_TRUE(std::holds_alternative<PasskeyCeremonyError>(outcome));
        EXPECT_EQ(std::get<PasskeyCeremonyError>(outcome), PasskeyCeremonyError::invalidOptions);
    }
    EXPECT_TRUE(authenticator.creations.isEmpty());
}

TEST(PasskeyCeremonyErrors, RegistrationReportsPrfSupportWithoutOutput)
{
    SoftwarePasskeyAuthenticator authenticator;
    PasskeyCeremony ceremony(authenticator);
    for (bool supported : {true, false}) {
        authenticator.behaviour = {supported, false, true};
        auto outcome = run(ceremony.registerPasskey({QStringLiteral("AAAA"), {QStringLiteral("rp")},
                                                     {QStringLiteral("AAAA"), QStringLiteral("n")}}));
        const auto& result = std::get<PasskeyRegistrationResult>(outcome);
        EXPECT_FALSE(result.prfOutput);
        EXPECT_EQ(result.prfSupported, supported);
    }
}

} // namespace PasskeyFlowTests
