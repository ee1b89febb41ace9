#include "TevMac/Habits/MacQuitFigures.h"

#include "Platform/Foundation/DateFormatting.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"
#include "TevMac/Habits/QuitHabitActions.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Models/QuitLogic.h"

#include <algorithm>
#include <cmath>

namespace tev::MacQuitFigures {

Date tryStart(const Habit& habit)
{
    return HabitLists::currentTryStart(habit).value_or(habit.createdAt);
}

std::optional<MacQuitCount> cardCount(const Habit& habit, Date now, const Calendar& calendar)
{
    if (HabitLists::quitRecordIsUnreadable(habit))
        return std::nullopt;
    const Date start = tryStart(habit);
    return MacQuitCount{QuitLogic::wholeDaysBetween(start, now, calendar), partialDayFraction(start, now, calendar)};
}

MacQuitStanding standing(const Habit& habit, Date moment, Date now, const Calendar& calendar)
{
    const Date start = tryStart(habit);
    MacQuitStanding out;
    out.days = QuitLogic::wholeDaysBetween(start, moment, calendar);
    if (!habit.isArchived)
        out.progress = partialDayFraction(start, now, calendar);
    out.line = standingLine(habit, now, calendar);
    return out;
}

QString standingLine(const Habit& habit, Date now, const Calendar& calendar)
{
    if (habit.isArchived)
        return archivedLine(habit.archivedAt.value_or(now));
    const Date start = tryStart(habit);
    const int kept = QuitLogic::wholeDaysBetween(start, now, calendar);
    const Date next = calendar.date(CalendarComponent::day, kept + 1, start).value_or(now);
    return QuitLogic::untilNextDayCaption(next.secondsSince(now));
}

QString archivedLine(Date on)
{
    const auto formatter = DateFormatter::withStyles(DateFormatter::Style::longStyle, DateFormatter::Style::none,
                                                     Locale::current(), TimeZone::current());
    return ModelText::format(QStringLiteral("Archived %@"), {formatter.string(on)});
}

QString startOverDaysLine(int days)
{
    if (days < 1)
        return ModelText::localized(QStringLiteral("Every try gets you closer."));
    return ModelText::format(QStringLiteral("Your %lld days still count. Every try gets you closer."), {QString::number(days)});
}

std::vector<MacQuitTryRow> tryRows(const Habit& habit, Date now, const Calendar& calendar)
{
    if (!habit.quit)
        return {};
    const auto attempts = QuitLogic::attempts(*habit.quit, habit.createdAt);
    if (attempts.size() < 2)
        return {};
    const Date moment = HabitLists::momentCappedAtArchive(habit, now);
    std::vector<int> days;
    int longest = 1;
    for (const auto& a : attempts) {
        days.push_back(QuitLogic::wholeDaysBetween(a.start, a.end.value_or(moment), calendar));
        longest = std::max(longest, days.back());
    }
    std::vector<MacQuitTryRow> rows;
    for (std::size_t i = attempts.size(); i-- > 0;) {
        const auto& a = attempts[i];
        MacQuitTryRow row;
        row.id = a.id;
        row.isNow = !a.end;
        row.caption = row.isNow && !habit.isArchived ? QuitLogic::currentTryCaption(a.number, days[i])
                                                    : QuitLogic::endedTryCaption(a.number, days[i]);
        row.share = double(days[i]) / double(longest);
        row.lesson = a.lesson;
        rows.push_back(std::move(row));
    }
    return rows;
}

QString tryAccessibleLabel(const QString& caption, const std::optional<QString>& lesson)
{
    if (caption.isEmpty())
        return lesson.value_or(QString());
    return caption + QLatin1Char('\n') + lesson.value_or(QString());
}

double dayBarFill(double progress, double width)
{
    return std::max(std::clamp(progress, 0.0, 1.0) * width, std::min(6.0, width));
}

double tryBarFill(double share, double width)
{
    return std::max(share * width, std::min(6.0, width));
}

} // namespace tev::MacQuitFigures
