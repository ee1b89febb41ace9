#include "BackendTestSupport.h"

#include "BackendClient/Sha256Hex.h"
#include "Platform/Crypto/Digest.h"

using namespace tev;
using namespace tev::testing;
using testbackend::Fault;

class AccountEndpoints : public BackendFixture { };

TEST_F(AccountEndpoints, AuthRequestsCarryTheirExactBodiesAndPolicies)
{
    const QByteArray key("0123456789abcdef");
    auto signedUp = run(client->signUp(
        FullSignupRequest::make(QStringLiteral("ada@example.com"), key, QByteArray(16, 's'), QByteArray(60, 'p'),
                                QByteArray(60, 'r'), QByteArray(16, 't'), QStringLiteral("abc123"))));
    ASSERT_TRUE(signedUp);
    EXPECT_EQ(server->lastRequest()->jsonObject(), golden(R"({
        "email": "ada@example.com", "authKey": "MDEyMzQ1Njc4OWFiY2RlZg==", "mekSalt": "c3Nzc3Nzc3Nzc3Nzc3Nzcw==",
        "passwordWrappedMek": "cHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBw",
        "recoveryWrappedMek": "cnJycnJycnJycnJycnJycnJycnJycnJycnJycnJycnJycnJycnJycnJycnJycnJycnJycnJycnJycnJy",
        "recoverySalt": "dHR0dHR0dHR0dHR0dHR0dA==", "recoveryKeyHash": "abc123"})"));
    EXPECT_FALSE(server->lastRequest()->header("Authorization"));

    auto salt = run(client->lookupSalt(QStringLiteral("ada@example.com")));
    ASSERT_TRUE(salt);
    EXPECT_EQ(server->lastRequest()->jsonObject(), golden(R"({"email": "ada@example.com"})"));
    EXPECT_EQ(salt->kekSalt, QStringLiteral("c3Nzc3Nzc3Nzc3Nzc3Nzcw=="));

    auto signedIn = run(client->signIn(QStringLiteral("ada@example.com"), key));
    ASSERT_TRUE(signedIn);
    EXPECT_EQ(server->lastRequest()->jsonObject(),
              golden(R"({"email": "ada@example.com", "authKey": "MDEyMzQ1Njc4OWFiY2RlZg=="})"));
    EXPECT_EQ(signedIn->userId, signedUp->userId);
    client->setCredentials(credentialsFromTokens(signedIn->accessToken, signedIn->refreshToken, Date::now()).value());

    auto changed = run(client->changeEmail(ChangeEmailRequest::make(key, QStringLiteral("lovelace@example.com"))));
    ASSERT_TRUE(changed);
    EXPECT_EQ(server->lastRequest()->jsonObject(),
              golden(R"({"currentAuthKey": "MDEyMzQ1Njc4OWFiY2RlZg==", "newEmail": "lovelace@example.com"})"));
    client->setCredentials(credentialsFromTokens(changed->accessToken, changed->refreshToken, Date::now()).value());
    auto recovery = run(client->lookupRecoverySalt(QStringLiteral("lovelace@example.com")));
    ASSERT_TRUE(recovery);
    EXPECT_EQ(recovery->recoveryKekSalt, QStringLiteral("dHR0dHR0dHR0dHR0dHR0dA=="));

    // Account calls that change state go once; lookups take the default retries.
    server->injectFault(Fault::respond(QStringLiteral("/auth/change-password"), 503));
    EXPECT_FALSE(run(client->changePassword(ChangePasswordRequest::make(key, key, key, key))));
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/change-password")), 1);
    server->injectFault(Fault::respond(QStringLiteral("/auth/salt"), 503));
    EXPECT_TRUE(run(client->lookupSalt(QStringLiteral("lovelace@example.com"))));
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/salt")), 3);
    EXPECT_EQ(waits.size(), 1u);

    auto wrongKey = run(client->changePassword(ChangePasswordRequest::make("wrong", key, key, key)));
    ASSERT_FALSE(wrongKey);
    EXPECT_TRUE(wrongKey.error().is(BackendError::Case::invalidCredentials));
}

