#pragma once

#include "Platform/Foundation/Result.h"
#include "TevCore/TodoRepeatDay.h"
#include "TevCore/TodoRepeatExtra.h"
#include "TevCore/TodoRepeatRun.h"

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ranges>
#include <vector>

namespace tev {

// The stored repeat rule of a series: "week" on weekdays, "month" on a day of the month,
// "never" to stop. Keys this build does not know are kept in `extras` and written back.
struct TodoRepeat {
    static inline const QString kindWeek = QStringLiteral("week");
    static inline const QString kindMonth = QStringLiteral("month");
    static inline const QString kindNever = QStringLiteral("never");

    QString every;
    std::optional<std::vector<std::int64_t>> weekdays;
    std::optional<std::int64_t> dayOfMonth;
    QString day;
    std::optional<std::int64_t> setAt;
    std::map<QString, TodoRepeatExtra> extras;
    // A value other than a string found under "day", written back while `day` is empty.
    std::optional<TodoRepeatExtra> foreignDay;

    // "every", "weekdays", "dayOfMonth", "day", "set".
    static const QSet<QString>& knownKeys();

    static TodoRepeat make(QString every, std::optional<std::vector<std::int64_t>> weekdays,
                           std::optional<std::int64_t> dayOfMonth, QString day,
                           std::optional<std::int64_t> setAt);
    // Weekdays filtered to 1..7, de-duplicated and sorted; an empty result stays an empty list.
    static TodoRepeat weekly(const std::vector<std::int64_t>& weekdays, const TodoRepeatDay& startDay);
    // The day of the month clamped to 1..31.
    static TodoRepeat monthly(std::int64_t dayOfMonth, const TodoRepeatDay& startDay);
    // A stop rule on the carrying row's day, optionally naming the day the series stops from.
    static TodoRepeat never(const TodoRepeatDay& ruleDay, std::optional<std::int64_t> setAt,
                            std::optional<TodoRepeatDay> from = std::nullopt);

    // Same schedule on a new day with a new stamp; extras are dropped.
    TodoRepeat restarting(const TodoRepeatDay& day, std::optional<std::int64_t> setAt) const;
    // The same rule on another day; stamp and extras are kept.
    TodoRepeat withDay(const TodoRepeatDay& day) const;

    bool isNever() const { return every == kindNever; }
    std::optional<TodoRepeatDay> stoppedFrom() const;
    std::optional<TodoRepeatDay> startDay() const { return TodoRepeatDay::fromString(day); }
    std::int64_t setStamp() const { return setAt.value_or(0); }

    bool fallsOn(std::int64_t year, std::int64_t month, std::int64_t day) const;
    bool fallsOn(const TodoRepeatDay& d) const { return fallsOn(d.year(), d.month(), d.day()); }
    // Looks at most 62 days ahead; none for a rule that falls on no day.
    std::optional<TodoRepeatDay> nextOccurrence(const TodoRepeatDay& after) const;
    // The first day later than the rule's own day and not before `day` on which it falls.
    std::optional<TodoRepeatDay> firstDay(const TodoRepeatDay& onOrAfter) const;
    // Whether this rule is in force before `other` (later set stamp, then later valid day).
    bool precedes(const TodoRepeat& other) const;
    bool hasSameSchedule(const TodoRepeat& other) const;

    // The run through `limit`, reading occurrences newest first (TodoRepeatRun::Occurrence::
    // newestFirst) from `next` until it gives none or the run is settled.
    std::int64_t countOccurrences(const std::function<std::optional<TodoRepeatRun::Occurrence>()>& next,
                                  const TodoRepeatDay& limit) const;
    // The same over a range already in newest-first order.
    template <std::ranges::input_range Range>
    std::int64_t countOccurrences(const Range& newestFirst, const TodoRepeatDay& limit) const
    {
        auto it = std::begin(newestFirst);
        const auto end = std::end(newestFirst);
        return countOccurrences(
            [&]() -> std::optional<TodoRepeatRun::Occurrence> {
                if (it == end)
                    return std::nullopt;
                return *it++;
            },
            limit);
    }
    // The same over occurrences in any order (a sorted copy is counted).
    std::int64_t countUnorderedOccurrences(std::vector<TodoRepeatRun::Occurrence> occurrences,
                                           const TodoRepeatDay& limit) const;

    static Result<TodoRepeat> fromJson(const QJsonObject& object);
    // Reads a JSON text holding one object (as stored in a row's repeatJSON).
    static Result<TodoRepeat> fromJsonText(const QByteArray& text);
    QJsonObject toJson() const;

    bool operator==(const TodoRepeat&) const = default;
};

} // namespace tev
