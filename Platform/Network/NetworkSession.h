#pragma once

#include "Platform/Network/HttpExchange.h"

#include <memory>
#include <vector>

namespace tev {

// The application's one HTTP session: every request goes to the network. It keeps no
// cookies (none sent, none stored), no cache in memory or on disk, does not wait for
// connectivity and follows no redirects, so a bearer token never travels to another
// origin. Main-thread object.
//
// Requests go out over a few lanes, each an HTTP stack on a network thread of its own with
// its own pool of keep-alive connections (six per host). The caller's thread only hands a
// request over and takes the whole answer back; headers, body limits and time-outs are
// handled on the lane. A request takes the lane with the fewest requests on their way (the
// first on a tie), so calls one after another reuse one connection while a burst of
// downloads spreads over up to six connections per lane.
class NetworkSession final : public HttpTransport {
public:
    static constexpr int defaultLanes = 4;
    explicit NetworkSession(int lanes = defaultLanes);
    ~NetworkSession() override;

    QCoro::Task<HttpOutcome> send(HttpRequest request, CancellationToken token = {}) override;

    int laneCount() const { return int(m_lanes.size()); }
    // Requests on their way over each lane, for tests.
    QList<int> requestsInFlightPerLane() const;

    // Where an older build kept its HTTP cache: "<caches>/tev-http-cache".
    static QString legacyCacheFolder();

private:
    class Lane;
    std::size_t quietestLane() const;

    std::vector<std::shared_ptr<Lane>> m_lanes;
};

// The process's session, created on first use (on the main thread). Creating it removes
// the legacy cache folder; a removal that fails is tried again at the next launch.
NetworkSession& sharedNetworkSession();

} // namespace tev
