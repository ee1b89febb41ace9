#include "Platform/Foundation/TextFolding.h"

#include "Platform/Foundation/IcuSupport.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace tev {

using icusupport::fromUnicode;
using icusupport::toUnicode;

namespace {

bool isTurkic(const std::optional<Locale>& locale)
{
    if (!locale)
        return false;
    const QString language = locale->languageCode();
    return language == QLatin1String("tr") || language == QLatin1String("az");
}

// Marks that count as diacritics: the combining accents of Latin, Greek and Cyrillic, the kana
// voicing marks and the Hebrew and Arabic vowel points. Marks that carry the letters of other
// scripts (Indic vowel signs, viramas) stay, or words there would fall together.
bool isDiacritic(UChar32 c)
{
    if (u_charType(c) != U_NON_SPACING_MARK)
        return false;
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF)
        || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || c == 0x3099 || c == 0x309A
        || (c >= 0x0591 && c <= 0x05C7) || (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F)
        || c == 0x0670;
}

bool isMark(UChar32 c)
{
    const int8_t type = u_charType(c);
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

struct Normalizers {
    const icu::Normalizer2* nfd = nullptr;
    const icu::Normalizer2* nfkd = nullptr;
    const icu::Normalizer2* nfc = nullptr;
};

const Normalizers& normalizers()
{
    static const Normalizers instance = [] {
        Normalizers n;
        UErrorCode status = U_ZERO_ERROR;
        n.nfd = icu::Normalizer2::getNFDInstance(status);
        n.nfkd = icu::Normalizer2::getNFKDInstance(status);
        n.nfc = icu::Normalizer2::getNFCInstance(status);
        return n;
    }();
    return instance;
}

// Folds one segment: a base character with the marks that follow it.
icu::UnicodeString foldSegment(const icu::UnicodeString& segment, FoldingOptions options, bool turkic)
{
    const Normalizers& n = normalizers();
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    if (options.testFlag(FoldingOption::widthInsensitive)) {
        for (int32_t i = 0; i < segment.length();) {
            const UChar32 c = segment.char32At(i);
            const int type = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
            icu::UnicodeString mapped;
            if ((type == U_DT_WIDE || type == U_DT_NARROW) && n.nfkd->getDecomposition(c, mapped))
                text.append(mapped);
            else
                text.append(c);
            i += U16_LENGTH(c);
        }
    } else {
        text = segment;
    }
    text = n.nfd->normalize(text, status);
    if (options.testFlag(FoldingOption::caseInsensitive)) {
        text.foldCase(turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
        text = n.nfd->normalize(text, status);
    }
    if (options.testFlag(FoldingOption::diacriticInsensitive)) {
        icu::UnicodeString stripped;
        for (int32_t i = 0; i < text.length();) {
            const UChar32 c = text.char32At(i);
            if (!isDiacritic(c))
                stripped.append(c);
            i += U16_LENGTH(c);
        }
        text = stripped;
    }
    text = n.nfc->normalize(text, status);
    return U_SUCCESS(status) ? text : segment;
}

// A folded text with, for every position where a segment's folding starts or ends, the
// matching position in the original text.
struct FoldedText {
    QString text;
    std::vector<qsizetype> originalStart; // folded index -> original index, or -1
    std::vector<qsizetype> originalEnd;
};

FoldedText foldWithMap(const QString& input, FoldingOptions options, bool turkic)
{
    FoldedText result;
    const icu::UnicodeString source = toUnicode(input);
    const int32_t length = source.length();
    QString folded;
    folded.reserve(input.size());
    std::vector<std::pair<qsizetype, qsizetype>> starts; // (folded index, original index)
    std::vector<std::pair<qsizetype, qsizetype>> ends;
    starts.reserve(input.size());
    ends.reserve(input.size());
    const bool lowerAscii = options.testFlag(FoldingOption::caseInsensitive);
    int32_t i = 0;
    while (i < length) {
        const int32_t begin = i;
        const UChar first = source.charAt(i);
        // Plain ASCII not followed by a mark (every mark lies above U+02FF) folds on its own.
        if (first < 0x80 && (i + 1 >= length || source.charAt(i + 1) < 0x300)
            && !(turkic && (first == u'I' || first == u'i'))) {
            starts.emplace_back(folded.size(), begin);
            folded.append(QChar(lowerAscii && first >= u'A' && first <= u'Z' ? first + 32 : first));
            ends.emplace_back(folded.size(), begin + 1);
            ++i;
            continue;
        }
        i += U16_LENGTH(source.char32At(i));
        while (i < length && isMark(source.char32At(i)))
            i += U16_LENGTH(source.char32At(i));
        const icu::UnicodeString foldedPart = foldSegment(source.tempSubStringBetween(begin, i), options, turkic);
        if (foldedPart.isEmpty())
            continue;
        starts.emplace_back(folded.size(), begin);
        folded.append(fromUnicode(foldedPart));
        ends.emplace_back(folded.size(), i);
    }
    result.text = folded;
    result.originalStart.assign(result.text.size() + 1, -1);
    result.originalEnd.assign(result.text.size() + 1, -1);
    for (const auto& [f, o] : starts)
        result.originalStart[f] = o;
    for (const auto& [f, o] : ends)
        result.originalEnd[f] = o;
    return result;
}

// The matches of an already folded needle in a folded text, from original index `from` on.
QList<TextRange> findFolded(const QString& foldedNeedle, const FoldedText& folded, qsizetype from, bool firstOnly)
{
    QList<TextRange> ranges;
    if (foldedNeedle.isEmpty())
        return ranges;
    qsizetype position = 0;
    while (true) {
        position = folded.text.indexOf(foldedNeedle, position);
        if (position < 0)
            return ranges;
        const qsizetype start = folded.originalStart[position];
        const qsizetype end = folded.originalEnd[position + foldedNeedle.size()];
        // A match covers whole characters: "s" does not match half of the folding of "ß".
        if (start >= 0 && end >= 0 && start >= from) {
            ranges.append(TextRange{start, end - start});
            if (firstOnly)
                return ranges;
            from = end;
            position += foldedNeedle.size();
        } else {
            ++position;
        }
    }
}

// Collators per locale and strength; ICU collators are used under this lock only.
std::mutex collatorMutex;

// The collator for a locale, numeric ordering and strength, made once; null when ICU has none.
// Callers hold `collatorMutex`.
icu::Collator* collatorFor(const std::optional<Locale>& locale, bool numeric, UColAttributeValue strength)
{
    static std::map<std::string, std::unique_ptr<icu::Collator>> collators;
    const Locale chosen = locale.value_or(Locale::current());
    const std::string key = chosen.icuName() + (numeric ? "|n|" : "|-|") + std::to_string(strength);
    auto& collator = collators[key];
    if (!collator) {
        UErrorCode status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale(chosen.icuName().c_str()), status));
        if (U_FAILURE(status) || !collator) {
            collator.reset();
            return nullptr;
        }
        collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
        collator->setAttribute(UCOL_NUMERIC_COLLATION, numeric ? UCOL_ON : UCOL_OFF, status);
        collator->setAttribute(UCOL_STRENGTH, strength, status);
    }
    return collator.get();
}

