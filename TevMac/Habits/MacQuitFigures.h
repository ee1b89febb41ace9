#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Kit/MacQuitHabitCardFace.h"
#include "TevMac/Models/Habit.h"

#include <QString>
#include <optional>
#include <vector>

namespace tev {

// The figures of a quit habit: whole days kept since the current try began, the part of the
// coming day already passed, and the lines written under them. Plain functions of their inputs;
// the current time always comes from the caller.

// What the large figure of a habit's page draws: ring, count and the line under it.
struct MacQuitStanding {
    int days = 0;
    std::optional<double> progress; // none for an archived habit: only the faint track
    QString line;
    bool operator==(const MacQuitStanding&) const = default;
};

// One try in the page's list of tries.
struct MacQuitTryRow {
    Uuid id;
    QString caption;
    double share = 0;
    bool isNow = false;
    std::optional<QString> lesson;
    bool operator==(const MacQuitTryRow&) const = default;
};

namespace MacQuitFigures {

// The start of the current try; the habit's creation without a readable record or tries.
Date tryStart(const Habit& habit);
// The list card's count; none when the habit's record was written by a newer version.
std::optional<MacQuitCount> cardCount(const Habit& habit, Date now, const Calendar& calendar);
// The page's figure: days to `moment`, the coming day's part at `now` (none when archived).
MacQuitStanding standing(const Habit& habit, Date moment, Date now, const Calendar& calendar);
// "%@ to go" for a live habit, "Archived %@" for an archived one.
QString standingLine(const Habit& habit, Date now, const Calendar& calendar);
// "Archived %@" with the date in the long style, no time.
QString archivedLine(Date on);
// The line under the start-over card's title.
QString startOverDaysLine(int days);
// The tries of a habit, newest first; empty for a habit that never started over.
std::vector<MacQuitTryRow> tryRows(const Habit& habit, Date now, const Calendar& calendar);
// Accessible label of a try: caption, a line feed, the lesson; the lesson alone without caption.
QString tryAccessibleLabel(const QString& caption, const std::optional<QString>& lesson);

// Widths of the fills of the day bar (clamped) and the try bar (not clamped); at least 6.
double dayBarFill(double progress, double width);
double tryBarFill(double share, double width);

} // namespace MacQuitFigures
} // namespace tev
