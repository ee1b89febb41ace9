#pragma once

#include <QString>
#include <QStringView>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace tev {

// A civil day of the proleptic Gregorian calendar, 0001-01-01 to 9999-12-31, without clock or
// time zone. Repeat rules and occurrence ids are written in these days so that every device
// agrees on them whatever its zone.
class TodoRepeatDay {
public:
    // None unless the three numbers form a valid day in range.
    static std::optional<TodoRepeatDay> make(std::int64_t year, std::int64_t month, std::int64_t day);
    // The days of a month; 0 for a month outside 1 to 12 (the year is not checked).
    static std::int64_t daysInMonth(std::int64_t year, std::int64_t month);
    // The strict text form YYYY-MM-DD: exactly ten ASCII bytes, nothing else accepted.
    static std::optional<TodoRepeatDay> fromString(QStringView text);
    // Day number 0 is 1970-01-01; none outside the valid range.
    static std::optional<TodoRepeatDay> fromOrdinal(std::int64_t ordinal);

    std::int64_t year() const { return m_year; }
    std::int64_t month() const { return m_month; }
    std::int64_t day() const { return m_day; }

    QString text() const;
    std::int64_t ordinal() const;
    // None when the result leaves the valid range.
    std::optional<TodoRepeatDay> adding(std::int64_t days) const;
    // 1 = Sunday ... 7 = Saturday.
    int weekday() const;

    auto operator<=>(const TodoRepeatDay&) const = default;
    bool operator==(const TodoRepeatDay&) const = default;

private:
    TodoRepeatDay(std::int64_t y, std::int64_t m, std::int64_t d) : m_year(y), m_month(m), m_day(d) {}
    std::int64_t m_year = 1970;
    std::int64_t m_month = 1;
    std::int64_t m_day = 1;
};

inline std::size_t qHash(const TodoRepeatDay& day, std::size_t seed = 0)
{
    std::size_t h = seed;
    for (std::int64_t part : {day.year(), day.month(), day.day()})
        h ^= std::hash<std::int64_t>{}(part) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

} // namespace tev

template <>
struct std::hash<tev::TodoRepeatDay> {
    std::size_t operator()(const tev::TodoRepeatDay& day) const noexcept { return tev::qHash(day); }
};
