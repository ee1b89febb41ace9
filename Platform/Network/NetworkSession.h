#pragma once

#include "Platform/Network/HttpExchange.h"

#include <memory>

class QNetworkAccessManager;

namespace tev {

// The application's one HTTP session: every request goes to the network. It keeps no
// cookies (none sent, none stored), no cache in memory or on disk, does not wait for
// connectivity and follows no redirects, so a bearer token never travels to another
// origin. Main-thread object.
class NetworkSession final : public HttpTransport {
public:
    NetworkSession();
    ~NetworkSession() override;

    QCoro::Task<HttpOutcome> send(HttpRequest request, CancellationToken token = {}) override;

    QNetworkAccessManager& manager() { return *m_manager; }

    // Where an older build kept its HTTP cache: "<caches>/tev-http-cache".
    static QString legacyCacheFolder();

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

// The process's session, created on first use (on the main thread). Creating it removes
// the legacy cache folder; a removal that fails is tried again at the next launch.
NetworkSession& sharedNetworkSession();

} // namespace tev
