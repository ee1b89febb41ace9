#pragma once

#include <QWidget>

namespace tev {

class TevMacApp;

// The Calendar's Month page in its first form: the month's name, the Calendar tabs and the
// month paging over the month grid, its lines the timeline store's previews of the month's days
// (read-only: a click selects a day, a double click on its number opens it on the Day page).
QWidget* makeMacMonthPage(TevMacApp& app, QWidget* parent);

} // namespace tev
