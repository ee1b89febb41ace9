#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Locale.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tev {

// How far earlier days lie behind the open day, in the words of the journal's rewind.
namespace JournalRewind {

struct Distance {
    enum class Kind { days, weeks, months, years, yesterday };
    Kind kind = Kind::yesterday;
    std::int64_t count = 0; // unused for yesterday

    static Distance days(std::int64_t n) { return {Kind::days, n}; }
    static Distance weeks(std::int64_t n) { return {Kind::weeks, n}; }
    static Distance months(std::int64_t n) { return {Kind::months, n}; }
    static Distance years(std::int64_t n) { return {Kind::years, n}; }
    static Distance yesterday() { return {Kind::yesterday, 0}; }

    // "Yesterday", "A week ago", "3 weeks ago", …, capitalised in `locale`.
    QString title(const Locale& locale = Locale::current()) const;

    bool operator==(const Distance& other) const
    {
        return kind == other.kind && (kind == Kind::yesterday || count == other.count);
    }
};

// From the start of the earlier day to the start of the later one, in calendar days (so a
// daylight-saving change does not shift it); none unless the later day is after the earlier.
std::optional<Distance> distance(Date from, Date to, const Calendar& calendar);

// The starts of the days the rewind wheel offers, ascending: from ten years before `day` (or
// from `since`'s day when that is earlier) through the day before `day`.
std::vector<Date> pastDays(Date day, std::optional<Date> since, const Calendar& calendar);

// Halves away from zero, as the week counts of relative titles round.
std::int64_t roundedWeeks(std::int64_t days);

} // namespace JournalRewind
} // namespace tev
