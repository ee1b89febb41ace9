#pragma once

#include "Platform/Network/HttpExchange.h"

#include <QString>

namespace tev::LogRedaction {

// Headers whose values are secrets: "Authorization", "Cookie", "Set-Cookie" and any name
// that mentions a token, key or secret. Compared without regard to case.
bool isSecretHeader(QByteArrayView name);
// The value as a log may show it: secrets become "<redacted>".
QByteArray loggableHeaderValue(QByteArrayView name, const QByteArray& value);
// A one-line description for debug logs: method, route (never the path, which can carry
// identifiers) and headers with secrets redacted. Bodies are never described.
QString describe(const HttpRequest& request, const QString& route);

} // namespace tev::LogRedaction
