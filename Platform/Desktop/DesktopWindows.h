#pragma once

#include <cstdint>

class QWindow;

namespace tev {

// Window manager requests for a shown top-level window on X11; without an X11 display they do
// nothing and answer false.
namespace DesktopWindows {

// Shows the window on every workspace (_NET_WM_DESKTOP 0xFFFFFFFF).
bool showOnAllWorkspaces(QWindow* window);
// Asks for the keyboard as the answer to a user action at `timestamp` (the display server's
// time of that action; 0: now), so focus-stealing prevention lets it through without raising
// any other window of the program.
bool activate(QWindow* window, std::uint32_t timestamp);

} // namespace DesktopWindows
} // namespace tev
