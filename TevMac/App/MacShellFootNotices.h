#pragma once

#include "TevMac/App/MacShell.h"

#include <functional>

namespace tev {

class AppMessageManager;
class CoreDataManager;

// The foot notices the shell puts on its page slot and on the notes detail, from the sources
// the app has: the backend's app message (innermost) and, with a store, the notice that its
// saves are refused (outermost). Each page gets its own notice hosts, children of their
// bands, so they go with the page.
MacShell::FootNotices macShellFootNotices(AppMessageManager& messages, std::function<bool()> isLocked = {},
                                          CoreDataManager* store = nullptr);

} // namespace tev
