#pragma once

#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TextFolding.h"

#include <QList>
#include <QString>

namespace tev {

// Where a typed search query occurs in a text: the query trimmed of whitespace and newlines,
// found ignoring case and diacritics in `locale`, left to right, never overlapping. Ranges are
// in the text's own UTF-16 units. A blank query or an empty text gives none.
QList<TextRange> queryMatchRanges(const QString& query, const QString& text, const Locale& locale = Locale::current());

} // namespace tev
