#include "TevCore/PasswordGenerator.h"
#include "TevCore/PasswordStrength.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tev;
using PasswordStrength::Bucket;

TEST(PasswordStrength, BucketsFromEstimatedBits)
{
    const struct {
        QString password;
        int bits;
        Bucket bucket;
    } cases[] = {
        { "", 0, Bucket::weak },
        { "907326158410", 39, Bucket::weak },
        { "qmzvtrwpbxkd", 56, Bucket::fair },
        { "qmZvT7wpBx4d", 71, Bucket::good },
        { "qmZv!7wp Bx4", 78, Bucket::good },
        { "qmZv!7wp Bx4d", 85, Bucket::strong },
        { "qmzvtrwpbxkdhjgfs", 79, Bucket::good },
        { "qmzvtrwpbxkdhjgfsn", 84, Bucket::strong },
        // Long enough in bits, but shorter than twelve characters.
        { "qZ!7wp Bx4d", 72, Bucket::weak },
        // Twelve times the same letter: too few distinct characters.
        { "aaaaaaaaaaaa", 56, Bucket::weak },
        // Non-ASCII letters count as "other".
        { QStringLiteral("\u00e9t\u00e9k\u00f8bmnvcxz"), 70, Bucket::good },
    };
    for (const auto& c : cases) {
        const auto a = PasswordStrength::assess(c.password);
        EXPECT_EQ(a.estimatedBits, c.bits) << c.password.toStdString();
        EXPECT_EQ(a.bucket, c.bucket) << c.password.toStdString();
        EXPECT_FALSE(a.isBlocklisted) << c.password.toStdString();
    }
}

TEST(PasswordStrength, CommonPasswordsAreBlocklistedWhateverTheirCase)
{
    EXPECT_GT(PasswordStrength::commonPasswordCount(), 3900);
    ASSERT_TRUE(PasswordStrength::isCommonPassword("password1"));
    const auto shouted = PasswordStrength::assess("PassWord1");
    EXPECT_TRUE(shouted.isBlocklisted);
    EXPECT_EQ(shouted.bucket, Bucket::weak);
    EXPECT_FALSE(shouted.meetsMinimum());
    EXPECT_FALSE(PasswordStrength::assess("password1 ").isBlocklisted);

    EXPECT_FALSE(PasswordStrength::assess("qmzvtrw").meetsMinimum());
    EXPECT_TRUE(PasswordStrength::assess("qmzvtrwp").meetsMinimum());
}

TEST(PasswordStrength, LengthCountsUserPerceivedCharacters)
{
    // A family emoji is one character made of several scalars.
    const auto a = PasswordStrength::assess(QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467abc"));
    EXPECT_EQ(a.length, 4);
}

TEST(PasswordStrength, BucketTextAndOrder)
{
    QStringList texts;
    for (Bucket b : PasswordStrength::allBuckets)
        texts.append(PasswordStrength::text(b));
    EXPECT_EQ(texts, QStringList({ "weak", "fair", "good", "strong" }));
    EXPECT_LT(Bucket::weak, Bucket::fair);
    EXPECT_LT(Bucket::good, Bucket::strong);
}

TEST(PasswordStrength, GeneratedShape)
{
    const struct {
        QString password;
        bool generated;
    } cases[] = {
        { "abcdef-ghijkm-npqrs2", true },
        { "ABCDEF-ghijkm-npqrst", true },
        { QStringLiteral("\u00e9bcdef-ghijkm-npqrs\u0663"), true },
        { "abcdef-ghijkm-npqrst", false },
        { "abcdef-ghijkm-npqr2", false },
        { "abcdef-ghi!km-npqrs2", false },
        { "abcdef-ghijkm-npqrs2-", false },
        { "abcdefghijkmnpqrs2", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PasswordStrength::looksSystemGenerated(c.password), c.generated) << c.password.toStdString();
}

TEST(PasswordGenerator, GeneratesThreeGroupsOfSixAlphabetSymbols)
{
    for (int i = 0; i < 200; ++i) {
        const QString password = PasswordGenerator::generate();
        ASSERT_EQ(password.size(), 20);
        EXPECT_EQ(password.at(6), '-');
        EXPECT_EQ(password.at(13), '-');
        for (int j : { 0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19 })
            EXPECT_TRUE(PasswordGenerator::alphabet.contains(password.at(j))) << password.toStdString();
    }
}
