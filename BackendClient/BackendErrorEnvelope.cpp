#include "BackendClient/BackendErrorEnvelope.h"

namespace tev {

std::optional<BackendErrorEnvelope> BackendErrorEnvelope::parse(QByteArrayView body)
{
    if (body.isEmpty())
        return std::nullopt;
    auto top = Json::decode(body);
    if (!top || !top->isObject())
        return std::nullopt;
    const QJsonValue error = top->toObject().value(QStringLiteral("error"));
    if (!error.isObject())
        return std::nullopt;
    const QJsonObject object = error.toObject();
    BackendErrorEnvelope envelope;
    if (const QJsonValue code = object.value(QStringLiteral("code")); code.isString())
        envelope.code = code.toString();
    if (const QJsonValue message = object.value(QStringLiteral("message")); message.isString())
        envelope.message = message.toString();
    // A scalar "details" carries nothing the callers read; it is left out.
    if (const QJsonValue details = object.value(QStringLiteral("details")); details.isObject() || details.isArray()) {
        if (auto bytes = Json::encode(details))
            envelope.detailsJSON = bytes.value();
    }
    return envelope;
}

BackendErrorEnvelope BackendErrorEnvelope::redacted(const QString& path, const QString& logPath) const
{
    if (!message)
        return *this;
    BackendErrorEnvelope copy = *this;
    QString text = *message;
    if (!path.isEmpty())
        text.replace(path, logPath);
    const QStringList routeSegments = logPath.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    const QStringList pathSegments = path.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    if (routeSegments.size() == pathSegments.size()) {
        for (qsizetype i = 0; i < routeSegments.size(); ++i) {
            if (routeSegments[i].startsWith(QLatin1Char(':')) && pathSegments[i].size() >= 8)
                text.replace(pathSegments[i], routeSegments[i]);
        }
    }
    copy.message = text;
    return copy;
}

} // namespace tev
