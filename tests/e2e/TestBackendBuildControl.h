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
//   rows                    what the Day list shows: "chip <title>" for each all-day event,
//                           then "row <title>|<time>|<done or open>|<x> <y>" for each row
//                           on screen, top to bottom (x y: its tile's centre on the screen),
//                           then "end rows"
//   where <text>            "at <x> <y>" (the screen centre of the visible button showing
//                           that text; nothing when none shows), then "end where"
//   offline / online        stops sync and the push channel / starts them and syncs
void openTestControl(TevMacApp& app, const QString& fifoPath);

} // namespace tev
