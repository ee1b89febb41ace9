#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Locale.h"

#include <QString>

namespace tev {

// The span of a shown week, "September 14 – 20" or "Sep 28 – Oct 4", with the year once either
// end lies outside the year of `reference` (the open day); written the locale's way in the
// calendar's zone. A text with no letter in it is written again with full month names.
QString weekRangeText(Date start, Date end, Date reference, const Calendar& calendar, const Locale& locale);

// Whether some character (grapheme cluster) of the text starts with an alphabetic code point.
bool containsLetter(const QString& text);

} // namespace tev
