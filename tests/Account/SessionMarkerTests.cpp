#include "AccountTestSupport.h"

#include "TevMac/Account/SessionMarkers.h"

namespace SessionMarkerTests {
using namespace tev;
using namespace tev::accounttest;
using InterruptedSessionCommit::Facts;
using InterruptedSessionCommit::Plan;

class SessionMarkers : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
    const Uuid a = *Uuid::fromString(QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000A"));
    const Uuid b = *Uuid::fromString(QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000B"));
};

TEST_F(SessionMarkers, OptionalFieldsMayBeMissingButTheFlagsMayNot)
{
    auto minimal = PendingSessionCommit::decode(
        R"({"userId":"0A1B2C3D-0000-4000-8000-00000000000A","discardsLocalContent":false,"keyStored":true})");
    ASSERT_TRUE(minimal);
    EXPECT_FALSE(minimal->email);
    EXPECT_FALSE(minimal->outgoingProfileId);
    EXPECT_FALSE(minimal->leavesOnboardingAsItWas);
    EXPECT_FALSE(PendingSessionCommit::decode(R"({"userId":"0A1B2C3D-0000-4000-8000-00000000000A","keyStored":true})"));
    EXPECT_FALSE(PendingSessionCommit::decode(
        R"({"userId":"0A1B2C3D-0000-4000-8000-00000000000A","discardsLocalContent":false})"));

    PendingSessionCommit full{a, QStringLiteral("ada@example.com"), b, true, false, true};
    EXPECT_EQ(PendingSessionCommit::decode(full.encode()), full);
}

TEST_F(SessionMarkers, UpdatesTouchOnlyTheMarkerTheyWereGiven)
{
    PendingSessionCommit::markKeyStored(*defaults);
    EXPECT_FALSE(defaults->object(PendingSessionCommit::defaultsKey).isValid());

    PendingSessionCommit marker{a, std::nullopt, b, false, false, std::nullopt};
    marker.write(*defaults);
    PendingSessionCommit::markKeyStored(*defaults);
    PendingSessionCommit::clear(marker, *defaults); // differs now in keyStored: stays
    ASSERT_TRUE(PendingSessionCommit::load(*defaults));
    EXPECT_TRUE(PendingSessionCommit::load(*defaults)->keyStored);
    marker.keyStored = true;
    PendingSessionCommit::clear(marker, *defaults);
    EXPECT_FALSE(PendingSessionCommit::load(*defaults));

    PendingRecoveryRotation::record(std::nullopt, QByteArray(16, 'x'), *defaults);
    EXPECT_FALSE(PendingRecoveryRotation::load(*defaults));
    PendingRecoveryRotation::record(a, QByteArray(16, 'x'), *defaults);
    EXPECT_EQ(PendingRecoveryRotation::load(*defaults), (PendingRecoveryRotation{a, QByteArray(16, 'x')}));
}

TEST_F(SessionMarkers, TheLaunchDecidesFromMarkerTokenAndProfile)
{
    const PendingSessionCommit marker{a, QStringLiteral("ada@example.com"), b, true, false, std::nullopt};
    struct Case {
        const char* name;
        Facts facts;
        std::optional<Plan> plan;
    };
    const Case cases[] = {
        {"no token user", {marker, false, std::nullopt, false, std::nullopt, b}, std::nullopt},
        {"marker of the token's account, profile still the old one",
         {marker, true, a, true, false, b},
         Plan{a, QStringLiteral("ada@example.com"), b, true, true, true, true}},
        {"marker of the token's account, profile already it",
         {marker, true, a, true, false, a},
         Plan{a, QStringLiteral("ada@example.com"), b, false, true, true, true}},
        {"marker of another account, profile is the token's", {marker, true, b, true, false, b}, std::nullopt},
        {"rebuilt store under a full account", {std::nullopt, true, a, true, false, b}, Plan{a, std::nullopt, b, false, true, false, true}},
        {"rebuilt store under an anonymous account", {std::nullopt, true, a, true, true, b}, std::nullopt},
        {"unreadable anonymity", {std::nullopt, true, a, false, std::nullopt, b}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InterruptedSessionCommit::decide(c.facts), c.plan);
    }
    PendingSessionCommit keeping = marker;
    keeping.leavesOnboardingAsItWas = true;
    EXPECT_FALSE(InterruptedSessionCommit::decide({keeping, true, a, true, false, a})->marksOnboardingComplete);
}

TEST_F(SessionMarkers, APreparedRotationIsUsedAsItIs)
{
    const SecureBytes mek = EncryptionManager::generateMEK();
    const auto prepared = EncryptionManager::prepareRecoveryKeyRotation().value();
    const auto rotation = makeRecoveryKeyRotation(mek.view(), prepared).value();
    EXPECT_EQ(rotation.recoveryKey, prepared.recoveryKey);
    EXPECT_EQ(rotation.recoverySalt, prepared.recoverySalt);
    EXPECT_EQ(rotation.recoveryKeyHash, prepared.recoveryKeyHash);
    EXPECT_EQ(EncryptionManager::unwrapMEK(rotation.recoveryWrappedMek, prepared.recoveryKEK.view()).value(), mek);
}

class LaunchRestore : public AccountFixture { };

TEST_F(LaunchRestore, AStoreRebuiltUnderAFullAccountIsReadoptedWithoutItsOldKey)
{
    run(session().restoreSessionAtLaunch());
    const ServerAccount ada = createServerAccount(QStringLiteral("ada@example.com"));
    signIn(ada);
    // The store is rebuilt (a new profile id); the credentials and the key stay in the keychain.
    storeFolderName = QStringLiteral("rebuilt");
    relaunch();
    const Uuid id = *Uuid::fromString(ada.userId);
    EXPECT_EQ(profile()->id(), id);
    EXPECT_TRUE(profile()->isSignedIn());
    EXPECT_TRUE(profile()->hasCompletedOnboarding());
    EXPECT_EQ(defaults->string(AccountSession::refilledFullAccountKey), id.uuidString());
    EXPECT_FALSE(storedMEK());
    EXPECT_TRUE(session().client().currentCredentials());
}

TEST_F(LaunchRestore, ASignInBeforeTheRestoreWins)
{
    const ServerAccount ada = createServerAccount(QStringLiteral("ada@example.com"));
    const ServerAccount bea = createServerAccount(QStringLiteral("bea@example.com"));
    signIn(ada);
    open();
    const Uuid beaId = signIn(bea);
    const auto beaCredentials = session().client().currentCredentials();
    EXPECT_FALSE(run(session().restoreSessionAtLaunch()));
    EXPECT_EQ(session().client().currentCredentials(), beaCredentials);
    EXPECT_EQ(profile()->id(), beaId);
}

TEST_F(LaunchRestore, WithoutStoredCredentialsTheSubjectIsEmptyAndNotMarkedSet)
{
    PendingSessionCommit{Uuid::create(), std::nullopt, std::nullopt, false, false, std::nullopt}.write(*defaults);
    EXPECT_FALSE(run(session().restoreSessionAtLaunch()));
    EXPECT_EQ(session().committedSessionSubject(), QString());
    EXPECT_FALSE(session().committedSessionSubjectIsSet());
    EXPECT_TRUE(PendingSessionCommit::load(*defaults)); // waits for credentials to prove it
    EXPECT_EQ(session().client().currentCredentials(), std::nullopt);
}

} // namespace SessionMarkerTests
