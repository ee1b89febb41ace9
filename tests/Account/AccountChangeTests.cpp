// Password and e-mail changes with their heals, recovery-key verification and reset, and the
// shared anonymous mint.
#include "AccountTestSupport.h"

#include "TevCore/EncryptionError.h"
#include "TevMac/Account/AccountPreference.h"
#include "TevMac/Store/CoreDataModels.h"

namespace AccountChangeTests {
using namespace tev;
using namespace tev::accounttest;

class AccountChanges : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        run(session().restoreSessionAtLaunch());
    }
};

TEST_F(AccountChanges, ChangePasswordHealsAnAnswerLostAfterTheServerCommitted)
{
    const ServerAccount ada = createServerAccount(QStringLiteral("ada@example.com"));
    signIn(ada);
    const auto before = session().client().currentCredentials();

    server->injectFault(testbackend::Fault::loseAnswer(QStringLiteral("/auth/change-password")));
    ASSERT_TRUE(run(session().changePassword(ada.password, QStringLiteral("new passphrase"))).ok());
    EXPECT_NE(session().client().currentCredentials(), before);
    EXPECT_EQ(session().credentialsStore().storedCredentials(), session().client().currentCredentials());
    EXPECT_EQ(storedMEK(), ada.mek.toByteArray());

    // The new password opens the same MEK on a fresh sign-in.
    ServerAccount renamed = ada;
    renamed.password = QStringLiteral("new passphrase");
    signIn(renamed);
    EXPECT_EQ(storedMEK(), ada.mek.toByteArray());

    auto wrong = run(session().changePassword(QStringLiteral("not it"), QStringLiteral("another")));
    ASSERT_FALSE(wrong.ok());
    EXPECT_TRUE(wrong.backendError()->is(BackendError::Case::invalidCredentials));
}

TEST_F(AccountChanges, ChangeEmailNormalisesAndHealsALostAnswer)
{
    const ServerAccount ada = createServerAccount(QStringLiteral("ada@example.com"));
    const Uuid id = signIn(ada);
    ASSERT_TRUE(run(session().changeEmail(QStringLiteral("  Ada.L@Example.com\n"), ada.password)).ok());
    EXPECT_EQ(profile()->email(), QStringLiteral("ada.l@example.com"));
    EXPECT_EQ(server->lastRequest(QStringLiteral("/auth/change-email"))->jsonObject().value(u"newEmail").toString(),
              QStringLiteral("ada.l@example.com"));

    server->injectFault(testbackend::Fault::loseAnswer(QStringLiteral("/auth/change-email")));
    ASSERT_TRUE(run(session().changeEmail(QStringLiteral("ada@new.example"), ada.password)).ok());
    EXPECT_EQ(profile()->email(), QStringLiteral("ada@new.example"));
    EXPECT_EQ(profile()->id(), id);

    // An address of another account whose password matches: the heal's id check refuses it.
    const ServerAccount bea = createServerAccount(QStringLiteral("bea@example.com"), ada.password);
    server->injectFault(testbackend::Fault::respond(QStringLiteral("/auth/change-email"), 503));
    auto taken = run(session().changeEmail(bea.email, ada.password));
    ASSERT_FALSE(taken.ok());
    EXPECT_TRUE(taken.backendError()->is(BackendError::Case::serverError));
    EXPECT_EQ(profile()->email(), QStringLiteral("ada@new.example"));
}

TEST_F(AccountChanges, ChangesNeedAFullAccountAndItsKey)
{
    auto noEmail = run(session().changePassword(QStringLiteral("a"), QStringLiteral("b")));
    ASSERT_FALSE(noEmail.ok());
    EXPECT_EQ(noEmail.backendError()->reason(),
              QStringLiteral("No email on local profile — cannot change password without a full account"));
    profile()->setEmail(QStringLiteral("ada@example.com"));
    store().save(SaveOrigin::local);
    auto noKey = run(session().changePassword(QStringLiteral("a"), QStringLiteral("b")));
    ASSERT_FALSE(noKey.ok());
    EXPECT_EQ(noKey.backendError()->reason(), QStringLiteral("MEK missing from Keychain — re-authentication required"));
    auto rotation = run(session().rotateRecoveryKeyAndCommit(std::nullopt));
    ASSERT_FALSE(rotation.ok());
    EXPECT_EQ(rotation.error().otherError()->code, EncryptionError::mekNotFound().code);
}

