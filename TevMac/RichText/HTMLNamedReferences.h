#pragma once

#include <QStringView>
#include <optional>

namespace tev {

// One named character reference of HTML: one code point, or two (`second` then non-zero).
struct NamedReference {
    char32_t first = 0;
    char32_t second = 0;
};

// The length of the longest name in the table ("CounterClockwiseContourIntegral").
constexpr qsizetype longestNamedReference = 31;

// The reference for a name written between "&" and ";" (case-sensitive), or nothing.
std::optional<NamedReference> lookUpNamedReference(QStringView name);

} // namespace tev
