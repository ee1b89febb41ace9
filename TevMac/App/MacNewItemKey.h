#pragma once

#include "TevMac/Models/MacPlace.h"

#include <functional>
#include <optional>

class QShortcut;
class QWidget;

namespace tev {

class MacNavModel;

namespace MacNewItemKey {

// Raises the request of the current place's kind on the model; beeps (and raises nothing) while
// the window takes no commands or the place makes nothing.
void run(MacNavModel& model, const std::function<void()>& beep);
// Ctrl+N on the window, anywhere inside it.
QShortcut* install(QWidget* window, MacNavModel& model);

} // namespace MacNewItemKey
} // namespace tev
