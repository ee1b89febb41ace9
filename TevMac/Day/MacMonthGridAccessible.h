#pragma once

namespace tev {

// Installs (once) the accessibility of small month grids: a live grid is a group whose days
// are buttons (the day's date as the name, "Today, Has plans" as the value, selected on the
// chosen day, pressing picks it); a still grid has no elements.
void macInstallMonthGridAccessibility();

} // namespace tev
