#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"
#include "TevCore/TodoRepeatExtra.h"
#include "TevMac/Models/HabitNote.h"
#include "TevMac/Models/HabitSlipDay.h"
#include "TevMac/Models/QuitRecord.h"

#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tev {

// A habit to build (due on scheduled weekdays) or to quit (it carries a quit record).
struct Habit {
    Uuid id;
    QString title;
    Date createdAt;
    Date lastModified;
    bool isArchived = false;
    std::optional<Date> archivedAt;
    std::int32_t sortOrder = 0;
    std::optional<std::vector<int>> scheduledWeekdays; // 1 = Sunday ... 7 = Saturday; none = every day
    std::optional<std::int64_t> targetDays;
    std::optional<std::vector<HabitNote>> notes;
    std::optional<std::vector<HabitSlipDay>> slipDays;
    std::optional<QuitRecord> quit;
    std::optional<Uuid> calendarSeries;
    std::optional<TodoRepeatExtra> unreadableQuit; // never present together with quit

    // The habit document. Unknown keys are ignored; a "quit" value that is not a record is
    // kept raw; an unreadable "calendarSeries" is dropped.
    static Result<Habit> fromJson(const QJsonObject& object,
                                  Json::DateEncoding dates = Json::DateEncoding::iso8601WithFraction);
    QJsonObject toJson(Json::DateEncoding dates = Json::DateEncoding::iso8601WithFraction) const;

    // Every field but createdAt.
    bool operator==(const Habit& other) const;

    std::optional<QuitState> quitState() const;
    bool isQuitHabit() const { return quit.has_value() || unreadableQuit.has_value(); }

    // Distinct numbers 1...7, ascending; none for nothing valid or all seven days.
    static std::optional<std::vector<int>> normalizedWeekdays(const std::optional<std::vector<int>>& weekdays);
    static std::optional<std::vector<int>> weekdays(const std::optional<QString>& column);
    static std::optional<QString> weekdaysColumnText(const std::optional<std::vector<int>>& weekdays);
    // 0...6 from the first day of the week (1 = Sunday, 2 = Monday).
    static int weekdayPlace(int weekday, int firstWeekday);
    static QString scheduleSentence(const std::optional<std::vector<int>>& weekdays, int firstWeekday);
};

// "Sundays" ... "Saturdays"; any other number reads as Saturday.
QString pluralWeekdayName(int weekday);

} // namespace tev
