#pragma once

namespace tev {

class UserDefaults;

// The calendar preferences that decide which events every calendar view shows. Callers pass
// the application's defaults. A setter given the value already in effect changes nothing:
// no write, no notice, no widget refresh. A value of another type reads as absent.

// Fold all-day events that appear in several calendars into one ("hideDuplicateAllDayEvents",
// on when absent). The one reader of every view that folds.
bool hidesDuplicateAllDayEvents(const UserDefaults& defaults);
// Stores the value and posts "CalendarEventsChanged" at once; the widgets are not refreshed.
void setHidesDuplicateAllDayEvents(bool hides, UserDefaults& defaults);

// Also show events the person declined ("showDeclinedEvents", off when absent).
bool showsDeclinedEvents(const UserDefaults& defaults);
// Stores the value, posts "CalendarEventsChanged" at once and asks the calendar door to
// refresh the widgets.
void setShowsDeclinedEvents(bool shows, UserDefaults& defaults);

namespace CalendarPreferenceKeys {
inline constexpr const char* hiddenCalendarIds = "hiddenCalendarIds";
inline constexpr const char* showDeclinedEvents = "showDeclinedEvents";
inline constexpr const char* hideDuplicateAllDayEvents = "hideDuplicateAllDayEvents";
} // namespace CalendarPreferenceKeys

} // namespace tev