TEST_F(AccountEndpoints, PasswordChangeRecoveryAndUpgradeBodies)
{
    const QByteArray key("0123456789abcdef");
    auto anonymous = run(client->signUpAnonymous({}));
    ASSERT_TRUE(anonymous);
    client->setCredentials(credentialsFromTokens(anonymous->accessToken, anonymous->refreshToken, Date::now()).value());
    // The hash is of the key's symbols alone, as EncryptionManager::recoveryKeyHash makes it.
    auto upgraded = run(client->upgrade(FullSignupRequest::make(QStringLiteral("ada@example.com"), key, "salt", "pw",
                                                                "rw", "rs", sha256Hex(Sha256::hash("AAAABBBB")))));
    ASSERT_TRUE(upgraded);
    EXPECT_EQ(upgraded->userId, anonymous->userId);
    EXPECT_EQ(server->lastRequest()->header("Authorization"), "Bearer " + anonymous->accessToken.toLatin1());
    EXPECT_EQ(server->lastRequest()->jsonObject().keys(),
              (QStringList{"authKey", "email", "mekSalt", "passwordWrappedMek", "recoveryKeyHash", "recoverySalt",
                           "recoveryWrappedMek"}));
    client->setCredentials(credentialsFromTokens(upgraded->accessToken, upgraded->refreshToken, Date::now()).value());

    ASSERT_TRUE(run(client->changePassword(ChangePasswordRequest::make(key, "new", "ns", "nw"))));
    EXPECT_EQ(server->lastRequest()->jsonObject(), golden(R"({
        "currentAuthKey": "MDEyMzQ1Njc4OWFiY2RlZg==", "newAuthKey": "bmV3", "newMekSalt": "bnM=", "passwordWrappedMek": "bnc="})"));

    client->setCredentials(std::nullopt);
    auto recovered = run(client->recover(
        RecoverRequest::make(QStringLiteral("ada@example.com"), QStringLiteral("AAAA-BBBB"), key, "s", "w")));
    ASSERT_TRUE(recovered) << recovered.error().caseName().toStdString();
    EXPECT_EQ(server->lastRequest()->jsonObject(), golden(R"({
        "email": "ada@example.com", "recoveryKey": "AAAA-BBBB", "newAuthKey": "MDEyMzQ1Njc4OWFiY2RlZg==",
        "newMekSalt": "cw==", "passwordWrappedMek": "dw=="})"));
    auto wrongKey = run(client->recover(
        RecoverRequest::make(QStringLiteral("ada@example.com"), QStringLiteral("CCCC"), key, "s", "w")));
    EXPECT_TRUE(wrongKey.error().is(BackendError::Case::invalidCredentials));
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/recover")), 2);
}

