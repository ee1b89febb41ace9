#pragma once

#include <QWidget>

namespace tev {

class TevMacApp;

// The Calendar's Timeline page as the running program has it: the pane over the root's stores,
// the shared timeline store and the calendar, its pop-ups shown over the page on the main
// window's undo manager, following the planner's to-dos and the navigation model's requests.
QWidget* makeMacTimelinePage(TevMacApp& app, QWidget* parent);

// Lets the timeline store read the to-dos and event states before the Timeline is first shown:
// whenever the planner's content has loaded.
void macWarmTimelineStore(TevMacApp& app);

} // namespace tev
