#pragma once

#include <functional>

class QWidget;

namespace tev {

// Fades a widget of the Day list from opacity `from` to `to` with the kit's fade, then drops
// the effect (so it paints directly again) and calls `done`. The fade belongs to the widget.
void macPlanListFade(QWidget* widget, double from, double to, std::function<void()> done = {});

} // namespace tev
