#pragma once

#include "TevMac/App/MacPlace.h"
#include "TevMac/Kit/MacChord.h"

#include <QKeySequence>
#include <optional>

namespace tev {

// The application's fixed key equivalents and the bridge from a key equivalent to the key
// sequence menus attach and print.
namespace MacKeyEquivalents {

const MacKeyEquivalent& settings();  // ⌘,
const MacKeyEquivalent& newItem();   // ⌘N
const MacKeyEquivalent& newFolder(); // ⇧⌘N
const MacKeyEquivalent& lock();      // ⌘L
const MacKeyEquivalent& search();    // ⌘K
const MacKeyEquivalent& palette();   // ⇧⌘O
const MacKeyEquivalent& complete();  // ⇧⌘C
const MacKeyEquivalent& highlight(); // ⇧⌘E
const MacKeyEquivalent& quit();      // ⌘Q, through the quit guard
// ⌘1 … ⌘5 by the item's rail position.
MacKeyEquivalent railItem(MacRailItem item);

// The character of function key F1…F20 (U+F704 onwards); none outside 1…20.
std::optional<QChar> functionKeyCharacter(int number);
// The inverse: 1…20 for a single character in U+F704…U+F717.
std::optional<int> functionKeyNumber(const QString& key);

// The key sequence of a key equivalent: Command is Ctrl, Control is Meta, Option is Alt.
QKeySequence keySequence(const MacKeyEquivalent& equivalent);
// The text menus show for it.
QString shortcutText(const MacKeyEquivalent& equivalent);

} // namespace MacKeyEquivalents

} // namespace tev
