#pragma once

#include <QWidget>

namespace tev {

class TevMacApp;

// The Calendar's Week page as the running program has it: the pane over the root's stores and
// the calendar, its pop-ups shown over the page on the main window's undo manager, its days
// resolved again whenever the planner's to-dos change.
QWidget* makeMacWeekPage(TevMacApp& app, QWidget* parent);

} // namespace tev
