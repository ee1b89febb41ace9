#pragma once

#include "TevMac/Calendar/MacMonthEntry.h"

#include <QString>
#include <vector>

namespace tev {

// What every cell of one month can show at its size.
struct MacMonthCellLayout {
    int capacity = 0; // lines below the number: entry lines, the overflow line and folded lines
    bool showsTime = false;
    bool showsTile = false;
    bool showsTodos = false;
    bool operator==(const MacMonthCellLayout&) const = default;
};

// One folded line: a day's to-dos (while to-dos are not written out) or its repeating to-dos.
struct MacMonthSummary {
    enum class Kind { todos, routine };
    Kind kind = Kind::todos;
    int count = 1;
    bool allDone = false;
    bool operator==(const MacMonthSummary&) const = default;

    // None for no entries, else one summary of `kind` counting them.
    static std::vector<MacMonthSummary> folding(const std::vector<MacMonthEntry>& entries, Kind kind);
    // "4 to-dos", "2 repeating to-dos".
    static QString title(Kind kind, int count);
};

// Which lines a cell writes, and which fit.
namespace MacMonthCellLines {

struct Folded {
    std::vector<MacMonthEntry> lines;
    std::vector<MacMonthSummary> summaries;
};
// With to-dos shown: every entry but the repeating to-dos, in cell order, and one routine line
// for those. Without: the all-day lines as given, the timed ones by start, and one line for all
// to-dos.
Folded foldedLines(const std::vector<MacMonthEntry>& entries, bool showsTodos);

struct Fit {
    std::vector<MacMonthEntry> shown;
    int hidden = 0;
    std::vector<MacMonthSummary> summaries;
};
// Fits entry lines and summaries into `capacity` lines: a cell with entry lines keeps one place
// for them (a line or the overflow line); when some do not fit, the last place goes to the
// overflow line.
Fit fit(const std::vector<MacMonthEntry>& lines, const std::vector<MacMonthSummary>& summaries, int capacity);

} // namespace MacMonthCellLines

} // namespace tev
