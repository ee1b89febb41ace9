#include "BackendClient/BackendDateParser.h"

#include "Platform/Foundation/Iso8601.h"

namespace tev::BackendDateParser {

Result<Date> parseISO8601(QStringView text)
{
    auto date = Iso8601::parse(text);
    if (!date)
        return Error{QString::fromLatin1(invalidFormatCode), text.toString()};
    return date.value();
}

QString iso8601String(Date date)
{
    return Iso8601::stringWithFractionalSeconds(date);
}

std::optional<Date> parseHTTPDate(QStringView text)
{
    return Iso8601::parseHttpDate(text);
}

Result<Date> decodeDate(const QJsonValue& value)
{
    auto text = Json::as<QString>(value);
    if (!text)
        return text.error();
    auto date = parseISO8601(text.value());
    if (!date)
        return Error{QStringLiteral("invalid_iso8601_date"),
                     QStringLiteral("Invalid ISO-8601 date string: \"%1\"").arg(text.value())};
    return date.value();
}

QJsonValue encodeDate(Date date)
{
    return QJsonValue(iso8601String(date));
}

} // namespace tev::BackendDateParser