TEST_F(AccountChanges, ARecoveryKeyTypedLooselyVerifiesAndResetsThePassword)
{
    const ServerAccount ada = createServerAccount(QStringLiteral("ada@example.com"));
    auto todo = store().viewContext().insert<CDTodo>();
    todo->setId(Uuid::create());
    store().save(SaveOrigin::local);

    auto wrong = run(session().verifyRecoveryKey(ada.email, EncryptionManager::generateRecoveryKey()));
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.backendError()->reason(), QStringLiteral("wrong_recovery_key"));

    const QString typed = ada.recoveryKey.toLower().replace(QLatin1Char('-'), QLatin1Char(' '));
    auto material = run(session().verifyRecoveryKey(QStringLiteral(" ADA@example.com\n"), typed));
    ASSERT_TRUE(material.ok());
    EXPECT_EQ(material->mekBuffer->bytes(), ada.mek);

    ASSERT_TRUE(run(session().resetPasswordAndCommit(material.value(), QStringLiteral("fresh"), true)).ok());
    EXPECT_EQ(storedMEK(), ada.mek.toByteArray());
    EXPECT_EQ(profile()->id(), Uuid::fromString(ada.userId));
    EXPECT_TRUE(profile()->hasCompletedOnboarding());
    EXPECT_EQ(store().viewContext().count(CDTodo::fetchRequest()).value(), 0);

    ServerAccount reset = ada;
    reset.password = QStringLiteral("fresh");
    signIn(reset);
}

TEST_F(AccountChanges, TenConcurrentMintsSendOneRequest)
{
    std::vector<QCoro::Task<SessionResult<Uuid>>> mints;
    for (int i = 0; i < 10; ++i)
        mints.push_back(session().mintGate().mint([this] { return session().mintAnonymousSession({}); }));
    std::optional<Uuid> first;
    for (auto& mint : mints) {
        SessionResult<Uuid> id = run(std::move(mint));
        ASSERT_TRUE(id.ok());
        if (!first)
            first = id.value();
        EXPECT_EQ(id.value(), *first);
    }
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/signup/anonymous")), 1);
    EXPECT_EQ(profile()->id(), first);

    // A failed mint is shared too, and the next call asks again.
    server->injectFault(testbackend::Fault::respond(QStringLiteral("/auth/signup/anonymous"), 503));
    auto a = session().mintGate().mint([this] { return session().mintAnonymousSession({}); });
    auto b = session().mintGate().mint([this] { return session().mintAnonymousSession({}); });
    EXPECT_FALSE(run(std::move(a)).ok());
    EXPECT_FALSE(run(std::move(b)).ok());
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/signup/anonymous")), 2);
}

TEST_F(AccountChanges, AMintThatLosesToASignInYieldsAndRevokesItsSession)
{
    const ServerAccount ada = createServerAccount(QStringLiteral("ada@example.com"));
    auto mint = session().mintAnonymousSession({});
    // A sign-in's install finishes while the sign-up is out.
    const testbackend::TestBackend::Session other = server->issueSession(ada.userId);
    AccountSession::SessionCommit commit;
    commit.userId = *Uuid::fromString(ada.userId);
    commit.email = ada.email;
    commit.accessToken = other.accessToken;
    commit.refreshToken = other.refreshToken;
    commit.now = Date::now();
    ASSERT_TRUE(run(session().commitSession(commit)).ok());
    const Uuid signedIn = commit.userId;
    SessionResult<Uuid> minted = run(std::move(mint));
    ASSERT_TRUE(minted.ok());
    EXPECT_EQ(minted.value(), signedIn);
    EXPECT_EQ(profile()->id(), signedIn);
    ASSERT_TRUE(spinUntil([&] { return server->requestCount(QStringLiteral("/auth/signout")) == 1; }));
}

TEST_F(AccountChanges, AnAnonymousInstallMovesPendingPreferencesToTheNewAccount)
{
    const std::optional<Uuid> local = profile()->id();
    AccountPreferencePending::savePending({AccountPreference::defaultCalendar, AccountPreference::weekStart}, local,
                                          *defaults);
    std::optional<std::pair<std::optional<Uuid>, std::optional<Uuid>>> carried;
    AccountSession::Hooks hooks;
    hooks.carryDefaultCalendarChoice = [&](const std::optional<Uuid>& from, const std::optional<Uuid>& to) {
        carried.emplace(from, to);
    };
    session().setHooks(hooks);
    const Uuid minted = run(session().mintAnonymousSession({})).value();
    EXPECT_EQ(AccountPreferencePending::pending(minted, *defaults),
              AccountPreferencePending::Set({AccountPreference::defaultCalendar, AccountPreference::weekStart}));
    EXPECT_TRUE(AccountPreferencePending::pending(local, *defaults).isEmpty());
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->second, minted);
}

} // namespace AccountChangeTests
