#pragma once

#include <functional>

namespace tev {

// The system beep every refused command sounds. Tests set a beeper that records it; unset (or
// reset with an empty one) it is QApplication::beep().
void macSystemBeep();
void setMacSystemBeeper(std::function<void()> beeper);

} // namespace tev
