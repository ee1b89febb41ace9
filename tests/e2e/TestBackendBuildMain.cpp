// Tev built against the loopback test backend: the same libraries as the shipped program,
// with a configuration of its own (backend host 127.0.0.1:<port>, the test CA trusted beside
// the system's, its own bundle identifier so it never opens a person's store). Test-only
// arguments, which the shipped program does not have:
//   --probe-backend   one GET of the backend's base URL through the program's network
//                     session; status 0 when a TLS answer came (any HTTP status).

#include "Platform/Foundation/BuildConfiguration.h"
#include "Platform/Network/NetworkSession.h"
#include "TevMac/App/TevMacEntry.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <variant>

namespace {

// A free coroutine: its argument lives in the coroutine's frame, not in a closure the timer
// throws away once called.
QCoro::Task<> probeOnce()
{
    tev::HttpRequest request;
    request.url = tev::backendBaseURL();
    request.timeoutSeconds = 10;
    const tev::HttpOutcome outcome = co_await tev::sharedNetworkSession().send(request);
    if (const auto* response = std::get_if<tev::HttpResponse>(&outcome)) {
        std::printf("backend answered %d\n", response->statusCode);
        QCoreApplication::exit(0);
    } else {
        std::fprintf(stderr, "backend unreachable: %s\n", qPrintable(std::get<tev::NetworkError>(outcome).description));
        QCoreApplication::exit(1);
    }
}

int probeBackend(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTimer::singleShot(0, &app, [] { probeOnce(); });
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--probe-backend") == 0)
            return probeBackend(argc, argv);
    }
    return tev::TevMacEntry::main(argc, argv);
}
