#include "Platform/Spelling/SpellChecker.h"

#include <gtest/gtest.h>

using namespace tev;

TEST(SpellChecker, WordsAreSplitByUnicodeRulesAndDigitsOrSingleLettersAreNeverMarked)
{
    const FakeSpellChecker checker({QStringLiteral("teh"), QStringLiteral("wrold"), QStringLiteral("x")});
    const QString text = QStringLiteral("teh wrold, x b2teh don\u2019t Teh");
    EXPECT_EQ(checker.misspeltWords(text), (QList<MisspeltWord>{{0, 3}, {4, 5}}));
    EXPECT_TRUE(checker.misspeltWords(QString()).isEmpty());
}

TEST(SpellChecker, HunspellReadsTheSystemDictionary)
{
    const auto checker = HunspellSpellChecker::open(QStringLiteral("en_US"));
    ASSERT_NE(checker, nullptr) << "hunspell-en-us is installed by scripts/setup";
    EXPECT_TRUE(checker->isCorrect(u"the"));
    EXPECT_TRUE(checker->isCorrect(QStringLiteral("don\u2019t")));
    EXPECT_FALSE(checker->isCorrect(u"teh"));
    EXPECT_EQ(checker->misspeltWords(QStringLiteral("A quick bruwn fox.")), (QList<MisspeltWord>{{8, 5}}));

    EXPECT_EQ(HunspellSpellChecker::open(QStringLiteral("xx_NONE")), nullptr);
    EXPECT_EQ(HunspellSpellChecker::open(QStringLiteral("../en_US")), nullptr);
}
