#include "TevMac/Models/QuitLogic.h"

#include "Platform/Foundation/DateFormatting.h"
#include "Platform/Foundation/NumberFormatting.h"
#include "TevMac/Models/Habit.h"
#include "TevMac/Models/ModelText.h"

#include <algorithm>
#include <cmath>

namespace tev::QuitLogic {

std::vector<Attempt> attempts(const QuitRecord& record, Date fallbackStart)
{
    const Date firstStart = record.since ? record.since->at : fallbackStart;
    Date cursor = firstStart;
    std::vector<Attempt> out;
    int number = 0;
    for (const QuitSlip& slip : record.liveSlips()) {
        const Date end = std::max(firstStart, slip.at);
        Attempt attempt;
        attempt.id = slip.id;
        attempt.number = ++number;
        attempt.start = cursor;
        attempt.end = end;
        if (slip.lessonWords && slip.lessonWords->asText())
            attempt.lesson = *slip.lessonWords->asText();
        out.push_back(attempt);
        cursor = end;
    }
    Attempt open;
    open.number = number + 1;
    open.start = cursor;
    out.push_back(open);
    return out;
}

Boundary lastBoundary(const QuitRecord& record)
{
    const std::vector<QuitSlip> live = record.liveSlips();
    if (live.empty())
        return Boundary::since();
    return Boundary::ofSlip(live.back().id);
}

std::optional<Date> previousTryStart(const QuitRecord& record, Date fallbackStart)
{
    const std::vector<Attempt> all = attempts(record, fallbackStart);
    if (all.size() < 2)
        return std::nullopt;
    return all[all.size() - 2].start;
}

int wholeDaysBetween(Date from, Date to, const Calendar& calendar)
{
    if (!(to > from))
        return 0;
    const std::optional<int> days = calendar.dateComponents({CalendarComponent::day}, from, to).day;
    return days && *days > 0 ? *days : 0;
}

std::int64_t habitFreeDays(const std::vector<Habit>& habits, Date now, const Calendar& calendar)
{
    std::int64_t total = 0;
    for (const Habit& habit : habits) {
        if (!habit.quit)
            continue;
        Date cap = now;
        if (habit.isArchived)
            cap = std::min(now, habit.archivedAt.value_or(now));
        for (const Attempt& attempt : attempts(*habit.quit, habit.createdAt))
            total += wholeDaysBetween(attempt.start, attempt.end.value_or(cap), calendar);
    }
    return total;
}

QString untilNextDayCaption(double seconds)
{
    double whole = std::trunc(seconds / 60.0);
    if (!(whole >= 1))
        whole = 1;
    const std::int64_t minutes = whole > 9e15 ? std::int64_t(9e15) : std::int64_t(whole);
    const std::int64_t hours = minutes / 60;
    const std::int64_t rest = minutes - 60 * hours;
    const Locale locale = Locale::current();
    QStringList parts;
    if (minutes >= 60)
        parts << formatDuration(double(hours) * 3600.0, {MeasureUnit::hour}, locale);
    if (rest > 0)
        parts << formatDuration(double(rest) * 60.0, {MeasureUnit::minute}, locale);
    return ModelText::format(QStringLiteral("%@ to go"), {formatList(parts, locale)});
}

namespace {
QString tryNumber(int number)
{
    return formatInteger(number, Locale::current());
}
} // namespace

QString currentTryCaption(int number, std::int64_t days)
{
    return ModelText::format(QStringLiteral("Try %@ · %lld days so far"), {tryNumber(number), QString::number(days)});
}

QString endedTryCaption(int number, std::int64_t days)
{
    return ModelText::format(QStringLiteral("Try %@ · %lld days"), {tryNumber(number), QString::number(days)});
}

} // namespace tev::QuitLogic
