#pragma once

#include "Platform/Foundation/Json.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tev {

// The server's error body {"error": {"code", "message", "details"}} as the client keeps it.
struct BackendErrorEnvelope {
    std::optional<QString> code;
    std::optional<QString> message;
    // Compact JSON of "details" when it is an object or an array.
    std::optional<QByteArray> detailsJSON;

    bool operator==(const BackendErrorEnvelope&) const = default;

    // None for an empty body, one that is not JSON, a top value that is not an object, or
    // no "error" object. Members of the wrong type read as none.
    static std::optional<BackendErrorEnvelope> parse(QByteArrayView body);

    // The details read by `decoder`; none when absent or when they do not decode.
    template <class T, class Decoder>
    std::optional<T> details(Decoder decoder) const
    {
        if (!detailsJSON)
            return std::nullopt;
        auto value = Json::decode(*detailsJSON);
        if (!value)
            return std::nullopt;
        Result<T> decoded = decoder(value.value());
        if (!decoded)
            return std::nullopt;
        return std::move(decoded).value();
    }

    // A copy whose message names identifiers of `path` by their segment of `logPath`
    // (":id"), so that a report never carries them.
    BackendErrorEnvelope redacted(const QString& path, const QString& logPath) const;
};

} // namespace tev
