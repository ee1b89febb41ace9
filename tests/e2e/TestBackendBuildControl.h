#pragma once

#include <QString>

namespace tev {
class TevMacApp;

// The test-backend build's control channel: a named pipe the scenario writes one command a
// line into, answered on standard output (no notes screen exists to drive yet).
//   add-todo <title>        a to-do on today, saved as a local edit (sync hears of it)
//   todos                   "todo <title>" for each live to-do, then "end todos"
//   note <title>|<text>     makes the note titled <title>, or replaces its words
//   notes                   "note <title>|<words>" for each active note, then "end notes"
//   offline / online        stops sync and the push channel / starts them and syncs
//   calendars               the calendar settings' list read again: "account <title>", then
//                           "calendar <title> on|off" for each of its calendars; "end calendars"
//   calendar-visible <title> on|off   flips that calendar's switch as the settings page does
//   timeline-hold <yyyy-mm-dd>        holds the timeline store with its needle on that day
//   timeline-preview <yyyy-mm-dd>     waits up to 5 s for the day's events to be known, then
//                           "preview <day>[ unknown]", "chip <id>|<title>" per all-day event,
//                           "row <id>|<number>|<title>|done|open|<time>|<run>" per row, "end preview"
//   timeline-figures        "figures todos <n> events <n> month <n>" for the open day, "end figures"
//   popup-menu              the open pop-up menu: "item [checked] <title>|<x>,<y>" per item (its
//                           centre on screen), "separator", then "end menu"
void openTestControl(TevMacApp& app, const QString& fifoPath);

} // namespace tev
