#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace tev {

// The date texts of documents, wire records and HTTP headers. Pure functions over
// proleptic Gregorian UTC arithmetic: safe to call from any thread at once.
namespace Iso8601 {

// Reads an RFC 3339 internet date-time:
//   YYYY-MM-DD "T" hh:mm:ss [ "." fraction ] ( "Z" | ("+"|"-") hh ":" mm )
// with or without fractional seconds (any number of digits, kept as exactly as a Date
// holds them). An offset is honoured (14:00:00+02:00 is 12:00:00 UTC). Rejected with
// code "invalid_iso8601_date" (the message quotes the text): empty text, a date without
// time, a space or lower-case "t" in place of "T", a lower-case "z", an offset without
// a colon, out-of-range fields (month 13, 30 February, second 60), leading or trailing
// spaces, anything after the zone.
Result<Date> parse(QStringView text);

// Whole-second UTC form, "2024-03-01T12:00:00Z" (the fraction is cut off after
// rounding to the millisecond, so both writers name the same second).
QString string(Date date);
// Millisecond UTC form, "2024-03-01T12:00:00.000Z"; rounded to the nearest millisecond,
// so string -> parse -> string is stable and parse keeps the instant to the millisecond.
QString stringWithFractionalSeconds(Date date);

// Reads the RFC 1123 HTTP-date, "Tue, 15 Nov 1994 08:12:31 GMT", and nothing else: two-
// digit day, English three-letter day and month names (any letter case), four-digit year,
// the literal zone "GMT". The day name is not checked against the date. Other texts,
// "+0000" in place of "GMT" included, give none.
std::optional<Date> parseHttpDate(QStringView text);
// "Fri, 01 Mar 2024 12:00:00 GMT" (the second string() names). For test servers; the program
// itself only reads this form.
QString httpDateString(Date date);

} // namespace Iso8601
} // namespace tev
