#include "TevMac/Goals/MacGoalEditorRule.h"

#include "TevMac/Day/MacDayNavigationActions.h"
#include "TevMac/Day/MacEventDraft.h"
#include "TevMac/Goals/MacGoalWords.h"
#include "TevMac/Models/ModelText.h"

namespace tev {

MacGoalEditorRule::Stored MacGoalEditorRule::stored(const Goal& goal, const Calendar& calendar)
{
    const Date day = goal.isCompleted && goal.completedAt ? *goal.completedAt : goal.eventDate;
    return {goal.title, calendar.startOfDay(day), goal.isCompleted};
}

QString MacGoalEditorRule::cleanTitle(const QString& title)
{
    QString out = normalizingLineBreaks(title.trimmed());
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

bool MacGoalEditorRule::titleChanged(const QString& title, const std::optional<Stored>& stored)
{
    if (!stored)
        return false;
    return cleanTitle(title).normalized(QString::NormalizationForm_C)
           != cleanTitle(stored->title).normalized(QString::NormalizationForm_C);
}

bool MacGoalEditorRule::dayChanged(Date day, const std::optional<Stored>& stored, const Calendar& calendar)
{
    return stored && !calendar.isDate(day, stored->day);
}

Date MacGoalEditorRule::openDay(Date now, int boundaryHour, const Calendar& calendar)
{
    const Date today = calendar.startOfDay(now);
    if (calendar.component(CalendarComponent::hour, now) < boundaryHour)
        return calendar.date(CalendarComponent::day, -1, today).value_or(today);
    return today;
}

MacGoalEditorRule::Opening MacGoalEditorRule::opening(const std::optional<Goal>& goal,
                                                      const std::optional<MacKeptGoalWords>& kept, Date now,
                                                      int boundaryHour, const Calendar& calendar)
{
    Opening out;
    out.today = openDay(now, boundaryHour, calendar);
    const std::optional<Stored> start = goal ? std::optional(stored(*goal, calendar)) : std::nullopt;
    if (kept && kept->day)
        out.day = calendar.startOfDay(*kept->day);
    else
        out.day = start ? start->day : out.today;
    if (kept && kept->title)
        out.title = *kept->title;
    else
        out.title = start ? start->title : QString();
    out.visibleMonth = monthStart(out.day, calendar);
    return out;
}

MacGoalEditorRule::Foot MacGoalEditorRule::foot(GoalKind kind, bool isNew, bool changed, bool liveCompleted,
                                                const QString& title)
{
    const auto text = [](const char* key) { return ModelText::localized(QString::fromUtf8(key)); };
    const bool named = !cleanTitle(title).isEmpty();
    const bool countdown = kind == GoalKind::countdown;
    if (isNew)
        return {State::fresh, std::nullopt, text("Cancel"), text(countdown ? "Create countdown" : "Create goal"), named,
                true};
    if (changed)
        return {State::changed, std::nullopt, text("Cancel changes"), text("Save changes"), named, true};
    return {State::unchanged, text(countdown ? "Delete countdown" : "Delete goal"), text("Close"),
            GoalKindWords::completionActTitle(kind, liveCompleted), true, false};
}

MacGoalEditorRule::Submit MacGoalEditorRule::submit(bool isNew, bool changed, const QString& title)
{
    if (cleanTitle(title).isEmpty())
        return Submit::nothing;
    if (isNew)
        return Submit::create;
    return changed ? Submit::save : Submit::nothing;
}

MacGoalEditorRule::SelectableDays MacGoalEditorRule::selectableDays(const std::optional<Stored>& live, Date today,
                                                                    const Calendar& calendar)
{
    const Date todayStart = calendar.startOfDay(today);
    if (live && live->isCompleted)
        return {std::nullopt, todayStart};
    if (!live)
        return {todayStart, std::nullopt};
    return {std::min(calendar.startOfDay(live->day), todayStart), std::nullopt};
}

MacGoalEditorRule::Words MacGoalEditorRule::merged(const Words& words, const Stored& before, const Stored& after,
                                                   const Calendar& calendar)
{
    Words out = words;
    if (words.title == before.title)
        out.title = after.title;
    if (before.isCompleted != after.isCompleted || calendar.isDate(words.day, before.day))
        out.day = after.day;
    return out;
}

Date MacGoalEditorRule::dayAfterOpenDayChange(bool isNew, Date day, Date today, const Calendar& calendar)
{
    if (!isNew)
        return day;
    return std::max(calendar.startOfDay(day), calendar.startOfDay(today));
}

MacDayCountTileRule::Face MacGoalEditorRule::tileFace(bool liveCompleted, Date day, Date today,
                                                      const Calendar& calendar)
{
    if (liveCompleted)
        return MacDayCountTileRule::dateFace(day, calendar);
    return MacDayCountTileRule::countFace(today, day, calendar);
}

MacKeptGoalWords MacGoalEditorRule::keptWords(GoalKind kind, const std::optional<Uuid>& liveId, bool isNew,
                                              const QString& title, bool titleChanged, Date day, bool dayChanged)
{
    MacKeptGoalWords kept;
    kept.kind = kind;
    kept.goalId = isNew ? std::nullopt : liveId;
    if (isNew || titleChanged)
        kept.title = title;
    if (isNew || dayChanged)
        kept.day = day;
    return kept;
}

QString MacGoalEditorRule::undoName(GoalKind kind)
{
    return ModelText::localized(kind == GoalKind::countdown ? QStringLiteral("Edit Countdown")
                                                            : QStringLiteral("Edit Goal"));
}

} // namespace tev
