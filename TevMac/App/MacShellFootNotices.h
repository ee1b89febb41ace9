#pragma once

#include "TevMac/App/MacShell.h"

#include <functional>

namespace tev {

class AppMessageManager;

// The foot notices the shell puts on its page slot and on the notes detail, from the sources
// the app has: the backend's app message (innermost). Each page gets its own notice host, a
// child of its band, so it goes with the page.
MacShell::FootNotices macShellFootNotices(AppMessageManager& messages, std::function<bool()> isLocked = {});

} // namespace tev
