#include "TevMac/App/MacLaunchGuardRule.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/BuildConfiguration.h"
#include "Platform/Lifecycle/ProcessEnvironment.h"
#include "Platform/Lifecycle/SingleInstance.h"

#include <QFileInfo>
#include <chrono>
#include <cstdlib>
#include <unistd.h>

namespace tev::MacLaunchGuardRule {

std::optional<Running> chooseTarget(const std::vector<Running>& running, pid_t ownPid, bool underUnitTests)
{
    if (underUnitTests)
        return std::nullopt;
    for (const Running& copy : running)
        if (copy.pid != ownPid && !copy.isTerminated && !copy.isTestHost)
            return copy;
    return std::nullopt;
}

std::unique_ptr<SingleInstanceServer> enforceSingleInstance(const QString& message)
{
    if (isRunningUnitTests())
        return nullptr;
    const QString path = SingleInstance::socketPath(bundleIdentifier());
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto result = SingleInstance::handOver(path, message, std::chrono::seconds(5), [](const SingleInstance::Peer& peer) {
            // A listener that answers is alive; it must be ours and not a test host.
            const Running copy {peer.pid, false, isTestHost(peer.pid)};
            return peer.uid == ::getuid() && chooseTarget({copy}, ::getpid(), false).has_value();
        });
        if (result == SingleInstance::HandOver::handedOver)
            std::exit(0);
        if (result == SingleInstance::HandOver::skipped)
            return nullptr;
        auto server = std::make_unique<SingleInstanceServer>(path);
        if (server->listen())
            return server;
        // Another copy started listening in between: hand over to it instead.
    }
    return nullptr;
}

} // namespace tev::MacLaunchGuardRule
