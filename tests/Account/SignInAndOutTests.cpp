// Signing in, account creation by upgrade, and the sign-out's wipe, against the loopback backend.
#include "AccountTestSupport.h"

#include "Platform/Crypto/SecureRandom.h"
#include "TevMac/Account/AdoptedAccountHold.h"
#include "TevMac/Account/SessionMarkers.h"
#include "TevMac/Store/CoreDataModels.h"

namespace SignInAndOutTests {
using namespace tev;
using namespace tev::accounttest;

class SignInAndOut : public AccountFixture { };

TEST_F(SignInAndOut, SignUpThenSignOutThenSignInRestoresTheKey)
{
    run(session().restoreSessionAtLaunch());
    // Sign-up: an anonymous account, then account creation turns it into a full one.
    const Uuid anonymous = run(session().mintAnonymousSession({})).value();
    EXPECT_EQ(profile()->id(), anonymous);

    const QString password = QStringLiteral("a long passphrase");
    const SecureBytes mek = EncryptionManager::generateMEK();
    const QByteArray salt = EncryptionManager::makeSalt(16);
    const SecureBytes passwordKey = EncryptionManager::deriveKey(password, salt).value();
    const auto prepared = EncryptionManager::prepareRecoveryKeyRotation().value();
    const auto recovery = EncryptionManager::completeRecoveryKeyRotation(prepared, mek.view()).value();
    const FullSignupRequest request = FullSignupRequest::make(
        QStringLiteral("ada@example.com"), EncryptionManager::deriveAuthKey(passwordKey.view()).toByteArray(), salt,
        EncryptionManager::wrapMEK(mek.view(), EncryptionManager::deriveWrapKey(passwordKey.view()).view()).value(),
        recovery.recoveryWrappedMek, recovery.recoverySalt, recovery.recoveryKeyHash);
    ASSERT_TRUE(run(session().commitSignedInSession(request, QStringLiteral("ada@example.com"))).ok());
    ASSERT_TRUE(encryption().storeMEK(mek.view()).ok()); // account creation stores its own key
    EXPECT_EQ(profile()->id(), anonymous);
    EXPECT_EQ(profile()->email(), QStringLiteral("ada@example.com"));

    defaults->set(QStringLiteral("journal_draft_text.morning"), QStringLiteral("dear diary"));
    defaults->set(QStringLiteral("journal_draft_text.gratitude"), QStringLiteral("a fifth question"));
    defaults->set(QStringLiteral("journal_draft_text.grateful"), QStringLiteral("the next account must not see this"));
    defaults->set(QStringLiteral("journal_draft_text"), QStringLiteral("plain"));
    AdoptedAccountHold::save({true, {}}, anonymous, *defaults);

    run(session().signOutAndCommit(SignOutReason::userInitiated));
    EXPECT_FALSE(session().client().currentCredentials());
    EXPECT_FALSE(session().credentialsStore().storedCredentials());
    EXPECT_FALSE(storedMEK());
    EXPECT_FALSE(profile()->isSignedIn());
    EXPECT_EQ(session().committedSessionSubject(), QString());
    EXPECT_FALSE(session().responseMatchesSessionSubject(anonymous)); // a late reply of the old account
    EXPECT_TRUE(defaults->keys(QStringLiteral("journal_draft_text")).isEmpty());
    EXPECT_TRUE(defaults->keys(AdoptedAccountHold::keyPrefix).isEmpty());
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/signout")), 1);

    // The person signs in from the sign-in screen, as on a fresh Mac.
    const Uuid signedIn = run(session().signInAndCommit(QStringLiteral("  Ada@Example.com\n"), password, {})).value();
    EXPECT_EQ(signedIn, anonymous);
    EXPECT_EQ(storedMEK(), mek.toByteArray());
    EXPECT_TRUE(profile()->isSignedIn());
    EXPECT_TRUE(profile()->hasCompletedOnboarding());
    EXPECT_FALSE(PendingSessionCommit::load(*defaults));
    EXPECT_EQ(session().committedSessionSubject(), anonymous.lowercaseString());
}

TEST_F(SignInAndOut, FailuresBeforeTheInstallChangeNothing)
{
    run(session().restoreSessionAtLaunch());
    const ServerAccount ada = createServerAccount(QStringLiteral("ada@example.com"));
    const std::optional<Uuid> localId = profile()->id();

    auto wrongPassword = run(session().signInAndCommit(ada.email, QStringLiteral("wrong"), {}));
    ASSERT_FALSE(wrongPassword.ok());
    EXPECT_TRUE(wrongPassword.backendError()->is(BackendError::Case::invalidCredentials));

    server->injectFault(testbackend::Fault::respond(QStringLiteral("/auth/salt"), 200, R"({"kekSalt":"not base64!"})"));
    const int signIns = server->requestCount(QStringLiteral("/auth/signin"));
    auto badSalt = run(session().signInAndCommit(ada.email, ada.password, {}));
    ASSERT_FALSE(badSalt.ok());
    EXPECT_EQ(badSalt.backendError()->reason(), QStringLiteral("kekSalt is not valid base64"));
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/signin")), signIns);

    AccountSession::SignInOptions expectingOther;
    expectingOther.expectedUserId = Uuid::create();
    auto guard = run(session().signInAndCommit(ada.email, ada.password, expectingOther));
    ASSERT_FALSE(guard.ok());
    EXPECT_TRUE(guard.backendError()->reason().endsWith(QStringLiteral("— D4-P1-6 wrong-account guard")));

    EXPECT_EQ(profile()->id(), localId);
    EXPECT_FALSE(profile()->isSignedIn());
    EXPECT_FALSE(session().client().currentCredentials());
    EXPECT_FALSE(storedMEK());
    EXPECT_FALSE(PendingSessionCommit::load(*defaults));
}

TEST_F(SignInAndOut, AnotherAccountWithDiscardDeletesLocalContentAndSwitches)
{
    run(session().restoreSessionAtLaunch());
    const ServerAccount ada = createServerAccount(QStringLiteral("ada@example.com"));
    const std::optional<Uuid> localId = profile()->id();
    auto todo = store().viewContext().insert<CDTodo>();
    todo->setId(Uuid::create());
    todo->setTitle(QStringLiteral("local"));
    store().save(SaveOrigin::local);
    QDir().mkpath(QDir::temp().filePath(QStringLiteral("TevExports")));

    AccountSession::SignInOptions options;
    options.discardsLocalContentIfOtherAccount = true;
    const Uuid id = signIn(ada, options);
    EXPECT_EQ(store().viewContext().count(CDTodo::fetchRequest()).value(), 0);
    EXPECT_FALSE(QDir(QDir::temp().filePath(QStringLiteral("TevExports"))).exists());
    // The switch holds the device's own fields back from the adopted account.
    EXPECT_TRUE(AdoptedAccountHold::load(id, *defaults).has_value());
    EXPECT_NE(localId, id);
}

TEST_F(SignInAndOut, SigningInAgainAsTheSameAccountKeepsContentAndTheKeyMarker)
{
    run(session().restoreSessionAtLaunch());
    const ServerAccount ada = createServerAccount(QStringLiteral("ada@example.com"));
    const Uuid id = signIn(ada);
    auto todo = store().viewContext().insert<CDTodo>();
    todo->setId(Uuid::create());
    store().save(SaveOrigin::local);

    std::optional<PendingSessionCommit> seen;
    session().setInterruptionProbe([&](const QString& step) {
        if (step == u"commit.markerWritten")
            seen = PendingSessionCommit::load(*defaults);
        return true;
    });
    AccountSession::SignInOptions options;
    options.discardsLocalContentIfOtherAccount = true;
    options.marksOnboardingComplete = false;
    signIn(ada, options);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->keyStored);
    EXPECT_EQ(seen->leavesOnboardingAsItWas, true);
    EXPECT_EQ(store().viewContext().count(CDTodo::fetchRequest()).value(), 1);
    EXPECT_EQ(profile()->id(), id);
}

