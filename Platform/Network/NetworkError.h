#pragma once

#include <QString>

namespace tev {

// Why an HTTP exchange ended without an answer. The codes are those the backend client
// tells apart (the numbering of the URL error domain the wire protocol was designed
// against), so that retry decisions read the same on every platform.
struct NetworkError {
    enum Code : int {
        unknown = -1,
        cancelled = -999,
        badURL = -1000,
        timedOut = -1001,
        unsupportedURL = -1002,
        cannotFindHost = -1003,
        cannotConnectToHost = -1004,
        networkConnectionLost = -1005,
        dnsLookupFailed = -1006,
        notConnectedToInternet = -1009,
        badServerResponse = -1011,
        cannotParseResponse = -1017,
        dataNotAllowed = -1020,
        dataLengthExceedsMaximum = -1103,
        secureConnectionFailed = -1200,
    };

    int code = unknown;
    QString description;

    QString localizedDescription() const { return description; }
    bool operator==(const NetworkError&) const = default;
};

} // namespace tev
