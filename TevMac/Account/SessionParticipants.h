#pragma once

#include "Platform/Foundation/Uuid.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tev {

// Work of other areas that session changes must reach (sync, the notes and journal stores,
// the profile service, the lock mirror, analytics). The app's root registers a callback per
// stage; the session runs each stage at its fixed point, callbacks in registration order.
enum class SessionStage {
    // Session installs.
    cancelProfileWork,       // before the install lock: the profile service drops pending work
    localContentDiscarded,   // after the store's rows were deleted for another account
    accountSwitched,         // the Mac's profile now belongs to another account
    sessionStarted,          // a session is in place: start the push listener

    // Sign-out, the preserved-store path and the quiet anonymous recovery.
    stopSync,                // stop the push listener, shut the sync coordinator down
    resetSyncForSignOut,     // reset the pull and commit services and forget their ledgers
    cancelSync,              // cancel a running pull and commit, keeping their ledgers
    cancelHabitCompletionSync,
    cancelEventStateSync,
    resumeSync,              // a sign-out gave way: restart watch, fallback, listener; sync now
    resetProfileForSignOut,  // the profile service forgets the account
    restartForegroundWork,   // a sign-out rolled back after dropping nothing
    discardOpenEditors,      // before the wiped stores reload
    reloadStores,            // the notes and journal stores publish the empty store
    resetAnalytics,          // forget the identity, register signed-out properties
    signedOut,               // after the full wipe

    // Recovery keys and anonymous sessions.
    recoveryKeyMarkedUnseen, // the server profile has not seen the new recovery key
    submitPendingOnboarding, // a re-minted anonymous account takes the onboarding answers
};

struct SessionEvent {
    std::optional<Uuid> outgoingId;
    std::optional<Uuid> incomingId;
};

class SessionParticipants {
public:
    using Callback = std::function<QCoro::Task<>(const SessionEvent&)>;

    void add(SessionStage stage, Callback callback);
    // A callback that finishes at once.
    void addImmediate(SessionStage stage, std::function<void(const SessionEvent&)> callback);
    bool has(SessionStage stage) const;

    QCoro::Task<> run(SessionStage stage, SessionEvent event = {}) const;

private:
    std::map<SessionStage, std::vector<Callback>> m_callbacks;
};

} // namespace tev
