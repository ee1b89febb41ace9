#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace tev {

// Window sizes that fit the screen they open on: a window's first size and any size restored
// from before are kept within the screen's available area (panels and docks left out), frame
// included, and never grow past what was asked; the minimum gives way on a screen smaller
// than it.
namespace MacWindowFit {

// The frame a window manager typically adds around the content before the window has been
// shown (its title bar); the real one is known only once it is mapped.
inline constexpr QMargins assumedFrame{0, 32, 0, 0};

QSize fittedSize(QSize wanted, QSize minimum, QRect available, QMargins frame = assumedFrame);
QSize fittedMinimum(QSize minimum, QRect available, QMargins frame = assumedFrame);
// Where a window of `size` (content) showing at `at` goes so that its frame lies in
// `available`; unchanged when it already does.
QPoint fittedPosition(QPoint at, QSize size, QRect available, QMargins frame = assumedFrame);

} // namespace MacWindowFit

} // namespace tev