TEST_F(AccountEndpoints, AnonymousAccountsSignUpUpgradeAndRetire)
{
    auto anonymous = run(client->signUpAnonymous({}));
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(server->lastRequest()->body, QByteArray("{}"));
    SignupAnonymousRequest named;
    named.firstName = QStringLiteral("Ada");
    EXPECT_EQ(named.toJson(), golden(R"({"first_name": "Ada"})"));
    SignupAnonymousRequest empty;
    empty.firstName = QString();
    EXPECT_EQ(empty.toJson(), golden(R"({"first_name": ""})"));
    EXPECT_NE(empty, SignupAnonymousRequest());
    client->setCredentials(credentialsFromTokens(anonymous->accessToken, anonymous->refreshToken, Date::now()).value());

    auto retired = run(client->signOut(true));
    ASSERT_TRUE(retired);
    EXPECT_EQ(server->lastRequest()->jsonObject(), golden(R"({"retireAnonymous": true})"));
    EXPECT_EQ(server->lastRequest()->header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(retired->retired, true);

    const auto other = server->createAccount(QStringLiteral("grace@example.com"), "k");
    client->setCredentials(credentialsFromTokens(other.accessToken, other.refreshToken, Date::now()).value());
    auto plain = run(client->signOut(false));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(server->lastRequest()->body.isEmpty());
    EXPECT_FALSE(server->lastRequest()->header("Content-Type"));
    EXPECT_FALSE(plain->retired);
    EXPECT_TRUE(server->isRevoked(other.refreshToken));

    const auto third = server->createAccount(QStringLiteral("hopper@example.com"), "k");
    client->setCredentials(std::nullopt);
    auto remote = run(client->signOutRemotely(third.accessToken));
    ASSERT_TRUE(remote);
    EXPECT_EQ(server->lastRequest()->header("Authorization"), "Bearer " + third.accessToken.toLatin1());

    server->injectFault(Fault::respond(QStringLiteral("/auth/signout"), 200, R"({"retired":true})"));
    EXPECT_TRUE(run(client->signOutRemotely(third.accessToken)).error().is(BackendError::Case::decoding));
}

TEST_F(AccountEndpoints, ProfileFetchAndPatchWriteOnlyWhatChanged)
{
    const auto session = signIn();
    auto profile = run(client->fetchUserProfile());
    ASSERT_TRUE(profile) << profile.error().caseName().toStdString();
    EXPECT_EQ(profile->id.lowercaseString(), session.userId);
    EXPECT_EQ(profile->email, QStringLiteral("ada@example.com"));
    EXPECT_FALSE(profile->firstName);

    UserProfilePatchRequest patch;
    patch.firstName = PatchValue<QString>::set(QStringLiteral("Ada"));
    patch.hasSeenRecoveryKey = PatchValue<bool>::set(false);
    patch.notesCount = 0;
    patch.lateCheckoutHour = 5;
    auto patched = run(client->patchUserProfile(patch, BackendSessionSubject::fromRawSubject(session.userId)));
    ASSERT_TRUE(patched);
    EXPECT_EQ(
        server->lastRequest()->jsonObject(),
        golden(R"({"first_name": "Ada", "has_seen_recovery_key": false, "notes_count": 0, "late_checkout_hour": 5})"));
    EXPECT_EQ(patched->firstName, QStringLiteral("Ada"));
    EXPECT_EQ(patched->lateCheckoutHour, 5);

    UserProfilePatchRequest clear;
    clear.firstName = PatchValue<QString>::clear();
    EXPECT_TRUE(clear.hasChanges());
    ASSERT_TRUE(run(client->patchUserProfile(clear, std::nullopt)));
    EXPECT_EQ(server->lastRequest()->jsonObject(), golden(R"({"first_name": null})"));
    EXPECT_FALSE(run(client->fetchUserProfile())->firstName);

    const int sent = server->requestCount();
    EXPECT_FALSE(UserProfilePatchRequest{}.hasChanges());
    EXPECT_TRUE(run(client->patchUserProfile({}, std::nullopt)).error().is(BackendError::Case::invalidRequest));
    EXPECT_TRUE(run(client->patchUserProfile(patch, BackendSessionSubject{QStringLiteral("someone-else")}))
                    .error()
                    .is(BackendError::Case::sessionChanged));
    EXPECT_EQ(server->requestCount(), sent);
}

TEST_F(AccountEndpoints, ProfileAnswersDecodeStrictly)
{
    signIn();
    const QByteArray base
        = R"({"id":"E621E1F8-c36c-495a-93fc-0c247a3e6e5f","theme":"paper","has_seen_recovery_key":true,)"
          R"("created_at":"2024-03-01T12:00:00Z","updated_at":"2024-03-01T12:00:00.5Z")";
    struct Case {
        QByteArray extra;
        bool decodes;
    };
    const std::vector<Case> cases{
        {"", true},
        {R"(,"email":null,"profile_photo_url":null,"late_checkout_hour":5,"unknown":[1])", true},
        {R"(,"profile_photo_url":"")", false},
        {R"(,"late_checkout_hour":"5")", false},
        {R"(,"theme":null)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra.toStdString());
        server->injectFault(Fault::respond(QStringLiteral("/user/profile"), 200, base + c.extra + "}"));
        auto profile = run(client->fetchUserProfile());
        EXPECT_EQ(profile.ok(), c.decodes);
    }
    server->injectFault(Fault::respond(
        QStringLiteral("/user/profile"), 200,
        R"({"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","theme":"t","has_seen_recovery_key":true,"updated_at":"2024-03-01T12:00:00Z"})"));
    EXPECT_TRUE(run(client->fetchUserProfile()).error().is(BackendError::Case::decoding));
}

TEST_F(AccountEndpoints, ProfilePhotoUploadsWithinItsLimitAndDeletes)
{
    const auto session = signIn();
    const auto subject = BackendSessionSubject::fromRawSubject(session.userId);
    const QByteArray image(5242880, 'j');
    auto uploaded = run(client->uploadProfilePhoto(image, ProfilePhotoContentType::png, subject));
    ASSERT_TRUE(uploaded);
    const auto request = *server->lastRequest();
    EXPECT_EQ(request.header("Content-Type"), QByteArray("image/png"));
    EXPECT_EQ(request.body.size(), image.size());
    EXPECT_TRUE(uploaded->profilePhotoURL.isValid());
    EXPECT_EQ(run(client->fetchUserProfile())->profilePhotoURL, uploaded->profilePhotoURL);

    const int sent = server->requestCount();
    EXPECT_TRUE(run(client->uploadProfilePhoto(QByteArray(5242881, 'j'), ProfilePhotoContentType::jpeg, subject))
                    .error()
                    .is(BackendError::Case::invalidRequest));
    EXPECT_TRUE(run(client->uploadProfilePhoto(QByteArray(), ProfilePhotoContentType::jpeg, subject))
                    .error()
                    .is(BackendError::Case::invalidRequest));
    EXPECT_EQ(server->requestCount(), sent);

    server->injectFault(Fault::respond(QStringLiteral("/user/profile/photo"), 200,
                                       R"({"profile_photo_url":"not a url","profile_photo_key":"k"})"));
    EXPECT_TRUE(run(client->uploadProfilePhoto(QByteArray(10, 'j'), ProfilePhotoContentType::jpeg, subject))
                    .error()
                    .is(BackendError::Case::decoding));
    EXPECT_TRUE(telemetry->captured.empty()) << "the upload's decoding failure is not reported";

    ASSERT_TRUE(run(client->deleteProfilePhoto(subject)));
    EXPECT_EQ(server->lastRequest()->method, "DELETE");
    EXPECT_FALSE(run(client->fetchUserProfile())->profilePhotoURL);
    ASSERT_TRUE(run(client->deleteAccount()));
    EXPECT_EQ(server->lastRequest()->path, QStringLiteral("/user/account"));
    EXPECT_FALSE(server->profile(session.userId));
}

TEST_F(AccountEndpoints, AppMessagesDecodeRowByRow)
{
    signIn();
    server->setAppMessages(QJsonDocument::fromJson(R"([
        {"id":"m1","icon":"star","title":"T","body":"B","button_text":null,"expires_at":"2024-03-01T12:00:00Z","extra":1},
        {"id":"m2","icon":"star","title":"T","body":"B","buttonText":"Go","expiresAt":"2024-03-01T12:00:00Z","button_url":"https://x"}])")
                               .array());
    auto messages = run(client->fetchAppMessages());
    ASSERT_TRUE(messages);
    ASSERT_EQ(messages->messages.size(), 2);
    EXPECT_FALSE(messages->messages[0].buttonText);
    EXPECT_EQ(messages->messages[0].expiresAt, Date::fromSecondsSince1970(1709294400));
    EXPECT_FALSE(messages->messages[1].buttonText) << "camel-case keys are not read";
    EXPECT_FALSE(messages->messages[1].expiresAt);
    EXPECT_EQ(messages->messages[1].buttonUrl, QStringLiteral("https://x"));

    for (const char* bad :
         {R"({"messages":{}})", R"({"messages":[{"id":"m","icon":"i","title":"t"}]})",
          R"({"messages":[{"id":"m","icon":"i","title":"t","body":"b","expires_at":"soon"}]})", "[]"}) {
        SCOPED_TRACE(bad);
        server->injectFault(Fault::respond(QStringLiteral("/app-messages"), 200, bad));
        EXPECT_TRUE(run(client->fetchAppMessages()).error().is(BackendError::Case::decoding));
    }
    server->injectFault(Fault::respond(QStringLiteral("/app-messages"), 404));
    auto missing = run(client->fetchAppMessages());
    EXPECT_TRUE(missing.error().is(BackendError::Case::clientError));
    EXPECT_EQ(missing.error().statusCode(), 404);
}

TEST_F(AccountEndpoints, RecoveryKeyRotationIsSentOnceUnderItsSubject)
{
    const auto session = signIn();
    const auto request = RotateRecoveryKeyRequest::make(QByteArray(60, 'w'), QByteArray(16, 's'), QString());
    EXPECT_EQ(request.recoverySalt.size(), 24);
    EXPECT_TRUE(request.recoverySalt.endsWith(QStringLiteral("==")));
    const BackendSessionSubject subject{session.userId};
    ASSERT_TRUE(run(client->rotateRecoveryKey(request, subject)));
    EXPECT_EQ(server->lastRequest()->jsonObject(), golden(R"({
        "recoveryWrappedMek": "d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3",
        "recoverySalt": "c3Nzc3Nzc3Nzc3Nzc3Nzcw==", "recoveryKeyHash": ""})"));

    server->injectFault(Fault::respond(QStringLiteral("/auth/rotate-recovery-key"), 503));
    EXPECT_TRUE(run(client->rotateRecoveryKey(request, subject)).error().is(BackendError::Case::serverError));
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/rotate-recovery-key")), 2);
    EXPECT_TRUE(waits.empty());
    EXPECT_TRUE(run(client->rotateRecoveryKey(request, BackendSessionSubject::noSession()))
                    .error()
                    .is(BackendError::Case::sessionChanged));
    const auto held = telemetry->withMessage(
        QStringLiteral("POST /auth/rotate-recovery-key held back: the session is another identity's"));
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].data.value(QStringLiteral("bound_to_no_session")), QStringLiteral("1"));
    EXPECT_EQ(held[0].data.value(QStringLiteral("token_names_subject")), QStringLiteral("1"));
}

