#pragma once

#include "Platform/Foundation/Locale.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <optional>

namespace tev {

enum class FoldingOption {
    caseInsensitive = 0x1,      // full Unicode case folding ("Straße" ~ "STRASSE")
    diacriticInsensitive = 0x2, // combining marks removed ("Café" ~ "cafe")
    widthInsensitive = 0x4,     // full-/half-width forms to their plain forms ("ＡＢＣ１" ~ "ABC1")
};
Q_DECLARE_FLAGS(FoldingOptions, FoldingOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(FoldingOptions)

inline constexpr FoldingOptions allFoldingOptions =
    FoldingOptions(FoldingOption::caseInsensitive) | FoldingOption::diacriticInsensitive
    | FoldingOption::widthInsensitive;

// THE folding for "compared without case and diacritics (and width)": two texts that a person
// would call the same word fold to the same text. The result is NFC. Without a locale the
// folding is locale-independent; with a Turkic locale (tr, az) dotted and dotless i fold the
// Turkic way.
QString foldedForComparison(const QString& text, FoldingOptions options = allFoldingOptions,
                            const std::optional<Locale>& locale = std::nullopt);

// A span of a text in UTF-16 units.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;
    qsizetype end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

// The first match of `needle` in `haystack` at or after `from`, both compared folded with
// `options`; the range is in `haystack`'s own units and covers whole characters (a base letter
// with its marks). Nothing for an empty needle or no match.
std::optional<TextRange> rangeOfFolded(const QString& needle, const QString& haystack, qsizetype from = 0,
                                       FoldingOptions options = allFoldingOptions,
                                       const std::optional<Locale>& locale = std::nullopt);
// Every non-overlapping match, left to right.
QList<TextRange> rangesOfFolded(const QString& needle, const QString& haystack,
                                FoldingOptions options = allFoldingOptions,
                                const std::optional<Locale>& locale = std::nullopt);

// Finder order: case and width only break ties, runs of digits compare by value ("file9" <
// "file10"), letters by the locale's collation. -1, 0 or 1. Default locale: Locale::current().
int localizedStandardCompare(const QString& a, const QString& b, const std::optional<Locale>& locale = std::nullopt);
// A key whose byte order (as `QByteArray` compares) is the order `localizedStandardCompare` gives:
// made once per text, it sorts many texts without collating each pair again.
QByteArray localizedStandardSortKey(const QString& text, const std::optional<Locale>& locale = std::nullopt);
// Whether `haystack` holds `needle` ignoring case, diacritics and width; an empty needle is
// never contained.
bool localizedStandardContains(const QString& haystack, const QString& needle,
                               const std::optional<Locale>& locale = std::nullopt);
// The locale's collation ignoring case (diacritics still count). -1, 0 or 1.
int localizedCaseInsensitiveCompare(const QString& a, const QString& b,
                                    const std::optional<Locale>& locale = std::nullopt);

// Upper / lower case by the locale's rules (Turkish i, Greek final sigma).
QString uppercased(const QString& text, const Locale& locale);
QString lowercased(const QString& text, const Locale& locale);

} // namespace tev
