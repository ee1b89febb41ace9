#pragma once

#include "Platform/Foundation/Calendar.h"
#include "TevMac/Calendar/MacMonthCellLines.h"
#include "TevMac/Day/MacScrollEdges.h"

#include <QDate>
#include <QStringList>
#include <optional>

namespace tev {

// The month grid's geometry and turns, free of widgets. Sizes in points.
namespace MacMonthLensRules {

inline constexpr double columnGap = 8;    // between cells, across and down
inline constexpr double headerHeight = 26; // weekday names (18) and the space under them (8)
inline constexpr double smallestPitch = 96;

// The width of a cell: (width − 48) / 7, never negative.
double cellWidth(double gridWidth);
// The row pitch for `weeks` rows in `height` (header and weeks): ⌊(H − 26) / weeks⌋, at least 96.
double rowPitch(double height, int weeks);
// What every cell shows: ⌊(R − 46) / 24⌋ lines, times from 120 pt, tiles from 100 pt.
MacMonthCellLayout cellLayout(double pitch, double cellWidth, bool showsTodos);
// The height of `weeks` rows at `pitch`: the rows and the gaps between them.
double weeksHeight(int weeks, double pitch);
// Whether a month of `weeks` rows is taller than the area under the header.
bool overflows(double height, int weeks, double pitch);

// The turn gate: a month that fits turns either way; a taller one only from the edge it faces.
bool canTurn(MacScrollEdges edges, int delta);
// The first moment of the month `step` months from `month`; none for 0 or a month the calendar
// cannot form.
std::optional<Date> neighbourMonth(Date month, int step, const Calendar& calendar);
// The seven short weekday names from `firstWeekday` (1 = Sunday) on.
QStringList weekdayLabels(int firstWeekday, const Calendar& calendar);

// A day as a civil date in `calendar`, and back to the start of that day.
QDate civilDate(Date day, const Calendar& calendar);
Date dayOf(QDate date, const Calendar& calendar);

} // namespace MacMonthLensRules

} // namespace tev
