#pragma once

#include "Platform/Foundation/Locale.h"

#include <QString>

namespace tev {

// The text with its first character (one grapheme cluster) upper-cased by the casing rules of
// `locale` (which may give more than one character: "ß" becomes "SS" in German); the rest is
// unchanged. An empty text comes back unchanged.
QString capitalizingFirstLetter(const QString& text, const Locale& locale);

} // namespace tev
