#pragma once

namespace tev {

// Whether a scrolled content fits its container, or where on one axis its position stands.
enum class MacScrollEdges { fits, atStart, atEnd, between };

// `position` is the content offset plus the leading inset on that axis.
MacScrollEdges macScrollEdges(double contentSize, double containerSize, double position);

// The distance from a row title's top to the centre of its first line (14 pt medium serif,
// else the plain face), so a row's mark sits level with the title's first line.
double macRowFirstLineCenterOffset();

} // namespace tev
