#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Kit/MacRewindDays.h"
#include "TevMac/Kit/MacRewindScrollEngine.h"

#include <optional>
#include <set>
#include <utility>

namespace tev {

// The felt tick as the needle passes from one day to another.
enum class MacRewindDetent { none, day, month };

// The rules of a wheel of days over its day list, free of widgets: where a date stands in the
// list, where a jump leads, where a position comes to rest, what the needle passing a day feels
// like and which days are in view. Every index is clamped to the list; an empty list answers 0.
namespace MacRewindWheelRules {

// Points between two days on the wheel.
constexpr double rowPitch = 7;

// The date's whole-day distance from the first day, when it lies in the list.
std::optional<int> index(Date date, const MacRewindDays& days, const Calendar& calendar);
// The same, held to the first and last day (0 for an empty list).
int clampedIndex(Date date, const MacRewindDays& days, const Calendar& calendar);
// The nearest index beyond `start` in the direction of `step` whose date is marked.
std::optional<int> markedIndex(int start, int step, const std::set<Date>& marked, const MacRewindDays& days);
// A fractional position clamped to the list and rounded (halves away from zero).
int nearestIndex(double position, int count);

// The index a jump leads to from `from`.
int target(const MacRewindJump& jump, int from, const MacRewindDays& days, const std::set<Date>& marked,
           const Calendar& calendar);
// The day a position comes to rest on in a lane (a month start in the months lane; a tie goes
// to the earlier one).
int settleTarget(double position, MacRewindScrollEngine::Lane lane, const MacRewindDays& days,
                 const Calendar& calendar);
// What the needle passing from index a to index b feels like.
MacRewindDetent detent(int from, int to, const MacRewindDays& days, const Calendar& calendar);
// The days whose rows lie within a wheel of `height` with the needle at `needleFraction`.
std::optional<std::pair<int, int>> visibleRange(double position, int count, double height, double needleFraction);

} // namespace MacRewindWheelRules

} // namespace tev
