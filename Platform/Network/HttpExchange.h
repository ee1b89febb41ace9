#pragma once

#include "Platform/Async/CancellationToken.h"
#include "Platform/Network/NetworkError.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace tev {

using HttpHeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpResponse;

// One HTTP request as the transport sends it: nothing is added to it but what the
// protocol itself needs (no cookies, no cache headers).
struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    // In order; names are compared without regard to case by the server.
    HttpHeaderList headers;
    std::optional<QByteArray> body;
    double timeoutSeconds = 60;
    // Whether the caller would take a newer protocol version when offered; the transport
    // negotiates what the server speaks.
    bool preferNewerProtocol = true;
    // Whether the transport may send the request again by itself when a connection breaks
    // before the answer (which HTTP stacks do for reused connections). A request that
    // must reach the server at most once sets this to false; the break is then reported.
    bool transportMayResend = true;
    // The most body bytes the caller takes in the answer, counted while they arrive; past
    // it (or when the announced length is greater) the exchange ends with
    // `dataLengthExceedsMaximum`. None: no limit.
    std::optional<qint64> maxResponseBytes;
    // Work on a whole answer (of any status) that the transport may do on its network
    // thread before it hands the answer back, so that the caller's thread only takes the
    // result (decrypting a downloaded blob, for one); it leaves what it made in `prepared`.
    // A transport may also not run it: the caller then finds `prepared` empty and does the
    // work itself. Must be safe to run on another thread.
    std::function<void(HttpResponse&)> onArrival;
    // One of a burst of small downloads (a GET without a body): the transport may send it
    // over plain HTTP/1.1 keep-alive connections of its network thread's own, which costs a
    // request far less than the general HTTP stack. Nothing else about the exchange changes.
    bool bulk = false;
};

struct HttpResponse {
    int statusCode = 0;
    HttpHeaderList headers;
    QByteArray body;
    // What the request's `onArrival` made of this answer, when it ran.
    std::shared_ptr<void> prepared;

    // The first header of that name, compared without regard to case.
    std::optional<QByteArray> header(QByteArrayView name) const;
};

using HttpOutcome = std::variant<HttpResponse, NetworkError>;

// Sends HTTP requests. Implementations answer on the thread that called `send`.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // The whole answer in memory, or why there was none. A time-out is `timedOut`; a
    // cancelled `token` is `cancelled`; a body over the request's limit is
    // `dataLengthExceedsMaximum`.
    virtual QCoro::Task<HttpOutcome> send(HttpRequest request, CancellationToken token = {}) = 0;
};

} // namespace tev
