#include "TevMac/App/MacLaunchGuardRule.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/BuildConfiguration.h"
#include "Platform/Lifecycle/ProcessEnvironment.h"
#include "Platform/Lifecycle/SingleInstance.h"
#include "TevMac/Store/CoreDataManager.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <chrono>
#include <cstdio>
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

Launch guardLaunch(const QString& socketPath, const QString& storeFolder,
                   const std::function<SingleInstance::HandOver(const QString& path)>& handOver,
                   std::chrono::milliseconds patience)
{
    using SingleInstance::HandOver;
    const HandOver atSocket = handOver(socketPath);
    if (atSocket == HandOver::handedOver)
        return {Launch::Kind::handedOver, nullptr};
    // The store's own lock: a copy on this store with another runtime folder holds it.
    SingleInstanceLock::Take taken = SingleInstanceLock::Take::failed;
    std::unique_ptr<SingleInstanceLock> lock = SingleInstanceLock::take(storeFolder, &taken);
    if (taken == SingleInstanceLock::Take::heldElsewhere) {
        const QDeadlineTimer deadline(patience);
        while (!lock) {
            const QString recorded = SingleInstanceLock::recordedSocketPath(storeFolder);
            if (!recorded.isEmpty() && handOver(recorded) == HandOver::handedOver)
                return {Launch::Kind::handedOver, nullptr};
            if (deadline.hasExpired())
                return {Launch::Kind::refused, nullptr};
            QThread::msleep(100);
            lock = SingleInstanceLock::take(storeFolder, &taken); // the holder may have ended
            if (taken == SingleInstanceLock::Take::failed)
                break;
        }
    }
    auto server = std::make_unique<SingleInstanceServer>(socketPath);
    // A listener that may not be handed to (another user's, a test host) keeps its path.
    if (atSocket != HandOver::skipped && !socketPath.isEmpty() && !server->listen()
        && handOver(socketPath) == HandOver::handedOver)
        return {Launch::Kind::handedOver, nullptr}; // another copy started listening in between
    if (lock && server->isListening())
        lock->recordSocketPath(socketPath);
    server->holdLock(std::move(lock));
    return {Launch::Kind::start, std::move(server)};
}

namespace {

bool mayHandToPeer(const SingleInstance::Peer& peer)
{
    // A listener that answers is alive; it must be ours and not a test host.
    const Running copy {peer.pid, false, isTestHost(peer.pid)};
    return peer.uid == ::getuid() && chooseTarget({copy}, ::getpid(), false).has_value();
}

} // namespace

void handOverEarly(const QString& message)
{
    if (isRunningUnitTests())
        return;
    if (SingleInstance::handOverDirect(SingleInstance::socketPath(bundleIdentifier()), message, std::chrono::seconds(5),
                                       mayHandToPeer)
        == SingleInstance::HandOver::handedOver)
        std::exit(0);
}

std::unique_ptr<SingleInstanceServer> enforceSingleInstance(const QString& message)
{
    if (isRunningUnitTests())
        return nullptr;
    const QString storeFolder = CoreDataManager::standardStoreFolder();
    Launch launch = guardLaunch(SingleInstance::socketPath(bundleIdentifier()), storeFolder,
                                [&message](const QString& path) {
                                    return SingleInstance::handOver(path, message, std::chrono::seconds(5), mayHandToPeer);
                                },
                                std::chrono::seconds(5));
    switch (launch.kind) {
    case Launch::Kind::handedOver:
        std::exit(0);
    case Launch::Kind::refused:
        std::fprintf(stderr, "Tev is already running with the planner in %s and did not answer; not starting a second copy.\n",
                     qPrintable(QDir::toNativeSeparators(storeFolder)));
        std::exit(1);
    case Launch::Kind::start:
        break;
    }
    return std::move(launch.server);
}

} // namespace tev::MacLaunchGuardRule
