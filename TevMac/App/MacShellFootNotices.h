#pragma once

#include "TevMac/App/MacShell.h"

#include <functional>

namespace tev {

class AppMessageManager;
class CoreDataManager;
class EventKitManager;

// The foot notices the shell puts on its page slot and on the notes detail, from the sources
// the app has: the backend's app message (innermost), with a calendar manager the notice that
// a calendar could not be read, and with a store the notice that its saves are refused
// (outermost). Each page gets its own notice hosts, children of their bands, so they go with
// the page.
MacShell::FootNotices macShellFootNotices(AppMessageManager& messages, std::function<bool()> isLocked = {},
                                          CoreDataManager* store = nullptr, EventKitManager* calendar = nullptr);

} // namespace tev
