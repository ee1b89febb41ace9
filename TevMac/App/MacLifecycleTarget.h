#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

namespace tev {

// The services the lifecycle observers call: the app coordinator, the app lock and its
// prompt, the sync coordinator and push listener, the widget bridge, the windows and the
// per-planner interface state. Every call does nothing here; the composition root's target
// overrides what exists, and tests record the calls.
class MacLifecycleTarget {
public:
    virtual ~MacLifecycleTarget() = default;

    // ---- App coordinator and profile
    virtual bool storeUnavailable() const { return false; }
    virtual bool onboardingComplete() const { return false; }
    virtual std::optional<Uuid> profileId() const { return std::nullopt; }
    virtual bool profileIsFullAccount() const { return false; }
    virtual qint64 localStoreGeneration() const { return 0; }
    virtual void bootstrap() {}
    virtual void reloadContent() {}
    virtual void applyProfileTheme() {}
    virtual void handleSignOut() {}
    virtual void dismissMEKReauth() {}
    // Lays the repeating to-dos down over the new window and refreshes what depends on the day.
    virtual void refreshForClockChange(bool processingPendingChanges) { Q_UNUSED(processingPendingChanges); }
    virtual QCoro::Task<> runActivationSessionPass() { co_return; }
    virtual QCoro::Task<> recheckMEKReauthPending() { co_return; }
    virtual void recordWarmOpen() {}
    // Stored backend credentials exist (asked of the backend client, which may suspend).
    virtual QCoro::Task<bool> hasBackendCredentials() { co_return false; }
    virtual bool hasUnsentThemePick() const { return false; }
    virtual void markProfileForSync() {}

    // ---- Store
    virtual void saveStore() {}
    // Ids of notes open in an editor, and whether a note's row (deleted ones too) needs sync;
    // none when there is no row.
    virtual std::vector<Uuid> openEditorNoteIds() const { return {}; }
    virtual std::optional<bool> noteNeedsSync(const Uuid& id) const { Q_UNUSED(id); return std::nullopt; }

    // ---- App lock and its prompt
    virtual bool isLocked() const { return false; }
    virtual void relockForSleep() {}
    virtual void relockAfterWake() {}
    virtual void noteApplicationBackgrounded() {}
    virtual bool lockPromptIsEvaluating() const { return false; }
    virtual std::optional<Date> lockPromptLastFinished() const { return std::nullopt; }
    virtual void setLockPromptArmed(bool armed) { Q_UNUSED(armed); }
    virtual void authenticateIfArmed() {}
    virtual void armLockPromptAfterResign(Date at) { Q_UNUSED(at); }

    // ---- Sync
    virtual void suspendPushListener() {}
    virtual void resumePushListener() {}
    virtual void pauseSync() {}
    virtual QCoro::Task<> syncNow() { co_return; }
    virtual void noteLocalChange() {}
    virtual void advanceResumeEpoch() {}

    // ---- Widgets
    virtual void startWidgetMutationWatcher() {}
    virtual void drainWidgetMutations() {}
    virtual void scheduleWidgetUpdate() {}
    virtual void flushPendingWidgetUpdate() {}
    virtual void confirmWidgetReloadsWhenActive() {}
    virtual void recheckPlacedWidgets() {}

    // ---- Windows and watches started once with the observers
    virtual void startWatches() {}
    virtual void returnToMainWindowIfWaiting() {}

    // ---- Per-planner interface state
    // Another planner, same store: every window's undo and the lock's kept cards go.
    virtual void forgetPlannerUndoAndKeptCards() {}
    // Another planner on a new store: the notes selection and every note window go too.
    virtual void forgetPlannerWindows() {}
    // After sign-out: palette, Quick Entry, navigation, notes selection, conflict notices,
    // note windows, undo, kept cards, export and feedback drafts are reset.
    virtual void resetInterfaceAfterSignOut() {}
};

} // namespace tev
