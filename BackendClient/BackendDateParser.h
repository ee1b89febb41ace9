#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Result.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace tev {

// The backend's date texts: RFC 1123 in the HTTP "Date" header, ISO-8601 inside JSON bodies.
// Pure functions; safe from any thread.
namespace BackendDateParser {

// Error code of a text that reads neither with nor without fractional seconds; the
// message is the text itself.
inline constexpr const char* invalidFormatCode = "invalid_format";

// With fractional seconds first, then without; an offset in place of "Z" is honoured.
Result<Date> parseISO8601(QStringView text);
// Internet date-time in UTC with three fractional digits: "2024-03-01T12:00:00.000Z".
QString iso8601String(Date date);
// "Tue, 15 Nov 1994 08:12:31 GMT"; anything else gives none.
std::optional<Date> parseHTTPDate(QStringView text);

// The date rules that document coders plug in: each date one ISO-8601 text, read with or
// without fraction, written with it.
inline constexpr Json::DateEncoding decodingStrategy = Json::DateEncoding::iso8601WithFraction;
inline constexpr Json::DateEncoding encodingStrategy = Json::DateEncoding::iso8601WithFraction;

// A date member under the decoding rule: a value that is not text fails with the reader's
// type error ("json_type_mismatch"); unreadable text with "invalid_iso8601_date" and the
// message "Invalid ISO-8601 date string: \"<text>\"".
Result<Date> decodeDate(const QJsonValue& value);
QJsonValue encodeDate(Date date);

} // namespace BackendDateParser
} // namespace tev
