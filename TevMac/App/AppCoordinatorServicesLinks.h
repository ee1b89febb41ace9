#pragma once

#include "TevMac/App/AppCoordinatorLinks.h"
#include "TevMac/App/MacNavModel.h"

#include <functional>

namespace tev {

class AppCoordinator;
class AppServices;

// The coordinator's neighbours as they exist today: the account session, the network monitor,
// sync and the calendar. The widgets, the app lock, the sync pull and the profile service keep the
// defaults until their areas plug in (override or replace this object).
class AppCoordinatorServicesLinks : public AppCoordinatorLinks {
public:
    explicit AppCoordinatorServicesLinks(AppServices& services) : m_services(services) {}

    // The start-up latch of the application entry (TevMacApp::startServices).
    std::function<bool()> startServices;
    // The application entry's paint latch (TevMacApp::afterNextPaint) and whether the
    // launch's first page is still to paint; none: at once.
    std::function<void(std::function<void()>)> deferUntilFirstPaint;
    std::function<bool()> firstPagePending;

    void warmUpCalendar() override;
    bool calendarHasFullAccess() const override;
    void startNetworkMonitor() override;
    bool isOffline() const override;
    void startSyncWatches() override;
    QCoro::Task<> syncNow() override;
    void advanceResumeEpoch() override;
    bool pulledCleanlyThisEpoch() const override;
    std::optional<Date> lastCleanPullConclusionAt() const override;
    std::pair<qint64, qint64> syncProgress() const override;
    QCoro::Task<bool> finishInterruptedSignIn() override;
    QCoro::Task<bool> mintAnonymousAccount() override;
    bool recoveryRotationPending() const override;
    QCoro::Task<> settlePendingRecoveryRotation() override;
    QCoro::Task<> signOut() override;
    bool startServicesOnce() override;
    void afterFirstPaint(std::function<void()> work) override;
    bool waitsForFirstPaint() const override { return deferUntilFirstPaint && firstPagePending && firstPagePending(); }
    QCoro::Task<> refreshAppMessages() override;
    bool showsAppMessage() const override;

private:
    AppServices& m_services;
};

// What the navigation model reads of the coordinator.
class AppCoordinatorNavContext : public MacNavContext {
public:
    AppCoordinatorNavContext(AppCoordinator& coordinator, AppCoordinatorLinks& links)
        : m_coordinator(coordinator), m_links(links)
    {
    }
    bool isAppLocked() const override;
    bool hasCompletedOnboarding() const override;
    bool isLoadingPostAuthContent() const override;
    void setSelectedTab(int tab) override;

private:
    AppCoordinator& m_coordinator;
    AppCoordinatorLinks& m_links;
};

} // namespace tev
