#include "BackendClient/LogRedaction.h"

namespace tev::LogRedaction {

bool isSecretHeader(QByteArrayView name)
{
    const QByteArray lower = name.toByteArray().toLower();
    return lower == "authorization" || lower == "cookie" || lower == "set-cookie" || lower.contains("token")
        || lower.contains("key") || lower.contains("secret");
}

QByteArray loggableHeaderValue(QByteArrayView name, const QByteArray& value)
{
    return isSecretHeader(name) ? QByteArrayLiteral("<redacted>") : value;
}

QString describe(const HttpRequest& request, const QString& route)
{
    QString text = QString::fromLatin1(request.method) + QLatin1Char(' ') + route;
    for (const auto& [name, value] : request.headers)
        text += QStringLiteral(" | ") + QString::fromUtf8(name) + QStringLiteral(": ")
            + QString::fromUtf8(loggableHeaderValue(name, value));
    return text;
}

} // namespace tev::LogRedaction
