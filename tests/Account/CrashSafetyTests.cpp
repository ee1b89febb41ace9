// A process killed between the durable steps of a session install or a recovery-key rotation
// is finished (or undone) by the next launch.
#include "AccountTestSupport.h"

#include "TevMac/Account/SessionMarkers.h"

namespace CrashSafetyTests {
using namespace tev;
using namespace tev::accounttest;

class CrashSafety : public AccountFixture {
protected:
    // Stops the operation dead at `step`, as a kill there would.
    void killAt(const QString& step)
    {
        session().setInterruptionProbe([step](const QString& reached) { return reached != step; });
    }
};

struct InstallKill {
    const char* step;
    bool signedInAfterLaunch;
    bool keyAfterLaunch;
};

TEST_F(CrashSafety, AnInstallKilledAtEachStepIsSettledAtTheNextLaunch)
{
    const InstallKill cases[] = {
        // Only the marker: no credentials prove the sign-in, so the Mac stays signed out.
        {"commit.markerWritten", false, false},
        // Credentials but no key: the install is finished without a key (asked for at unlock).
        {"commit.credentialsInstalled", true, false},
        {"commit.keyStored", true, true},
        {"commit.profileWritten", true, true},
    };
    const ServerAccount ada = createServerAccount(QStringLiteral("ada@example.com"));
    for (const InstallKill& kill : cases) {
        SCOPED_TRACE(kill.step);
        keychain = std::make_shared<InMemoryKeychainStore>();
        defaults->removeObject(PendingSessionCommit::defaultsKey);
        storeFolderName = QString::fromLatin1(kill.step);
        open();
        run(session().restoreSessionAtLaunch());
        const std::optional<Uuid> before = profile()->id();

        killAt(QString::fromLatin1(kill.step));
        EXPECT_FALSE(run(session().signInAndCommit(ada.email, ada.password, {})).ok());
        ASSERT_TRUE(PendingSessionCommit::load(*defaults));

        relaunch();
        EXPECT_EQ(profile()->isSignedIn(), kill.signedInAfterLaunch);
        EXPECT_EQ(profile()->id(), kill.signedInAfterLaunch ? Uuid::fromString(ada.userId) : before);
        EXPECT_EQ(storedMEK(), kill.keyAfterLaunch ? std::optional<QByteArray>(ada.mek.toByteArray()) : std::nullopt);
        EXPECT_EQ(session().client().currentCredentials().has_value(), kill.signedInAfterLaunch);
        // Without stored credentials the marker waits; otherwise the launch settled it.
        EXPECT_EQ(PendingSessionCommit::load(*defaults).has_value(), !kill.signedInAfterLaunch);
        if (kill.signedInAfterLaunch) {
            EXPECT_TRUE(profile()->hasCompletedOnboarding());
            EXPECT_EQ(session().committedSessionSubject(), Uuid::fromString(ada.userId)->lowercaseString());
        }
    }
}

TEST_F(CrashSafety, ARotationKilledBeforeOrAfterTheServerTookItIsSettled)
{
    struct Case {
        const char* step;
        bool serverTookIt;
    };
    for (const Case& kill : {Case{"rotation.markerWritten", false}, Case{"rotation.sent", true}}) {
        SCOPED_TRACE(kill.step);
        run(session().restoreSessionAtLaunch());
        const ServerAccount account = createServerAccount(QStringLiteral("r%1@example.com").arg(kill.serverTookIt));
        signIn(account);
        ASSERT_TRUE(encryption().stashRecoveryKey(QStringLiteral("OLD-KEY"), account.email));

        killAt(QString::fromLatin1(kill.step));
        ASSERT_FALSE(run(session().rotateRecoveryKeyAndCommit(std::nullopt)).ok());
        const std::optional<QString> parked = encryption().stashedRecoveryKey(account.email + QStringLiteral("#pendingRotation"));
        ASSERT_TRUE(parked);
        ASSERT_TRUE(PendingRecoveryRotation::load(*defaults));

        relaunch();
        EXPECT_TRUE(run(session().settlePendingRecoveryRotation()));
        EXPECT_FALSE(PendingRecoveryRotation::load(*defaults));
        EXPECT_FALSE(encryption().stashedRecoveryKey(account.email + QStringLiteral("#pendingRotation")));
        EXPECT_EQ(encryption().stashedRecoveryKey(account.email), kill.serverTookIt ? *parked : QStringLiteral("OLD-KEY"));
    }
}

TEST_F(CrashSafety, ARotationWhoseAnswerIsLostKeepsTheKeyTheServerHolds)
{
    run(session().restoreSessionAtLaunch());
    const ServerAccount account = createServerAccount(QStringLiteral("ada@example.com"));
    signIn(account);

    server->injectFault(testbackend::Fault::loseAnswer(QStringLiteral("/auth/rotate-recovery-key")));
    auto rotated = run(session().rotateRecoveryKeyAndCommit(std::nullopt));
    ASSERT_TRUE(rotated.ok());
    EXPECT_EQ(encryption().stashedRecoveryKey(account.email), rotated.value());
    EXPECT_FALSE(PendingRecoveryRotation::load(*defaults));

    // Offline after the call failed: the outcome stays open for the next settle.
    server->injectFault(testbackend::Fault::drop(QStringLiteral("/auth/rotate-recovery-key")));
    server->injectFault(testbackend::Fault::drop(QStringLiteral("/auth/recovery-salt"), 20));
    auto offline = run(session().rotateRecoveryKeyAndCommit(std::nullopt));
    ASSERT_FALSE(offline.ok());
    EXPECT_TRUE(offline.backendError()->is(BackendError::Case::transport));
    EXPECT_TRUE(PendingRecoveryRotation::load(*defaults));
    EXPECT_TRUE(encryption().stashedRecoveryKey(account.email + QStringLiteral("#pendingRotation")));

    // Back online, the settle learns the server kept the earlier key.
    server->clearFaults();
    EXPECT_TRUE(run(session().settlePendingRecoveryRotation()));
    EXPECT_FALSE(encryption().stashedRecoveryKey(account.email + QStringLiteral("#pendingRotation")));
    EXPECT_EQ(encryption().stashedRecoveryKey(account.email), rotated.value());
}

TEST_F(CrashSafety, ARotationStartsOnlyAfterTheRightPasswordAndASettledPast)
{
    run(session().restoreSessionAtLaunch());
    const ServerAccount account = createServerAccount(QStringLiteral("ada@example.com"));
    signIn(account);
    auto wrong = run(session().startRecoveryKeyRotation(QStringLiteral("not the password")));
    ASSERT_FALSE(wrong.ok());
    EXPECT_TRUE(wrong.backendError()->is(BackendError::Case::invalidCredentials));
    EXPECT_FALSE(PendingRecoveryRotation::load(*defaults));
    EXPECT_FALSE(encryption().stashedRecoveryKey(account.email + QStringLiteral("#pendingRotation")));

    // A marker left by another account is dropped without asking the server.
    PendingRecoveryRotation::record(Uuid::create(), QByteArray(16, 's'), *defaults);
    const int lookups = server->requestCount(QStringLiteral("/auth/recovery-salt"));
    EXPECT_TRUE(run(session().settlePendingRecoveryRotation()));
    EXPECT_FALSE(PendingRecoveryRotation::load(*defaults));
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/recovery-salt")), lookups);

    // An earlier marker that cannot be settled keeps a new rotation from starting.
    PendingRecoveryRotation::record(profile()->id(), QByteArray(16, 's'), *defaults);
    server->injectFault(testbackend::Fault::drop(QStringLiteral("/auth/recovery-salt"), 20));
    auto blocked = run(session().startRecoveryKeyRotation(account.password));
    ASSERT_FALSE(blocked.ok());
    EXPECT_TRUE(blocked.backendError()->is(BackendError::Case::transport));
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/rotate-recovery-key")), 0);

    server->clearFaults();
    auto rotated = run(session().startRecoveryKeyRotation(account.password));
    ASSERT_TRUE(rotated.ok());
    EXPECT_EQ(encryption().stashedRecoveryKey(account.email), rotated.value());
}

} // namespace CrashSafetyTests
