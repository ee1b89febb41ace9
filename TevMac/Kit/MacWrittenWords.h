#pragma once

#include <QString>

class QWidget;

namespace tev {

class MacTextView;

// The one look of words a person wrote, shown back to them on a page (a quit habit's reason
// and tries, the notes to yourself, journal answers): serif 17 in ink, line spacing 7,
// wrapping at the width offered and taking all of it, from the leading edge.
void macWrittenWordsStyle(MacTextView* text);
MacTextView* macWrittenWords(const QString& words, QWidget* parent = nullptr);

} // namespace tev
