#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "Platform/Foundation/TextFolding.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tev;

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(TextFolding, FoldsCaseDiacriticsAndWidth)
{
    struct Case {
        const char* text;
        const char* folded;
    };
    const Case cases[] = {
        {"Café", "cafe"},
        {"Cafe\xCC\x81", "cafe"}, // decomposed accent
        {"ÉCOLE", "ecole"},
        {"Mañana", "manana"},
        {"Straße", "strasse"},
        {"ＡＢＣ１２３", "abc123"},       // full-width letters and digits
        {"\xEF\xBD\xB6\xEF\xBE\x9E", "カ"}, // half-width ｶﾞ: width, then the voicing mark goes
        {"がっこう", "かっこう"},
        {"Ἀθῆναι", "αθηναι"},
        {"İstanbul", "istanbul"},
        {"Ωmega", "ωmega"},
        {"  Mixed Case 42 ", "  mixed case 42 "},
        {"हिंदी", "हिंदी"}, // Indic vowel signs are letters, not accents
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(foldedForComparison(u(c.text)).toStdString(), std::string(c.folded)) << c.text;
}

TEST(TextFolding, OptionsAndTurkicLocale)
{
    EXPECT_EQ(foldedForComparison(u("Café"), FoldingOption::caseInsensitive), u("café"));
    EXPECT_EQ(foldedForComparison(u("Café"), FoldingOption::diacriticInsensitive), u("Cafe"));
    EXPECT_EQ(foldedForComparison(u("Ａb"), FoldingOption::widthInsensitive), u("Ab"));
    // Turkish folds dotless and dotted i its own way.
    EXPECT_EQ(foldedForComparison(u("ISPARTA"), allFoldingOptions, Locale("tr_TR")), u("ısparta"));
    EXPECT_EQ(foldedForComparison(u("ISPARTA")), u("isparta"));
    EXPECT_EQ(uppercased(u("istanbul"), Locale("tr_TR")), u("İSTANBUL"));
    EXPECT_EQ(uppercased(u("straße"), Locale("de_DE")), u("STRASSE"));
    EXPECT_EQ(lowercased(u("ΟΔΟΣ"), Locale("el_GR")), u("οδος"));
}

TEST(TextFolding, MatchRangesPointIntoTheOriginalText)
{
    struct Case {
        const char* needle;
        const char* haystack;
        QList<TextRange> expected;
    };
    const Case cases[] = {
        {"cafe", "Café, CAFE and cafe", {{0, 4}, {6, 4}, {15, 4}}},
        {"cafe", "CAFE\xCC\x81 au lait", {{0, 5}}}, // the combining accent belongs to the match
        {"é", "resume résumé", {{1, 1}, {5, 1}, {8, 1}, {12, 1}}},
        {"aa", "aaaa", {{0, 2}, {2, 2}}}, // never overlapping
        {"ss", "Straße", {{4, 1}}},          // ß folds to ss as a whole
        {"s", "Straße", {{0, 1}}},           // half of ß is no match
        {"abc", "ＡＢＣ", {{0, 3}}},
        {"lait cafe", "CAFÉ au lait", {}},
        {"", "anything", {}},
        {"x", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rangesOfFolded(u(c.needle), u(c.haystack)), c.expected) << c.needle << " in " << c.haystack;

    EXPECT_EQ(rangeOfFolded(u("cafe"), u("Café, CAFE"), 1), (TextRange{6, 4}));
    EXPECT_FALSE(rangeOfFolded(u("cafe"), u("Café"), 99).has_value());
}

TEST(TextFolding, LocalizedStandardContains)
{
    struct Case {
        const char* haystack;
        const char* needle;
        bool contains;
    };
    const Case cases[] = {
        {"CAFÉ au lait", "cafe", true},   {"CAFÉ au lait", "lait cafe", false}, {"Crème brûlée", "BRULEE", true},
        {"ｆｉｌｅ", "file", true},         {"anything", "", false},              {"", "a", false},
        {"Journal 2027", "l 20", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(localizedStandardContains(u(c.haystack), u(c.needle), Locale("en_US")), c.contains)
            << c.needle << " in " << c.haystack;
}

TEST(TextFolding, LocalizedStandardCompareOrdersLikeAFileBrowser)
{
    const Locale english("en_US");
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"file9", "file10", -1}, {"Note 3", "Note 10", -1}, {"Note 10", "Note 3", 1}, {"apple", "Banana", -1},
        {"Apple", "banana", -1}, {"abc", "abc", 0},         {"a", "A", -1},         {"Äpfel", "Apfel", 1},
        {"ａ", "a", 1},          {"", "a", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(localizedStandardCompare(u(c.a), u(c.b), english), c.expected) << c.a << " vs " << c.b;
        // Sort keys order the same way.
        const QByteArray a = localizedStandardSortKey(u(c.a), english);
        const QByteArray b = localizedStandardSortKey(u(c.b), english);
        EXPECT_EQ(a < b ? -1 : (b < a ? 1 : 0), c.expected) << "keys of " << c.a << " vs " << c.b;
    }

    QStringList titles{"Note 10", "note 2", "Note 1", "Zebra", "äpfel", "Apfel"};
    std::sort(titles.begin(), titles.end(),
              [&](const QString& x, const QString& y) { return localizedStandardCompare(x, y, english) < 0; });
    EXPECT_EQ(titles, (QStringList{"Apfel", "äpfel", "Note 1", "note 2", "Note 10", "Zebra"}));

    // Swedish sorts å after z; the current locale decides by default.
    TestClock clock;
    ScopedCurrentOverride swedish(clock, "Europe/Stockholm", "sv_SE");
    EXPECT_EQ(localizedStandardCompare(u("åsa"), u("zebra")), 1);
    EXPECT_EQ(localizedStandardCompare(u("åsa"), u("zebra"), english), -1);
    EXPECT_GT(localizedStandardSortKey(u("åsa")), localizedStandardSortKey(u("zebra")));
    EXPECT_LT(localizedStandardSortKey(u("åsa"), english), localizedStandardSortKey(u("zebra"), english));
}

TEST(TextFolding, LocalizedCaseInsensitiveCompare)
{
    const Locale english("en_US");
    EXPECT_EQ(localizedCaseInsensitiveCompare(u("ABC"), u("abc"), english), 0);
    EXPECT_EQ(localizedCaseInsensitiveCompare(u("résumé"), u("RESUME"), english), 1);
    EXPECT_EQ(localizedCaseInsensitiveCompare(u("file10"), u("file9"), english), -1); // not numeric
}
