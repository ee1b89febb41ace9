#pragma once

#include "Platform/Async/CancellationToken.h"
#include "Platform/Network/NetworkError.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>
#include <variant>

namespace tev {

using HttpHeaderList = QList<QPair<QByteArray, QByteArray>>;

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
};

struct HttpResponse {
    int statusCode = 0;
    HttpHeaderList headers;
    QByteArray body;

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