TEST_F(AccountEndpoints, PasskeysRegisterSignInAndDeleteByOneSegment)
{
    const auto session = signIn();
    const BackendSessionSubject subject{session.userId};
    auto options = run(client->passkeyRegistrationOptions());
    ASSERT_TRUE(options);
    EXPECT_EQ(server->lastRequest()->body, QByteArray("{}"));
    EXPECT_EQ(server->lastRequest()->header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(options->options.rp.id, QStringLiteral("localhost"));

    // 0xfb 0xff: standard Base64 "+/8=" becomes "-_8" in base64url.
    const QByteArray credentialId("\xfb\xff", 2);
    const PasskeyRegisterRequest registration{
        PasskeyRegistrationCredentialJSON::make(credentialId, "client-data", "attestation"), QStringLiteral("Mac"),
        std::nullopt};
    auto registered = run(client->registerPasskey(registration, subject));
    ASSERT_TRUE(registered);
    EXPECT_EQ(server->lastRequest()->jsonObject(), golden(R"({
        "response": {"id": "-_8", "rawId": "-_8", "type": "public-key", "authenticatorAttachment": "platform",
                     "response": {"clientDataJSON": "Y2xpZW50LWRhdGE", "attestationObject": "YXR0ZXN0YXRpb24",
                                  "transports": ["internal", "hybrid"]},
                     "clientExtensionResults": {}},
        "label": "Mac"})"));
    ASSERT_TRUE(run(client->attachPRFWrappedMEK(QStringLiteral("-_8"), QStringLiteral("d3JhcA=="), subject)));
    EXPECT_EQ(server->lastRequest()->jsonObject(), golden(R"({"credentialId": "-_8", "prfWrappedMek": "d3JhcA=="})"));

    auto login = run(client->passkeyLoginOptions());
    ASSERT_TRUE(login);
    EXPECT_FALSE(server->lastRequest()->header("Authorization"));
    const auto assertion = PasskeyAssertionCredentialJSON::make(credentialId, "cd", "ad", "sig", "user");
    auto signedIn = run(client->passkeyLogin({assertion, login->options.challenge}));
    ASSERT_TRUE(signedIn);
    EXPECT_EQ(server->lastRequest()->jsonObject().value(QStringLiteral("challenge")).toString(),
              login->options.challenge);
    EXPECT_EQ(
        server->lastRequest()
            ->jsonObject()
            .value(QStringLiteral("response"))
            .toObject()
            .value(QStringLiteral("response"))
            .toObject(),
        golden(
            R"({"clientDataJSON": "Y2Q", "authenticatorData": "YWQ", "signature": "c2ln", "userHandle": "dXNlcg"})"));
    EXPECT_EQ(signedIn->prfWrappedMek, QStringLiteral("d3JhcA=="));
    EXPECT_EQ(signedIn->email, QStringLiteral("ada@example.com"));

    // A spent challenge is an expected refusal: failed, not reported.
    EXPECT_FALSE(run(client->passkeyLogin({assertion, login->options.challenge})));
    EXPECT_TRUE(telemetry->captured.empty());

    auto list = run(client->listPasskeys());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->passkeys.size(), 1);
    EXPECT_EQ(list->passkeys[0].prfUnlock, true);

    // An id holding "/" and "?" stays one segment; logs name the route only.
    auto odd = run(client->deletePasskey(QStringLiteral("a/b?c")));
    ASSERT_FALSE(odd);
    EXPECT_EQ(server->lastRequest()->path, QStringLiteral("/auth/passkeys/a%2Fb%3Fc"));
    EXPECT_FALSE(server->lastRequest()->hadQuery);
    EXPECT_TRUE(telemetry->captured.empty()) << "not_found is expected";
    ASSERT_TRUE(run(client->deletePasskey(list->passkeys[0].id)));
    EXPECT_EQ(telemetry->withMessage(QStringLiteral("DELETE /auth/passkeys/:id")).size(), 2u);
    EXPECT_TRUE(run(client->listPasskeys())->passkeys.isEmpty());
}

