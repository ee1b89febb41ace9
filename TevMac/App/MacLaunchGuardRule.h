#pragma once

#include "Platform/Lifecycle/SingleInstance.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace tev {

// The single-instance guard run at program entry, before any window, observability or store.
namespace MacLaunchGuardRule {

// One running copy as the guard sees it.
struct Running {
    pid_t pid = 0;
    bool isTerminated = false;
    bool isTestHost = false;
    bool operator==(const Running&) const = default;
};

// The copy to hand over to: none under unit tests; else the first that is not this process,
// not terminated and not a unit-test host.
std::optional<Running> chooseTarget(const std::vector<Running>& running, pid_t ownPid, bool underUnitTests);

// What the guard decided at launch.
struct Launch {
    enum class Kind {
        start,      // this process is the running copy
        handedOver, // a running copy took the message: end with status 0
        refused,    // another copy runs on this store and could not be handed to: end
    };
    Kind kind = Kind::start;
    // start: the running copy's end, listening where it could and holding the store folder's
    // lock where one could be taken.
    std::unique_ptr<SingleInstanceServer> server;
};

// The guard's steps: hand over to a copy listening at `socketPath`; else take the lock on
// `storeFolder` and, when another copy holds it (one with another runtime folder), hand over
// at the socket it recorded, waiting up to `patience` for it (or for the lock) before
// refusing; else listen at `socketPath`. `handOver` tries one socket path.
Launch guardLaunch(const QString& socketPath, const QString& storeFolder,
                   const std::function<SingleInstance::HandOver(const QString& path)>& handOver,
                   std::chrono::milliseconds patience);

// When another live copy of this user runs, hands it `message` and ends the process with
// status 0; when one runs on this store but cannot be handed to, says so on standard error
// and ends with status 1. Otherwise returns the end that makes this process the running copy
// (none under unit tests).
std::unique_ptr<SingleInstanceServer> enforceSingleInstance(const QString& message);

// The guard's first step before the application object exists: when a live copy of this
// user listens at the runtime folder's socket, hands it `message` and ends the process with
// status 0 (a second launch then costs no GUI set-up). Otherwise returns, and the whole guard
// runs later.
void handOverEarly(const QString& message);

} // namespace MacLaunchGuardRule

} // namespace tev
