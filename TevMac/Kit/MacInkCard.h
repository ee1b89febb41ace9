#pragma once

#include <QWidget>

namespace tev {

class MacInkGroup;

// Puts `content` on an ink plate: 8 points of room left and right and 18 above and below,
// inside the ink surface of radius 14 with its shadow; the content stands on ink. The plate
// reaches 10 points beyond the slot it is placed in on each side (its holder gives it a
// negative inset of 10). Returns the plate, which takes `content` over.
MacInkGroup* macInkCard(QWidget* content, QWidget* parent = nullptr);

// The bleed by which an ink card reaches past its slot on each side.
inline constexpr int macInkCardBleed = 10;

} // namespace tev
