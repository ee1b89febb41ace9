// The coordinator as the root wires it: sync with the session, the navigation model and the
// ask watch reading it, and the plan actions' analytics and trail.

#include "tests/App/CoordTestSupport.h"

#include "TevMac/Account/SessionParticipants.h"
#include "TevMac/App/AppPlanActions.h"
#include "TevMac/App/MacMainWindow.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/Kit/PlannerTrail.h"
#include "TevMac/Sync/SyncCoordinator.h"
#include "TevMac/Sync/SyncServices.h"

namespace CoordWiringTests {
using namespace tev;
using namespace tev::coordtest;

using Wiring = CoordFixture;

TEST_F(Wiring, SyncRunsWhileASessionIsInPlace)
{
    SessionParticipants& session = services->account().participants();
    SyncCoordinator& sync = services->sync().coordinator();
    EXPECT_FALSE(sync.isWatching()); // no session yet: nothing to sync
    blockingWait(session.run(SessionStage::sessionStarted, {std::nullopt, Uuid::create()}));
    EXPECT_TRUE(sync.isWatching());
    blockingWait(session.run(SessionStage::stopSync));
    EXPECT_FALSE(sync.isWatching());
    // A sign-out that gave way brings sync back.
    blockingWait(session.run(SessionStage::resumeSync));
    EXPECT_TRUE(sync.isWatching());
    blockingWait(session.run(SessionStage::stopSync));
}

TEST_F(Wiring, TheNavigationModelAndTheAskWatchReadTheRootCoordinator)
{
    signIn(QStringLiteral("a@example.com"), false);
    AppCoordinator& c = services->coordinator();
    c.loadAllData();
    MacNavContext& nav = services->navigation().model().context();
    MacMainWindowAskWatch& asks = services->navigation().askWatch();
    EXPECT_FALSE(nav.hasCompletedOnboarding());
    EXPECT_FALSE(asks.hasCompletedOnboarding());
    signIn(QStringLiteral("a@example.com"), true);
    c.loadAllData();
    EXPECT_TRUE(nav.hasCompletedOnboarding());
    nav.setSelectedTab(3);
    EXPECT_EQ(c.selectedTab(), 3);

    EXPECT_FALSE(asks.readAsks().any());
    c.setMekReauthRequested(true);
    EXPECT_EQ(asks.readAsks(), (MacMainWindowAsks{true, false}));
    c.setMekReauthRequested(false);
    c.setSessionEndedPendingReauth(true);
    EXPECT_EQ(asks.readAsks(), (MacMainWindowAsks{false, true}));
}

TEST_F(Wiring, PlanCreationsCarryFirstOfKindAndThePickerJoinsTheRootTrail)
{
    signIn(QStringLiteral("a@example.com"));
    services->coordinator().loadAllData();
    seedMadeKinds(*settings);
    trackPlanActionEvent(QStringLiteral("todo_created"), {{QStringLiteral("source"), QStringLiteral("mac")}});
    trackPlanActionEvent(QStringLiteral("event_created"), {});
    trackPlanActionEvent(QStringLiteral("event_created"), {});
    trackPlanActionEvent(QStringLiteral("todo_completed"), {{QStringLiteral("source"), QStringLiteral("app")}});
    ASSERT_EQ(events.size(), 4u);
    const std::vector<QVariantMap> expected{
        {{"source", "mac"}, {"first_of_kind", true}, {"first_ever", true}},
        {{"first_of_kind", true}, {"first_ever", false}},
        {{"first_of_kind", false}, {"first_ever", false}},
        {{"source", "app"}},
    };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(events[i].properties, expected[i]) << i;

    const MacPlanActions::Dependencies deps = planActionsDependencies(*services);
    EXPECT_EQ(deps.trail, &services->plannerTrail());
    EXPECT_EQ(&services->coordinator().plannerTrail(), &services->plannerTrail());
    EXPECT_EQ(deps.todos, &services->todos());
}

} // namespace CoordWiringTests
