#pragma once

#include "TevMac/Commands/MacCommands.h"

namespace tev {

class MacUndoCommands;
class TevMacApp;

// The menu bar's services in the running program: the navigation model, the main window, the
// About, shortcuts and Quick Entry windows, the Quick Entry chord, where the keyboard is, the
// website and the app's defaults. Faces no area provides yet stay unset (no lock, no palette,
// no Settings sections, no updater).
MacCommands::Dependencies macCommandsDependencies(TevMacApp& app);
// The undo commands' lock: the navigation context's section and app locks.
void macWireUndoCommands(MacUndoCommands& undo, TevMacApp& app);
// Re-evaluates the commands when the navigation model, the chord or the keyboard's place changes.
void macConnectCommands(MacCommands& commands, TevMacApp& app);

} // namespace tev
