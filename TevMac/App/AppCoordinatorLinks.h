#pragma once

#include <functional>

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/App/AppSession.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace tev {

class CDUserProfile;

// What the coordinator asks of the areas around it that it does not own: the widgets, the
// calendar, the app lock, the network monitor, the sync pull and coordinator, the profile
// service, in-app messages, the onboarding tour and the start-up latch. Every call does
// nothing here (or answers "nothing known"); the composition root overrides what exists
// and tests fake it.
class AppCoordinatorLinks {
public:
    virtual ~AppCoordinatorLinks() = default;

    // ---- Widgets
    virtual void scheduleWidgetUpdate() {}
    virtual void clearWidgetProjections() {}
    // Applies the mutations the widgets queued; how many were applied.
    virtual int drainWidgetMutations() { return 0; }
    virtual void discardPendingWidgetMutations() {}
    // The widgets placed on this Mac; none without a widget host.
    virtual std::optional<std::vector<PlacedWidget>> placedWidgets() { return std::nullopt; }

    // ---- Calendar
    virtual void warmUpCalendar() {}
    virtual bool calendarHasFullAccess() const { return false; }

    // ---- App lock and its mirror outside the store
    virtual bool isAppLocked() const { return false; }
    virtual void reloadLockConfiguration() {}
    virtual void recordLockMirror(const CDUserProfile& profile) { Q_UNUSED(profile); }
    // Writes the mirrored lock settings of `userId` into the profile; false without a mirror.
    virtual bool applyLockMirror(const Uuid& userId, CDUserProfile& profile)
    {
        Q_UNUSED(userId);
        Q_UNUSED(profile);
        return false;
    }

    // ---- Network
    virtual void startNetworkMonitor() {}
    virtual bool isOffline() const { return false; }

    // ---- Sync
    virtual void startSyncWatches() {}
    virtual QCoro::Task<> syncNow() { co_return; }
    virtual void advanceResumeEpoch() {}
    // A pull concluded cleanly since the last resume epoch began.
    virtual bool pulledCleanlyThisEpoch() const { return false; }
    virtual std::optional<Date> lastCleanPullConclusionAt() const { return std::nullopt; }
    // The sync progress counters (processed, activity).
    virtual std::pair<qint64, qint64> syncProgress() const { return {0, 0}; }

    // ---- Profile service and in-app messages
    virtual QCoro::Task<> refreshProfile() { co_return; }
    virtual void updateTheme(const QString& identifier) { Q_UNUSED(identifier); }
    virtual QCoro::Task<> syncPendingProfilePhoto() { co_return; }
    virtual QCoro::Task<> submitPendingOnboarding() { co_return; }
    virtual QCoro::Task<> refreshAppMessages() { co_return; }
    virtual bool showsAppMessage() const { return false; }

    // ---- Account session
    // Replays a sign-in that quitting interrupted; whether a session was installed from it.
    virtual QCoro::Task<bool> finishInterruptedSignIn() { co_return false; }
    // Mints an anonymous account (installing its session); whether it worked.
    virtual QCoro::Task<bool> mintAnonymousAccount() { co_return false; }
    virtual bool recoveryRotationPending() const { return false; }
    virtual QCoro::Task<> settlePendingRecoveryRotation() { co_return; }
    // Ends the session at the person's request, wipes the account's data and announces it.
    virtual QCoro::Task<> signOut() { co_return; }
    virtual void resetProfileForNewOwner(const std::optional<Uuid>& previous, const Uuid& current)
    {
        Q_UNUSED(previous);
        Q_UNUSED(current);
    }

    // ---- Onboarding
    virtual void clearTourProgress() {}

    // ---- Start-up
    // Starts the lifecycle observers and the hot key unless they already run; whether it started them.
    virtual bool startServicesOnce() { return false; }
    // Runs `work` once the main window has painted what the launch's first read put on it
    // (at once without a window to wait for).
    virtual void afterFirstPaint(std::function<void()> work) { work(); }
    // Whether the launch's first page is still to be painted, for `afterFirstPaint` to wait for.
    virtual bool waitsForFirstPaint() const { return false; }
};

} // namespace tev
