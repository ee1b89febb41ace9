#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Locale.h"

#include <QString>

namespace tev {

// A copy in which a WORD JOINER follows every hyphen (U+002D or U+2010) standing between two
// letters or digits, so lines never break after such a hyphen.
QString keepingHyphenatedWordsTogether(const QString& text);

// Joins the last two words of a text of more than three words with a no-break space.
QString keepingLastWordsTogether(const QString& text);

// The date in the locale's format for a template, from a formatter made once per template,
// locale and current time zone. Any thread.
QString macFormattedDate(Date date, const QString& formatTemplate, const Locale& locale);

} // namespace tev
