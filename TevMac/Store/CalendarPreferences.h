#pragma once

namespace tev {

class UserDefaults;

// Whether the calendar panes show events the person declined ("showDeclinedEvents", off by
// default).
bool showsDeclinedEvents(const UserDefaults& defaults);
// Stores the choice only when it differs; then the calendar panes reload ("CalendarEventsChanged").
void setShowDeclinedEvents(bool show, UserDefaults& defaults);

} // namespace tev
