#pragma once

#include "TevMac/App/MacLifecycleTarget.h"

#include <functional>

namespace tev {

class AppServices;

// The lifecycle's target over the app's services as they stand: the store (saves, the
// profile, note rows), the repeat window and the widgets' refresh signal. The coordinator,
// app lock, sync and window models plug in by overriding this class or through the hooks.
class MacServicesLifecycleTarget : public MacLifecycleTarget {
public:
    explicit MacServicesLifecycleTarget(AppServices& services) : m_services(services) {}

    // Hooks for services that arrive later (the coordinator's launch pass and content reload).
    std::function<void()> bootstrapHook;
    std::function<void()> reloadContentHook;
    std::function<void()> resetInterfaceHook;

    bool storeUnavailable() const override;
    bool onboardingComplete() const override;
    std::optional<Uuid> profileId() const override;
    bool profileIsFullAccount() const override;
    qint64 localStoreGeneration() const override;
    void bootstrap() override;
    void reloadContent() override;
    void refreshForClockChange(bool processingPendingChanges) override;
    void markProfileForSync() override;
    void saveStore() override;
    std::optional<bool> noteNeedsSync(const Uuid& id) const override;
    void scheduleWidgetUpdate() override;
    void resetInterfaceAfterSignOut() override;
    // The coordinator's side of the observers.
    void applyProfileTheme() override;
    void handleSignOut() override;
    QCoro::Task<> runActivationSessionPass() override;
    QCoro::Task<> recheckMEKReauthPending() override;
    void recordWarmOpen() override;
    // Sync around sleep, wake and the background.
    void suspendPushListener() override;
    void resumePushListener() override;
    void pauseSync() override;
    QCoro::Task<> syncNow() override;
    void advanceResumeEpoch() override;

private:
    AppServices& m_services;
};

} // namespace tev
