#pragma once

#include <QWidget>

namespace tev {

class MacGoalsPane;
class TevMacApp;

// The Goals page as the running program has it: the pane over the coordinator's goals, the
// navigation model's places and requests, its cards and editor shown over the page through the
// quit guard, the main window's undo manager, and completion bursts drawn by a layer over the
// page. `pane` is set to the pane inside the returned page.
QWidget* makeMacGoalsPage(TevMacApp& app, QWidget* parent, MacGoalsPane** pane = nullptr);

} // namespace tev
