#include "TevMac/Habits/MacQuitCardRules.h"

#include "TevMac/Day/EventTimeWording.h"
#include "TevMac/Day/MacEventDraft.h"
#include "TevMac/Day/MacEventTimes.h"
#include "TevMac/Habits/MacQuitFigures.h"
#include "TevMac/Habits/QuitHabitActions.h"
#include "TevMac/Kit/MacSheet.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/ModelText.h"

#include <algorithm>

namespace tev {
namespace MacQuitCardRules {

std::optional<Date> momentOnDay(Date day, const QString& text, const Calendar& calendar)
{
    const std::optional<ClockReading> clock = timeFieldClock(text);
    if (!clock)
        return std::nullopt;
    return macTimeOnDay(calendar.startOfDay(day), clock->hour, clock->minute, 0, calendar);
}

QString timeText(Date moment)
{
    return shortTimeLabel(moment);
}

QString cleanName(const QString& name)
{
    QString out = normalizingLineBreaks(name.trimmed());
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

std::optional<QString> trimmedWords(const QString& words)
{
    const QString trimmed = words.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// ---- Editor

Editor Editor::opening(const std::optional<Habit>& habit, const std::optional<MacKeptHabitWords>& kept,
                       bool returnsToCard, Date now, const Calendar& calendar)
{
    Editor e;
    e.returnsToCard = returnsToCard;
    e.isStored = habit.has_value();
    if (habit)
        e.habitId = habit->id;
    Date start = now;
    if (habit && habit->quit) {
        const Date current = MacQuitFigures::tryStart(*habit);
        e.opened = QuitHabitDraft {habit->title, current, HabitLists::whyText(*habit)};
        e.boundary = QuitLogic::lastBoundary(*habit->quit);
        e.floor = QuitLogic::previousTryStart(*habit->quit, habit->createdAt);
        start = kept && kept->since ? *kept->since : current;
        e.name = kept && kept->title ? *kept->title : habit->title;
        e.why = kept && kept->why ? *kept->why : HabitLists::whyText(*habit).value_or(QString());
        e.isEarlier = true;
    } else {
        start = kept && kept->since ? *kept->since : now;
        e.name = kept && kept->title ? *kept->title : QString();
        e.why = kept && kept->why ? *kept->why : QString();
        e.isEarlier = kept && kept->since;
    }
    e.sinceDay = calendar.startOfDay(start);
    e.sinceTime = timeText(start);
    e.sinceTouched = kept && kept->since;
    return e;
}

Date Editor::bounded(Date candidate, Date now) const
{
    const Date lower = floor ? std::max(candidate, *floor) : candidate;
    const Date upper = floor ? std::max(now, *floor) : now;
    return std::min(lower, upper);
}

std::optional<Date> Editor::since(Date now, const Calendar& calendar) const
{
    if (!isEarlier)
        return now;
    if (opened && !sinceTouched)
        return opened->since;
    const std::optional<Date> candidate = momentOnDay(sinceDay, sinceTime, calendar);
    if (!candidate)
        return std::nullopt;
    return bounded(*candidate, now);
}

std::optional<Date> Editor::committedTime(Date now, const Calendar& calendar) const
{
    const std::optional<Date> candidate = momentOnDay(sinceDay, sinceTime, calendar);
    if (!candidate)
        return std::nullopt;
    return bounded(*candidate, now);
}

std::optional<QuitHabitDraft> Editor::draft(Date now, const Calendar& calendar) const
{
    const QString cleaned = cleanName(name);
    if (cleaned.isEmpty())
        return std::nullopt;
    const std::optional<Date> start = since(now, calendar);
    if (!start)
        return std::nullopt;
    return QuitHabitDraft {cleaned, *start, trimmedWords(why)};
}

std::optional<QuitHabitEdit> Editor::edit(Date now, const Calendar& calendar) const
{
    if (!opened)
        return std::nullopt;
    const std::optional<QuitHabitDraft> current = draft(now, calendar);
    if (!current)
        return std::nullopt;
    return QuitHabitEdit::between(*opened, *current, boundary);
}

bool Editor::hasChanges(Date now, const Calendar& calendar) const
{
    if (!isStored)
        return false;
    const std::optional<QuitHabitEdit> e = edit(now, calendar);
    return e && !e->isEmpty();
}

bool Editor::holdsUnsavedWords(Date now, const Calendar& calendar) const
{
    return MacQuitRule::holdsUnsavedWords(!isStored, {name, why}, hasChanges(now, calendar));
}

MacKeptHabitWords Editor::keptWords(Date now, const Calendar& calendar) const
{
    MacKeptHabitWords kept;
    const std::optional<QuitHabitEdit> e = edit(now, calendar);
    if (opened && e) {
        kept.habitId = habitId;
        kept.title = e->name;
        if (e->why)
            kept.why = e->why->value_or(QString());
        if (e->since)
            kept.since = e->since->to;
        else if (sinceTouched)
            kept.since = since(now, calendar);
        kept.returnsToCard = returnsToCard;
        return kept;
    }
    kept.title = name;
    kept.why = why;
    if (isEarlier)
        kept.since = since(now, calendar);
    return kept;
}

Editor::Foot Editor::foot(bool offersArchive, Date now, const Calendar& calendar) const
{
    Foot f;
    const bool changed = hasChanges(now, calendar);
    if (offersArchive && !changed)
        f.leading = ModelText::localized(QStringLiteral("Archive habit"));
    f.cancel = changed ? ModelText::localized(QStringLiteral("Cancel changes"))
                       : ModelText::localized(isStored ? QStringLiteral("Close") : QStringLiteral("Cancel"));
    if (!isStored || changed)
        f.confirm = ModelText::localized(isStored ? QStringLiteral("Save changes") : QStringLiteral("Start"));
    f.confirmEnabled = draft(now, calendar).has_value();
    return f;
}

Editor::Commit Editor::commit(Date now, const Calendar& calendar) const
{
    if (!draft(now, calendar)) {
        // A stored habit without a readable record has no draft of its own to compare: Return
        // closes it.
        if (isStored && !opened)
            return Commit::close;
        return Commit::beep;
    }
    if (!isStored)
        return Commit::start;
    return hasChanges(now, calendar) ? Commit::save : Commit::close;
}

// ---- Start-over card

std::optional<Date> startOverMoment(Date day, const QString& text, Date tryStart, Date now, const Calendar& calendar)
{
    const std::optional<Date> composed = momentOnDay(day, text, calendar);
    if (!composed)
        return std::nullopt;
    return std::min(std::max(tryStart, *composed), std::max(tryStart, now));
}

// ---- Writing card

QString openedWords(const Habit& habit, const MacQuitWriting& writing)
{
    if (writing.isWhy())
        return HabitLists::whyText(habit).value_or(QString());
    return HabitLists::lessonText(habit, *writing.lesson).value_or(QString());
}

bool writingChanged(const QString& opened, const QString& words)
{
    return trimmedWords(opened) != trimmedWords(words);
}

} // namespace MacQuitCardRules
} // namespace tev
