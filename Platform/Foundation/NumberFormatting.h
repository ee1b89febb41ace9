#pragma once

#include "Platform/Foundation/Locale.h"

#include <QString>
#include <optional>

namespace tev {

// Reads a plain number the locale's way (its digits and decimal separator, no grouping or
// currency); the whole text must be the number. Nothing otherwise.
std::optional<double> parseNumber(const QString& text, const Locale& locale);
// Writes an integer the locale's way, with grouping ("1,234" in en_US, "1.234" in de_DE).
QString formatInteger(long long value, const Locale& locale);

} // namespace tev
