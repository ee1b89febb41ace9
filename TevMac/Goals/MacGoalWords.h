#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Models/Goal.h"

#include <QString>

namespace tev {

// The words of the goals area that differ only by kind.
namespace GoalKindWords {
QString editItemLabel(GoalKind kind);        // "Edit goal"
QString titlePlaceholder(GoalKind kind);     // "What do you want to do?"
QString datePrompt(GoalKind kind);           // "When will you do it?"
QString completionDatePrompt(GoalKind kind); // "When did you do it?"
QString newItemLabel(GoalKind kind);         // "New goal"
// "New goal (Ctrl+N)" while Ctrl+N makes this kind, else the bare label.
QString newItemTooltip(GoalKind kind, bool ctrlNMakesThisKind);
QString historyEmptyLine(GoalKind kind);
// "Complete goal" / "Uncomplete goal", "Complete countdown" / "Uncomplete countdown".
QString completionActTitle(GoalKind kind, bool isCompleted);
} // namespace GoalKindWords

// The big figure of a goal's card or page: a count of days (with whether it is a goal, which
// picks the unit) or one of three words.
struct GoalFigure {
    enum class Word { today, past, done };
    std::optional<int> count; // 1 or more
    bool isGoal = true;
    Word word = Word::today;  // when there is no count

    static GoalFigure days(int n, bool isGoal) { return {n, isGoal, Word::today}; }
    static GoalFigure of(Word word) { return {std::nullopt, true, word}; }
    bool operator==(const GoalFigure&) const = default;
};

namespace GoalWords {
// "Goal, 12 days left": the kind and the spoken words of the item's tile.
QString rowAccessibilityValue(const Goal& goal, Date today, const Calendar& calendar);
// The line under the big figure: the day (with the year when not this year), after
// "Completed" for a completed goal.
QString dateLine(const Goal& goal, Date today, const Calendar& calendar);
GoalFigure figure(const Goal& goal, Date today, const Calendar& calendar);
// The unit beside a big count: "day to go" / "days to go" for a goal, "day" / "days" for a
// countdown.
QString figureUnit(int count, bool isGoal);
// "Today", "Past", "Done".
QString figureWord(GoalFigure::Word word);
// The day of `date` written with weekday, month and day, the year added when it is not
// `today`'s.
QString weekdayDate(Date date, Date today, const Calendar& calendar);
} // namespace GoalWords

// The first goal of `goals` with the id; null when none has it.
const Goal* macFindGoal(const std::vector<Goal>& goals, const Uuid& id);

// Lengths of the big serif figure, measured once per process at the 52-point reference.
struct MacGoalFigureMetrics {
    static double digitHeight();
    static double fontSize();
    static double topTrim();
};

} // namespace tev
