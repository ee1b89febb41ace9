#include "TevMac/Models/QueryMatchRanges.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace queryMatchRangesTests {

using namespace tev;

TEST(QueryMatchRanges, Cases)
{
    struct Case {
        const char* query;
        QString text;
        QList<TextRange> expected;
    };
    const Case cases[] = {
        {"", QStringLiteral("cafe"), {}},
        {" \n\t ", QStringLiteral("a b c"), {}},
        {"cafe", QString(), {}},
        {" cafe ", QStringLiteral("CAFÉ au lait, café"), {{0, 4}, {14, 4}}},
        {"lait cafe", QStringLiteral("CAFÉ au lait"), {}},
        {"aa", QStringLiteral("aaaa"), {{0, 2}, {2, 2}}},
        {"aa", QStringLiteral("aaa"), {{0, 2}}},
        {"longer than text", QStringLiteral("long"), {}},
        // A decomposed accent stays inside its match.
        {"cafe", QStringLiteral("Cafe\u0301 noir"), {{0, 5}}},
        {"ÜBER", QStringLiteral("über alles"), {{0, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(queryMatchRanges(QString::fromUtf8(c.query), c.text, Locale(QStringLiteral("en_US"))), c.expected);
    }
    // Width is not folded: a full-width query is its own text.
    EXPECT_TRUE(queryMatchRanges(QStringLiteral("ＡＢ"), QStringLiteral("AB"), Locale(QStringLiteral("de_DE"))).isEmpty());
}

} // namespace queryMatchRangesTests
