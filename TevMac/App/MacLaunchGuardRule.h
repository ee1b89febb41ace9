#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace tev {

class SingleInstanceServer;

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

// When another live copy of this user runs, hands it `message` and ends the process with
// status 0. Otherwise returns the listening end that makes this process the running copy
// (none under unit tests, or when the socket cannot be made).
std::unique_ptr<SingleInstanceServer> enforceSingleInstance(const QString& message);

} // namespace MacLaunchGuardRule

} // namespace tev
