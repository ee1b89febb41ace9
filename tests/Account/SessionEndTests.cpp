// Sign-out routing: the preserved store behind "Sign in again", the full wipe, the quiet
// replacement of a dead anonymous session, and the order in which other areas are reached.
#include "AccountTestSupport.h"

#include "Platform/Foundation/Clock.h"
#include "TevMac/Store/CoreDataModels.h"

namespace SessionEndTests {
using namespace tev;
using namespace tev::accounttest;

class SessionEnd : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        run(session().restoreSessionAtLaunch());
        recordStages({{SessionStage::stopSync, "stopSync"},
                      {SessionStage::resetSyncForSignOut, "resetSync"},
                      {SessionStage::cancelSync, "cancelSync"},
                      {SessionStage::cancelHabitCompletionSync, "cancelHabits"},
                      {SessionStage::cancelEventStateSync, "cancelEvents"},
                      {SessionStage::resumeSync, "resumeSync"},
                      {SessionStage::resetProfileForSignOut, "resetProfile"},
                      {SessionStage::discardOpenEditors, "discardEditors"},
                      {SessionStage::reloadStores, "reloadStores"},
                      {SessionStage::resetAnalytics, "resetAnalytics"},
                      {SessionStage::signedOut, "signedOut"},
                      {SessionStage::sessionStarted, "sessionStarted"},
                      {SessionStage::submitPendingOnboarding, "submitOnboarding"}});
    }

    void insertTodo(bool needsSync)
    {
        auto todo = store().viewContext().insert<CDTodo>();
        todo->setId(Uuid::create());
        todo->setTitle(QStringLiteral("unsent"));
        todo->setNeedsSync(needsSync);
        store().save(SaveOrigin::local);
    }

    // Two requests meet the broken refresh together; the terminal failure is handled once.
    void failRefreshTerminally()
    {
        breakRefresh();
        stageLog->clear();
        auto first = session().client().fetchUserProfile();
        auto second = session().client().fetchUserProfile();
        EXPECT_FALSE(run(std::move(first)).ok());
        EXPECT_FALSE(run(std::move(second)).ok());
        ASSERT_TRUE(spinUntil([&] { return !session().client().currentCredentials() && !session().isLoadingSignOut(); }));
        QCoreApplication::processEvents();
    }
};

TEST_F(SessionEnd, TerminalRefreshWithPendingWorkKeepsTheStoreBehindSignInAgain)
{
    const ServerAccount ada = createServerAccount(QStringLiteral("ada@example.com"));
    const Uuid id = signIn(ada);
    insertTodo(true);
    failRefreshTerminally();

    EXPECT_TRUE(session().sessionEndedPendingReauth());
    EXPECT_EQ(defaults->string(AccountSession::sessionEndedPendingReauthKey), id.uuidString());
    EXPECT_FALSE(session().credentialsStore().storedCredentials());
    EXPECT_EQ(storedMEK(), ada.mek.toByteArray());
    EXPECT_EQ(store().viewContext().count(CDTodo::fetchRequest()).value(), 1);
    EXPECT_TRUE(profile()->isSignedIn());
    EXPECT_EQ(*stageLog, QStringList({"stopSync", "cancelSync", "cancelHabits", "cancelEvents"}));
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/signout")), 0);
}

TEST_F(SessionEnd, TerminalRefreshWithNothingPendingWipesButKeepsUnconfirmedRecoveryKeys)
{
    const ServerAccount ada = createServerAccount(QStringLiteral("ada@example.com"));
    signIn(ada);
    ASSERT_TRUE(encryption().stashRecoveryKey(QStringLiteral("NEW-KEY"), ada.email));
    insertTodo(false);
    failRefreshTerminally();

    EXPECT_FALSE(session().sessionEndedPendingReauth());
    EXPECT_FALSE(storedMEK());
    EXPECT_EQ(store().viewContext().count(CDTodo::fetchRequest()).value(), 0);
    EXPECT_FALSE(profile()->isSignedIn());
    EXPECT_EQ(encryption().stashedRecoveryKey(ada.email), QStringLiteral("NEW-KEY"));
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/signout")), 0);
    EXPECT_EQ(stageLog->count("stopSync"), 1);
}

TEST_F(SessionEnd, ASignOutReachesTheOtherAreasInOrderAndRunsOnce)
{
    const ServerAccount ada = createServerAccount(QStringLiteral("ada@example.com"));
    signIn(ada);
    ASSERT_TRUE(encryption().stashRecoveryKey(QStringLiteral("NEW-KEY"), ada.email));
    defaults->set(QStringLiteral("TevDidAttemptAnonAutoRestore"), true);
    stageLog->clear();

    auto first = session().signOutAndCommit(SignOutReason::userInitiated);
    auto second = session().signOutAndCommit(SignOutReason::userInitiated); // dropped: one runs
    run(std::move(second));
    run(std::move(first));
    EXPECT_EQ(*stageLog, QStringList({"stopSync", "resetSync", "cancelHabits", "cancelEvents", "resetProfile",
                                      "discardEditors", "reloadStores", "resetAnalytics", "signedOut"}));
    EXPECT_EQ(profile()->habitCompletionsCursor(), AccountSession::epochCursor);
    EXPECT_EQ(profile()->eventStatesCursor(), AccountSession::epochCursor);
    EXPECT_FALSE(encryption().stashedRecoveryKey(ada.email)); // the person chose to leave
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/signout")), 1);
    EXPECT_TRUE(defaults->object(QStringLiteral("TevDidAttemptAnonAutoRestore")).isValid());
}