const UChar* units(const QString& text)
{
    return reinterpret_cast<const UChar*>(text.utf16());
}

int compareWith(const QString& a, const QString& b, const std::optional<Locale>& locale, bool numeric,
                UColAttributeValue strength)
{
    std::lock_guard lock(collatorMutex);
    icu::Collator* collator = collatorFor(locale, numeric, strength);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result
        = collator ? collator->compare(units(a), int32_t(a.size()), units(b), int32_t(b.size()), status) : UCOL_EQUAL;
    if (!collator || U_FAILURE(status))
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

} // namespace

QString foldedForComparison(const QString& text, FoldingOptions options, const std::optional<Locale>& locale)
{
    return foldWithMap(text, options, isTurkic(locale)).text;
}

std::optional<TextRange> rangeOfFolded(const QString& needle, const QString& haystack, qsizetype from,
                                       FoldingOptions options, const std::optional<Locale>& locale)
{
    if (from < 0 || from > haystack.size())
        return std::nullopt;
    const bool turkic = isTurkic(locale);
    const QString foldedNeedle = foldWithMap(needle, options, turkic).text;
    if (foldedNeedle.isEmpty())
        return std::nullopt;
    const QList<TextRange> found = findFolded(foldedNeedle, foldWithMap(haystack, options, turkic), from, true);
    if (found.isEmpty())
        return std::nullopt;
    return found.front();
}

QList<TextRange> rangesOfFolded(const QString& needle, const QString& haystack, FoldingOptions options,
                                const std::optional<Locale>& locale)
{
    const bool turkic = isTurkic(locale);
    const QString foldedNeedle = foldWithMap(needle, options, turkic).text;
    if (foldedNeedle.isEmpty())
        return {};
    return findFolded(foldedNeedle, foldWithMap(haystack, options, turkic), 0, false);
}

int localizedStandardCompare(const QString& a, const QString& b, const std::optional<Locale>& locale)
{
    // Tertiary strength: letters and accents decide first, case and width only break ties.
    return compareWith(a, b, locale, true, UCOL_TERTIARY);
}

QByteArray localizedStandardSortKey(const QString& text, const std::optional<Locale>& locale)
{
    std::lock_guard lock(collatorMutex);
    if (icu::Collator* collator = collatorFor(locale, true, UCOL_TERTIARY)) {
        QByteArray key(64, Qt::Uninitialized);
        int32_t length = collator->getSortKey(units(text), int32_t(text.size()), reinterpret_cast<uint8_t*>(key.data()),
                                              int32_t(key.size()));
        if (length > key.size()) {
            key.resize(length);
            length = collator->getSortKey(units(text), int32_t(text.size()), reinterpret_cast<uint8_t*>(key.data()),
                                          int32_t(key.size()));
        }
        if (length > 0) {
            key.resize(length);
            return key;
        }
    }
    // Without a collator: the text's UTF-16 units, high byte first, order as the text itself.
    QByteArray key;
    key.reserve(text.size() * 2);
    for (const QChar unit : text) {
        key.append(char(unit.unicode() >> 8));
        key.append(char(unit.unicode() & 0xff));
    }
    return key;
}

bool localizedStandardContains(const QString& haystack, const QString& needle, const std::optional<Locale>& locale)
{
    return rangeOfFolded(needle, haystack, 0, allFoldingOptions, locale.value_or(Locale::current())).has_value();
}

int localizedCaseInsensitiveCompare(const QString& a, const QString& b, const std::optional<Locale>& locale)
{
    return compareWith(a, b, locale, false, UCOL_SECONDARY);
}

QString uppercased(const QString& text, const Locale& locale)
{
    icu::UnicodeString unicode = toUnicode(text);
    unicode.toUpper(icu::Locale(locale.icuName().c_str()));
    return fromUnicode(unicode);
}

QString lowercased(const QString& text, const Locale& locale)
{
    icu::UnicodeString unicode = toUnicode(text);
    unicode.toLower(icu::Locale(locale.icuName().c_str()));
    return fromUnicode(unicode);
}

} // namespace tev