TEST_F(AccountEndpoints, PasskeyRecordsDecodeStrictly)
{
    signIn();
    struct Case {
        const char* body;
        bool decodes;
    };
    for (const auto& c :
         {Case{R"({"passkeys":[{"id":"p","label":"Mac","created_at":"2024-03-01T12:00:00Z"}]})", true},
          Case{R"({"passkeys":[{"id":"p","label":"Mac","created_at":"2024-03-01T12:00:00.125Z","prf_unlock":null}]})",
               true},
          Case{R"({"passkeys":[{"id":"p","label":"Mac","createdAt":"2024-03-01T12:00:00Z"}]})", false}}) {
        SCOPED_TRACE(c.body);
        server->injectFault(Fault::respond(QStringLiteral("/auth/passkeys"), 200, c.body));
        auto list = run(client->listPasskeys());
        ASSERT_EQ(list.ok(), c.decodes);
        if (list) {
            EXPECT_FALSE(list->passkeys[0].prfUnlock);
        }
    }
    server->injectFault(Fault::respond(QStringLiteral("/auth/passkey/login"), 200,
                                       R"({"userId":"u","accessToken":"a","refreshToken":"r","email":null})"));
    auto login = run(client->passkeyLogin({}));
    ASSERT_TRUE(login);
    EXPECT_FALSE(login->email);
    EXPECT_FALSE(login->prfWrappedMek);
    server->injectFault(Fault::respond(QStringLiteral("/auth/passkey/prf-wrapped-mek"), 200, R"({"ok":false})"));
    EXPECT_TRUE(run(
        client->attachPRFWrappedMEK(QStringLiteral("c"), QStringLiteral("w"), BackendSessionSubject{signIn().userId})));
    server->injectFault(Fault::respond(QStringLiteral("/auth/passkey/prf-wrapped-mek"), 200, R"({})"));
    EXPECT_TRUE(
        run(client->attachPRFWrappedMEK(QStringLiteral("c"), QStringLiteral("w"),
                                        BackendSessionSubject{client->currentCredentials()->sessionSubject()->folded}))
            .error()
            .is(BackendError::Case::decoding));
}
