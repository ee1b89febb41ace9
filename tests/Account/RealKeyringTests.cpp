// The session against a real gnome-keyring (run by with-keyring.sh in a private session).
#include "AccountTestSupport.h"

#include "Platform/Security/SecretServiceKeychainStore.h"

namespace RealKeyringTests {
using namespace tev;
using namespace tev::accounttest;

class RealKeyringSession : public AccountFixture {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("TEV_REAL_KEYRING_TESTS"))
            GTEST_SKIP() << "runs only inside with-keyring.sh";
        ASSERT_TRUE(SecretServiceKeychainStore::isReachable());
        appKeychain = std::make_shared<SecretServiceKeychainStore>();
        server = std::make_unique<testbackend::TestBackend>(testAuthority());
        ASSERT_TRUE(server->listen());
        open();
    }
};

TEST_F(RealKeyringSession, RealKeyringSignOutThenSignInRestoresTheKeyAcrossLaunches)
{
    run(session().restoreSessionAtLaunch());
    const ServerAccount ada = createServerAccount(QStringLiteral("ada@example.com"));
    signIn(ada);
    relaunch();
    EXPECT_TRUE(session().client().currentCredentials());
    EXPECT_EQ(storedMEK(), ada.mek.toByteArray());

    run(session().signOutAndCommit(SignOutReason::userInitiated));
    EXPECT_FALSE(storedMEK());
    EXPECT_FALSE(session().credentialsStore().storedCredentials());

    signIn(ada);
    relaunch();
    EXPECT_EQ(storedMEK(), ada.mek.toByteArray());
    EXPECT_EQ(profile()->id(), Uuid::fromString(ada.userId));
    run(session().signOutAndCommit(SignOutReason::userInitiated));
}

} // namespace RealKeyringTests
