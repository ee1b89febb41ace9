#include "Platform/Foundation/Iso8601.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace tev::Iso8601 {

namespace {

constexpr std::int64_t secondsPerDay = 86400;
// Days from 1970-01-01 to 2001-01-01.
constexpr std::int64_t referenceDay = 11323;

// Proleptic Gregorian days since 1970-01-01 (H. Hinnant's civil-day algorithms).
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

constexpr Civil civilFromDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

constexpr bool isLeapYear(std::int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

constexpr unsigned daysInMonth(std::int64_t y, unsigned m)
{
    constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

class Scanner {
public:
    explicit Scanner(QStringView text) : m_text(text) {}

    bool digits(int count, int& out)
    {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            if (m_pos >= m_text.size())
                return false;
            const char16_t c = m_text[m_pos].unicode();
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
            ++m_pos;
        }
        out = value;
        return true;
    }
    bool literal(char16_t c)
    {
        if (m_pos < m_text.size() && m_text[m_pos].unicode() == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool literal(QLatin1StringView s)
    {
        if (m_text.mid(m_pos).startsWith(s)) {
            m_pos += s.size();
            return true;
        }
        return false;
    }
    // One of twelve (or seven) English names, any letter case; gives its index.
    bool name(const char* const* names, int count, int& out)
    {
        const QStringView rest = m_text.mid(m_pos, 3);
        for (int i = 0; i < count; ++i) {
            if (rest.compare(QLatin1StringView(names[i]), Qt::CaseInsensitive) == 0) {
                m_pos += 3;
                out = i;
                return true;
            }
        }
        return false;
    }
    bool atEnd() const { return m_pos == m_text.size(); }
    char16_t peek() const { return m_pos < m_text.size() ? m_text[m_pos].unicode() : 0; }
    qsizetype pos() const { return m_pos; }
    void advance() { ++m_pos; }
    QStringView text() const { return m_text; }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

Error invalid(QStringView text)
{
    return Error{QStringLiteral("invalid_iso8601_date"),
                 QStringLiteral("Invalid ISO-8601 date string: \"%1\"").arg(text)};
}

const char* const monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Index 0 is Thursday, the weekday of 1970-01-01.
const char* const dayNames[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};

bool validTime(int hour, int minute, int second)
{
    return hour <= 23 && minute <= 59 && second <= 59;
}

struct Parts {
    std::int64_t days;
    std::int64_t secondOfDay;
};

std::int64_t wholeMilliseconds(Date date)
{
    // Out-of-range instants (NaN, beyond some million years) are not ours to print; keep
    // the arithmetic defined.
    const double seconds = date.secondsSince2001();
    if (!std::isfinite(seconds))
        return 0;
    return std::llround(std::clamp(seconds, -1e14, 1e14) * 1000.0);
}

Parts split(std::int64_t secondsSince2001)
{
    const std::int64_t days = floorDiv(secondsSince2001, secondsPerDay);
    return {days + referenceDay, secondsSince2001 - days * secondsPerDay};
}

QString pad(std::int64_t value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

QString dateTimeText(std::int64_t secondsSince2001)
{
    const Parts parts = split(secondsSince2001);
    const Civil civil = civilFromDays(parts.days);
    return pad(civil.year, 4) + QLatin1Char('-') + pad(civil.month, 2) + QLatin1Char('-') + pad(civil.day, 2)
        + QLatin1Char('T') + pad(parts.secondOfDay / 3600, 2) + QLatin1Char(':')
        + pad(parts.secondOfDay / 60 % 60, 2) + QLatin1Char(':') + pad(parts.secondOfDay % 60, 2);
}

} // namespace

Result<Date> parse(QStringView text)
{
    Scanner s(text);
    int year, month, day, hour, minute, second;
    if (!(s.digits(4, year) && s.literal(u'-') && s.digits(2, month) && s.literal(u'-') && s.digits(2, day)
          && s.literal(u'T') && s.digits(2, hour) && s.literal(u':') && s.digits(2, minute) && s.literal(u':')
          && s.digits(2, second)))
        return invalid(text);
    if (month < 1 || month > 12 || day < 1 || static_cast<unsigned>(day) > daysInMonth(year, month)
        || !validTime(hour, minute, second))
        return invalid(text);

    double fraction = 0;
    if (s.literal(u'.')) {
        std::string decimal = "0.";
        while (s.peek() >= '0' && s.peek() <= '9') {
            decimal.push_back(static_cast<char>(s.peek()));
            s.advance();
        }
        if (decimal.size() == 2)
            return invalid(text);
        std::from_chars(decimal.data(), decimal.data() + decimal.size(), fraction);
    }

    std::int64_t offsetSeconds = 0;
    if (!s.literal(u'Z')) {
        const char16_t sign = s.peek();
        if (sign != '+' && sign != '-')
            return invalid(text);
        s.advance();
        int offsetHours, offsetMinutes;
        if (!(s.digits(2, offsetHours) && s.literal(u':') && s.digits(2, offsetMinutes)) || offsetHours > 23
            || offsetMinutes > 59)
            return invalid(text);
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (sign == '-' ? -1 : 1);
    }
    if (!s.atEnd())
        return invalid(text);

    const std::int64_t whole = (daysFromCivil(year, month, day) - referenceDay) * secondsPerDay + hour * 3600
        + minute * 60 + second - offsetSeconds;
    return Date::fromSecondsSince2001(static_cast<double>(whole) + fraction);
}

QString string(Date date)
{
    return dateTimeText(floorDiv(wholeMilliseconds(date), 1000)) + QLatin1Char('Z');
}

QString stringWithFractionalSeconds(Date date)
{
    const std::int64_t ms = wholeMilliseconds(date);
    const std::int64_t seconds = floorDiv(ms, 1000);
    return dateTimeText(seconds) + QLatin1Char('.') + pad(ms - seconds * 1000, 3) + QLatin1Char('Z');
}

std::optional<Date> parseHttpDate(QStringView text)
{
    Scanner s(text);
    int weekday, day, month, year, hour, minute, second;
    if (!(s.name(dayNames, 7, weekday) && s.literal(QLatin1StringView(", ")) && s.digits(2, day)
          && s.literal(u' ') && s.name(monthNames, 12, month) && s.literal(u' ') && s.digits(4, year)
          && s.literal(u' ') && s.digits(2, hour) && s.literal(u':') && s.digits(2, minute) && s.literal(u':')
          && s.digits(2, second) && s.literal(QLatin1StringView(" GMT")) && s.atEnd()))
        return std::nullopt;
    ++month;
    if (day < 1 || static_cast<unsigned>(day) > daysInMonth(year, month) || !validTime(hour, minute, second))
        return std::nullopt;
    const std::int64_t whole = (daysFromCivil(year, month, day) - referenceDay) * secondsPerDay + hour * 3600
        + minute * 60 + second;
    return Date::fromSecondsSince2001(static_cast<double>(whole));
}

QString httpDateString(Date date)
{
    const std::int64_t seconds = floorDiv(wholeMilliseconds(date), 1000);
    const Parts parts = split(seconds);
    const Civil civil = civilFromDays(parts.days);
    const std::int64_t weekday = ((parts.days % 7) + 7) % 7;
    return QLatin1StringView(dayNames[weekday]) + QLatin1StringView(", ") + pad(civil.day, 2) + QLatin1Char(' ')
        + QLatin1StringView(monthNames[civil.month - 1]) + QLatin1Char(' ') + pad(civil.year, 4) + QLatin1Char(' ')
        + pad(parts.secondOfDay / 3600, 2) + QLatin1Char(':') + pad(parts.secondOfDay / 60 % 60, 2)
        + QLatin1Char(':') + pad(parts.secondOfDay % 60, 2) + QLatin1StringView(" GMT");
}

} // namespace tev::Iso8601
