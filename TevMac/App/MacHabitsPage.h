#pragma once

#include <QWidget>

namespace tev {

class MacHabitsPane;
class TevMacApp;

// The Habits page as the running program has it: the pane over the coordinator's habits, the
// navigation model's habit places and requests, its sheets shown over the page through the
// quit guard, the quit-habit writes and the widget refresh. `pane` is set to the pane.
QWidget* makeMacHabitsPage(TevMacApp& app, QWidget* parent, MacHabitsPane** pane = nullptr);

} // namespace tev
