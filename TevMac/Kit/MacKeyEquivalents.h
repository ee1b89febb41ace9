#pragma once

#include "TevMac/Models/MacPlace.h"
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
// ⌥⌘1 … ⌥⌘9: the page's tab (or Settings section) at a position counted from 1.
MacKeyEquivalent tab(int position);

// The other fixed keys of the menu bar.
const MacKeyEquivalent& previous();        // ⌘←
const MacKeyEquivalent& next();            // ⌘→
const MacKeyEquivalent& today();           // ⌘T
const MacKeyEquivalent& moveUp();          // ⌥⌘↑
const MacKeyEquivalent& moveDown();        // ⌥⌘↓
const MacKeyEquivalent& duplicate();       // ⌘D
const MacKeyEquivalent& deleteItem();      // ⌘⌫
const MacKeyEquivalent& noteDetails();     // ⌥⌘I
const MacKeyEquivalent& print();           // ⌘P
const MacKeyEquivalent& zoomIn();          // ⌘=
const MacKeyEquivalent& zoomOut();         // ⌘-
const MacKeyEquivalent& actualSize();      // ⌘0
const MacKeyEquivalent& sidebar();         // ⌃⌘S
const MacKeyEquivalent& noteList();        // ⌃⌘L
const MacKeyEquivalent& find();            // ⌘F
const MacKeyEquivalent& findAndReplace();  // ⌥⌘F
const MacKeyEquivalent& findNext();        // ⌘G
const MacKeyEquivalent& findPrevious();    // ⇧⌘G
const MacKeyEquivalent& useSelection();    // ⌘E
const MacKeyEquivalent& searchNotes();     // ⇧⌘F
const MacKeyEquivalent& undo();            // ⌘Z
const MacKeyEquivalent& redo();            // ⇧⌘Z
const MacKeyEquivalent& help();            // ⌘?
const MacKeyEquivalent& shortcuts();       // ⌘/
const MacKeyEquivalent& checkDocument();   // ⌘;
// Format menu.
const MacKeyEquivalent& styleTitle();      // ⇧⌘T
const MacKeyEquivalent& styleHeading();    // ⇧⌘H
const MacKeyEquivalent& styleBody();       // ⇧⌘B
const MacKeyEquivalent& bold();            // ⌘B
const MacKeyEquivalent& italic();          // ⌘I
const MacKeyEquivalent& underline();       // ⌘U
const MacKeyEquivalent& strikethrough();   // ⇧⌘X
const MacKeyEquivalent& bulletedList();    // ⇧⌘7
const MacKeyEquivalent& numberedList();    // ⇧⌘9
const MacKeyEquivalent& blockQuote();      // ⌘'
const MacKeyEquivalent& checklist();       // ⇧⌘L
const MacKeyEquivalent& markChecked();     // ⇧⌘U
const MacKeyEquivalent& codeBlock();       // ⇧⌘M
const MacKeyEquivalent& link();            // ⌘K, in a note's text
const MacKeyEquivalent& increaseIndent();  // ⌘]
const MacKeyEquivalent& decreaseIndent();  // ⌘[
const MacKeyEquivalent& moveBlockUp();     // ⌃⌘↑
const MacKeyEquivalent& moveBlockDown();   // ⌃⌘↓
// Keys the focused widget answers; the menus only show them.
const MacKeyEquivalent& cut();             // ⌘X
const MacKeyEquivalent& copy();            // ⌘C
const MacKeyEquivalent& paste();           // ⌘V
const MacKeyEquivalent& pasteAndMatchStyle(); // ⇧⌘V
const MacKeyEquivalent& selectAll();       // ⌘A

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