TEST_F(SessionEnd, DeletingAnAccountlessPlannerAsksTheServerToRetireIt)
{
    ASSERT_TRUE(run(session().mintAnonymousSession({})).ok());
    defaults->set(QStringLiteral("TevDidAttemptAnonAutoRestore"), true);
    AccountSession::SignOutOptions options;
    options.retireAnonymous = true;
    run(session().signOutAndCommit(SignOutReason::userInitiated, options));
    EXPECT_EQ(server->lastRequest(QStringLiteral("/auth/signout"))->jsonObject(),
              QJsonObject({{QStringLiteral("retireAnonymous"), true}}));
    EXPECT_FALSE(defaults->object(QStringLiteral("TevDidAttemptAnonAutoRestore")).isValid());
    EXPECT_FALSE(profile()->isSignedIn());
}

TEST_F(SessionEnd, QuietRecoveriesAreThrottledToOneEveryThirtySeconds)
{
    TestClock clock(Date::fromSecondsSince1970(1'800'000'000));
    ScopedClockOverride pinned(clock);
    ASSERT_TRUE(run(session().mintAnonymousSession({})).ok());
    run(session().recoverAnonymousSessionQuietly(std::nullopt, std::nullopt));
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/signup/anonymous")), 2);
    clock.advance(5);
    run(session().recoverAnonymousSessionQuietly(std::nullopt, std::nullopt));
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/signup/anonymous")), 2);
    clock.advance(26);
    run(session().recoverAnonymousSessionQuietly(std::nullopt, std::nullopt));
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/signup/anonymous")), 3);
}

TEST_F(SessionEnd, ANewerSessionInstalledMeanwhileMakesAForcedSignOutGiveWay)
{
    const ServerAccount ada = createServerAccount(QStringLiteral("ada@example.com"));
    signIn(ada);
    insertTodo(false);
    const QString staleToken = session().client().currentCredentials()->accessToken;
    // A sign-in finishes while the sync engines are being stopped.
    session().participants().add(SessionStage::stopSync, [&](const SessionEvent&) -> QCoro::Task<> {
        auto signingIn = session().signInAndCommit(ada.email, ada.password, {});
        (void)co_await std::move(signingIn);
    });
    stageLog->clear();
    AccountSession::SignOutOptions options;
    options.expectedAccessToken = staleToken;
    run(session().signOutAndCommit(SignOutReason::refreshFailed, options));

    EXPECT_TRUE(session().client().currentCredentials());
    EXPECT_EQ(storedMEK(), ada.mek.toByteArray());
    EXPECT_EQ(store().viewContext().count(CDTodo::fetchRequest()).value(), 1);
    EXPECT_TRUE(stageLog->contains("resumeSync"));
    EXPECT_FALSE(stageLog->contains("resetProfile"));
    EXPECT_FALSE(session().isLoadingSignOut());
}

TEST_F(SessionEnd, ADeadAnonymousSessionIsReplacedQuietlyKeepingContent)
{
    const Uuid first = run(session().mintAnonymousSession({})).value();
    insertTodo(true);
    profile()->setHasCompletedOnboarding(true);
    profile()->setFirstName(QStringLiteral("Ana"));
    store().save(SaveOrigin::local);
    failRefreshTerminally();
    ASSERT_TRUE(spinUntil([&] { return stageLog->contains("submitOnboarding"); }));

    EXPECT_NE(profile()->id(), first);
    EXPECT_TRUE(profile()->isSignedIn());
    // The new account is given the onboarding answers.
    ASSERT_TRUE(spinUntil([&] { return !profile()->onboardingProfileNeedsSync(); }));
    EXPECT_EQ(server->profile(profile()->id()->lowercaseString())->value(QStringLiteral("first_name")).toString(),
              QStringLiteral("Ana"));
    EXPECT_EQ(store().viewContext().count(CDTodo::fetchRequest()).value(), 1);
    EXPECT_FALSE(defaults->boolValue(AccountSession::needsAnonymousSignupKey));
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/signup/anonymous")), 2);
    EXPECT_TRUE(stageLog->contains("submitOnboarding"));
    EXPECT_FALSE(stageLog->contains("resetProfile"));
}

} // namespace SessionEndTests
