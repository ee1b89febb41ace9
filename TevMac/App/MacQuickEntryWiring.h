#pragma once

#include "TevMac/Day/MacQuickEntryController.h"

namespace tev {

class TevMacApp;

// The Quick Entry controller's services in the running program: the app's stores and calendar,
// the lock and onboarding gates of the navigation context, the main window's sheet, and the X11
// requests that put the panel on every workspace and give it the keyboard for the hot key.
MacQuickEntryController::Dependencies macQuickEntryDependencies(TevMacApp& app);

} // namespace tev
