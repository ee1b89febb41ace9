#pragma once

#include "TevMac/RichText/RichTextDocument.h"

namespace tev {

// List numbering shared by the editor's renderer, the exporters, printing and the
// Markdown parser: every numbered run is counted per indent level.

// One ordinal per block for the first `upTo` blocks (clamped): 1 for blocks that are not
// numbered items.
QList<int> listNumbers(const QList<Block>& blocks, int upTo);
// The ordinal of the block at `position` (1 outside the list or for other types).
int listOrdinal(int position, const QList<Block>& blocks);
// "a" for 1 ... "z", "aa" for 27; below 1 in decimal.
QString listLetters(qint64 ordinal);
// Lower-case roman numerals for 1 to 3999, decimal otherwise.
QString romanNumeral(qint64 ordinal);
// The marker of an ordinal at a level: decimal, letters or roman by level mod 3, then ".".
QString listNumberMarker(qint64 ordinal, qint64 level);

} // namespace tev
