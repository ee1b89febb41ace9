#include "TevMac/Goals/MacGoalWords.h"

#include "TevMac/Goals/MacDayCountTileRule.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/ModelText.h"

#include <QFontMetricsF>
#include <algorithm>

namespace tev {

namespace {
QString byKind(GoalKind kind, const char* goal, const char* countdown)
{
    return ModelText::localized(QString::fromUtf8(kind == GoalKind::countdown ? countdown : goal));
}
} // namespace

QString GoalKindWords::editItemLabel(GoalKind kind)
{
    return byKind(kind, "Edit goal", "Edit countdown");
}

QString GoalKindWords::titlePlaceholder(GoalKind kind)
{
    return byKind(kind, "What do you want to do?", "What are you looking forward to?");
}

QString GoalKindWords::datePrompt(GoalKind kind)
{
    return byKind(kind, "When will you do it?", "When is it?");
}

QString GoalKindWords::completionDatePrompt(GoalKind kind)
{
    return byKind(kind, "When did you do it?", "When did it happen?");
}

QString GoalKindWords::newItemLabel(GoalKind kind)
{
    return byKind(kind, "New goal", "New countdown");
}

QString GoalKindWords::newItemTooltip(GoalKind kind, bool ctrlNMakesThisKind)
{
    if (!ctrlNMakesThisKind)
        return newItemLabel(kind);
    return byKind(kind, "New goal (Ctrl+N)", "New countdown (Ctrl+N)");
}

QString GoalKindWords::historyEmptyLine(GoalKind kind)
{
    return byKind(kind, "Complete a goal to see it here.",
                  "When a countdown\u2019s day has come and gone, click its tile to move it here.");
}

QString GoalKindWords::completionActTitle(GoalKind kind, bool isCompleted)
{
    if (kind == GoalKind::countdown)
        return ModelText::localized(isCompleted ? QStringLiteral("Uncomplete countdown")
                                                : QStringLiteral("Complete countdown"));
    return ModelText::localized(isCompleted ? QStringLiteral("Uncomplete goal") : QStringLiteral("Complete goal"));
}

QString GoalWords::rowAccessibilityValue(const Goal& goal, Date today, const Calendar& calendar)
{
    const QString spoken =
        MacDayCountTileRule::accessibilityValue(MacDayCountTileRule::face(goal, today, calendar), goal);
    return ModelText::format(goal.kind == GoalKind::countdown ? QStringLiteral("Countdown, %@")
                                                              : QStringLiteral("Goal, %@"),
                             {spoken});
}

QString GoalWords::weekdayDate(Date date, Date today, const Calendar& calendar)
{
    const bool sameYear =
        calendar.component(CalendarComponent::year, date) == calendar.component(CalendarComponent::year, today);
    return localizedDateString(date, sameYear ? QStringLiteral("EEEEMMMMd") : QStringLiteral("yEEEEMMMMd"));
}

QString GoalWords::dateLine(const Goal& goal, Date today, const Calendar& calendar)
{
    const Date date = goal.isCompleted ? goal.completedAt.value_or(goal.eventDate) : goal.eventDate;
    const QString text = weekdayDate(date, today, calendar);
    if (goal.isCompleted && goal.kind == GoalKind::goal)
        return ModelText::format(QStringLiteral("Completed %@"), {text});
    return text;
}

GoalFigure GoalWords::figure(const Goal& goal, Date today, const Calendar& calendar)
{
    if (goal.isCompleted)
        return GoalFigure::of(goal.kind == GoalKind::goal ? GoalFigure::Word::done : GoalFigure::Word::past);
    const int n = calendarDaysBetween(today, goal.eventDate, calendar);
    if (n < 0)
        return GoalFigure::of(GoalFigure::Word::past);
    if (n == 0)
        return GoalFigure::of(GoalFigure::Word::today);
    return GoalFigure::days(n, goal.kind == GoalKind::goal);
}

QString GoalWords::figureUnit(int count, bool isGoal)
{
    // One table with the list card's unit words.
    Goal item;
    item.kind = isGoal ? GoalKind::goal : GoalKind::countdown;
    return item.dayCountUnitLabels(count);
}

QString GoalWords::figureWord(GoalFigure::Word word)
{
    switch (word) {
    case GoalFigure::Word::today: return ModelText::localized(QStringLiteral("Today"));
    case GoalFigure::Word::past: return ModelText::localized(QStringLiteral("Past"));
    case GoalFigure::Word::done: return ModelText::localized(QStringLiteral("Done"));
    }
    return {};
}

const Goal* macFindGoal(const std::vector<Goal>& goals, const Uuid& id)
{
    for (const Goal& goal : goals)
        if (goal.id == id)
            return &goal;
    return nullptr;
}

namespace {
struct FigureLengths {
    double digitHeight = 0;
    double fontSize = 52;
    double topTrim = 0;
};

const FigureLengths& figureLengths()
{
    static const FigureLengths lengths = [] {
        FigureLengths out;
        const QFont reference = TevFontMemo::serif(52, TevFontMemo::Weight::bold);
        const QFontMetricsF metrics(reference);
        const double cap = metrics.capHeight();
        // The top of the zero above the baseline (Qt's y grows downward).
        out.digitHeight = metrics.inFont(QChar(u'0')) ? -metrics.tightBoundingRect(QStringLiteral("0")).top() : cap;
        out.fontSize = cap > 0 ? std::max(52 * out.digitHeight / cap, 40.0) : 52;
        const QFontMetricsF sized(TevFontMemo::serif(out.fontSize, TevFontMemo::Weight::bold));
        out.topTrim = std::max(sized.ascent() - out.digitHeight, 0.0);
        return out;
    }();
    return lengths;
}
} // namespace

double MacGoalFigureMetrics::digitHeight()
{
    return figureLengths().digitHeight;
}

double MacGoalFigureMetrics::fontSize()
{
    return figureLengths().fontSize;
}

double MacGoalFigureMetrics::topTrim()
{
    return figureLengths().topTrim;
}

} // namespace tev
