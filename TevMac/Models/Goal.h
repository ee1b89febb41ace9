#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/HabitNote.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace tev {

enum class GoalKind { goal, countdown };

QString goalKindString(GoalKind kind);
inline size_t qHash(GoalKind kind, size_t seed = 0) noexcept
{
    return ::qHash(goalKindString(kind), seed);
}

// Whole calendar days from `from`'s day to `to`'s day, noon to noon; positive when `to` is later.
int calendarDaysBetween(Date from, Date to, const Calendar& calendar);

// What a goal card counts: days still to go (1 or more), today, or past.
struct GoalDayCount {
    enum class Case { days, today, past };
    Case kind = Case::today;
    int days = 0;
    static GoalDayCount count(int n) { return {Case::days, n}; }
    static GoalDayCount today() { return {Case::today, 0}; }
    static GoalDayCount past() { return {Case::past, 0}; }
    bool operator==(const GoalDayCount&) const = default;
};

struct GoalCardFigure {
    GoalKind kind = GoalKind::goal;
    GoalDayCount count;
    std::optional<double> progress; // countdowns only
    bool operator==(const GoalCardFigure&) const = default;
};

// A goal (something to reach by a date) or a countdown (days to an event).
struct Goal {
    Uuid id;
    QString title;
    Date eventDate;
    Date createdAt;
    Date lastModified;
    bool isCompleted = false;
    std::optional<Date> completedAt;
    GoalKind kind = GoalKind::goal;
    std::optional<std::vector<HabitNote>> updates;
    // A kind string this version does not know, written back unchanged; kind is goal then.
    std::optional<QString> unknownKind;

    // The goal document. Unknown keys are ignored and not written back.
    static Result<Goal> fromJson(const QJsonObject& object,
                                 Json::DateEncoding dates = Json::DateEncoding::iso8601WithFraction);
    QJsonObject toJson(Json::DateEncoding dates = Json::DateEncoding::iso8601WithFraction) const;
    // The stored kind string read as the document's "kind" is.
    static std::pair<GoalKind, std::optional<QString>> kindFromString(const std::optional<QString>& text);

    // Every field but createdAt and unknownKind.
    bool operator==(const Goal& other) const;

    QString displayTitle() const;
    QString completedAgoLabel(Date today, const Calendar& calendar = Calendar::current()) const;
    // Against the open day: the current day, or the day before while the hour is below the
    // late-checkout hour.
    QString relativeDateLabelForExport(Date now, int lateCheckoutHour, const Calendar& calendar = Calendar::current()) const;
    QString shortDateLabel(Date today, const Calendar& calendar = Calendar::current()) const;
    static QString tileMonthLabel(Date date, const Calendar& calendar = Calendar::current());
    QString formattedDate(Date today, const Calendar& calendar = Calendar::current()) const;
    QString dayCountUnitLabels(int count) const;
    GoalCardFigure cardFigure(Date today, const Calendar& calendar) const;
    QString accessibilitySummary(Date today, const Calendar& calendar = Calendar::current()) const;

    // "day" for exactly 1, else "days".
    static QString dayCountUnit(int count);
};

// The summary the widget bridge reads.
struct LightweightGoal {
    Uuid id;
    QString title;
    Date createdAt;
    Date eventDate;
    bool isCompleted = false;
    std::optional<Date> completedAt;
    GoalKind kind = GoalKind::goal;
    bool operator==(const LightweightGoal&) const = default;
};

} // namespace tev
