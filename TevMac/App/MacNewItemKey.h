#pragma once

#include "TevMac/App/MacPlace.h"

#include <functional>
#include <optional>

class QShortcut;
class QWidget;

namespace tev {

class MacNavModel;

// What Ctrl+N makes: the kind of item of the page that is showing, as the New menu would.
enum class MacNewItemKind { todo, habit, goal, countdown, note, journalEntry };

namespace MacNewItemKey {

// The kind a place makes; none on Settings. Goals make a countdown while countdowns are in front.
std::optional<MacNewItemKind> kindOf(MacPlace place, bool countdownsInFront);
// Raises the request of the current place's kind on the model; beeps (and raises nothing) while
// the window takes no commands or the place makes nothing.
void run(MacNavModel& model, const std::function<void()>& beep);
// Ctrl+N on the window, anywhere inside it.
QShortcut* install(QWidget* window, MacNavModel& model);

} // namespace MacNewItemKey
} // namespace tev
