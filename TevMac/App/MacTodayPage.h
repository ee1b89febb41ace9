#pragma once

#include <QWidget>

namespace tev {

class MacTodayPane;
class TevMacApp;

// The Calendar's day page as the running program has it: the pane over the root's stores, the
// calendar and the navigation model's requests, its to-do pop-up shown over the page, the main
// window's undo manager, and completion bursts drawn by a layer over the page. `pane` is set
// to the pane inside the returned page.
QWidget* makeMacTodayPage(TevMacApp& app, QWidget* parent, MacTodayPane** pane = nullptr);

} // namespace tev
