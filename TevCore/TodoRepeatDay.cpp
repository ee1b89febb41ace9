#include "TevCore/TodoRepeatDay.h"

namespace tev {

namespace {

// Day numbers of 0001-01-01 and 9999-12-31.
constexpr std::int64_t minOrdinal = -719162;
constexpr std::int64_t maxOrdinal = 2932896;

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days from civil: years counted from March, in 400-year eras of 146097 days.
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d)
{
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

std::int64_t TodoRepeatDay::daysInMonth(std::int64_t year, std::int64_t month)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 4: case 6: case 9: case 11:
        return 30;
    case 2:
        return isLeap(year) ? 29 : 28;
    default:
        return 0;
    }
}

std::optional<TodoRepeatDay> TodoRepeatDay::make(std::int64_t year, std::int64_t month, std::int64_t day)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        return std::nullopt;
    if (day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    return TodoRepeatDay(year, month, day);
}

std::optional<TodoRepeatDay> TodoRepeatDay::fromString(QStringView text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() != 10 || bytes[4] != '-' || bytes[7] != '-')
        return std::nullopt;
    auto digits = [&](int from, int to, std::int64_t& out) {
        out = 0;
        for (int i = from; i < to; ++i) {
            const char c = bytes[i];
            if (c < '0' || c > '9')
                return false;
            out = out * 10 + (c - '0');
        }
        return true;
    };
    std::int64_t y = 0, m = 0, d = 0;
    if (!digits(0, 4, y) || !digits(5, 7, m) || !digits(8, 10, d))
        return std::nullopt;
    return make(y, m, d);
}

std::optional<TodoRepeatDay> TodoRepeatDay::fromOrdinal(std::int64_t ordinal)
{
    if (ordinal < minOrdinal || ordinal > maxOrdinal)
        return std::nullopt;
    const std::int64_t z = ordinal + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return make(y, m, d);
}

QString TodoRepeatDay::text() const
{
    return QStringLiteral("%1-%2-%3")
        .arg(m_year, 4, 10, QLatin1Char('0'))
        .arg(m_month, 2, 10, QLatin1Char('0'))
        .arg(m_day, 2, 10, QLatin1Char('0'));
}

std::int64_t TodoRepeatDay::ordinal() const { return daysFromCivil(m_year, m_month, m_day); }

std::optional<TodoRepeatDay> TodoRepeatDay::adding(std::int64_t days) const
{
    std::int64_t target = 0;
    if (__builtin_add_overflow(ordinal(), days, &target))
        return std::nullopt;
    return fromOrdinal(target);
}

int TodoRepeatDay::weekday() const
{
    const std::int64_t r = (ordinal() + 4) % 7;
    return static_cast<int>(r < 0 ? r + 7 : r) + 1;
}

} // namespace tev