// The keychain refuses the key of a first sign-in and keeps the item it had (another
// account's key): the sign-in fails and the Mac stays on the account it had.
TEST_F(SignInAndOut, AKeychainRefusalOfTheKeyFailsAFirstSignIn)
{
    run(session().restoreSessionAtLaunch());
    const ServerAccount ada = createServerAccount(QStringLiteral("ada@example.com"));
    const ServerAccount bea = createServerAccount(QStringLiteral("bea@example.com"));
    const Uuid adaId = signIn(ada);
    const auto adaCredentials = session().client().currentCredentials();

    // The keyring locks between the credentials write and the key's.
    session().setInterruptionProbe([&](const QString& step) {
        if (step == u"commit.credentialsInstalled")
            keychain->scriptStatus(InMemoryKeychainStore::Operation::update, KeychainStatusCode::interactionNotAllowed);
        return true;
    });
    auto result = run(session().signInAndCommit(bea.email, bea.password, {}));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(storedMEK(), ada.mek.toByteArray());
    EXPECT_EQ(profile()->id(), adaId);
    EXPECT_EQ(session().client().currentCredentials(), adaCredentials);
    EXPECT_EQ(session().credentialsStore().storedCredentials(), adaCredentials);
    EXPECT_FALSE(PendingSessionCommit::load(*defaults));
}

} // namespace SignInAndOutTests
