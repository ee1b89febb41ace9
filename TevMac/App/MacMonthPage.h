#pragma once

#include <QWidget>

namespace tev {

class TevMacApp;

// The Calendar's Month page: the Calendar area's month pane over the app's coordinator,
// calendar, stores and navigation, its plan actions wired as every Calendar page's are.
QWidget* makeMacMonthPage(TevMacApp& app, QWidget* parent);

} // namespace tev
