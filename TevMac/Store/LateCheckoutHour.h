#pragma once

namespace tev {

// The planner's day-boundary hour ("TevLateCheckoutHour" in the shared app-group defaults):
// a stored 0, 2 or 4 as it is; anything else, or nothing, gives 5.
int lateCheckoutHour();
// The process-wide copy of the hour, filled from lateCheckoutHour() on first use.
int cachedLateCheckoutHour();
// Stores 0, 2, 4 or 5 (other values are ignored), replaces the cached copy and posts
// "TevOpenDayBoundaryChanged".
void setLateCheckoutHour(int hour);

} // namespace tev
