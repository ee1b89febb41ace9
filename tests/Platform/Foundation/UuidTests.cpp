#include "Platform/Foundation/Uuid.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

#include <unordered_set>

using tev::Uuid;

TEST(Uuid, ParsesOnlyTheCanonicalForm)
{
    const QString canonical = QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    struct Case {
        const char* text;
        bool reads;
    };
    const Case cases[] = {
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", true},
        {"e621e1f8-c36c-495a-93fc-0c247a3e6e5f", true},
        {"e621E1f8-C36c-495A-93fC-0c247A3E6E5F", true},
        {"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}", false},
        {"E621E1F8C36C495A93FC0C247A3E6E5F", false},
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5", false},
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F0", false},
        {" E621E1F8-C36C-495A-93FC-0C247A3E6E5", false},
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5G", false},
        {"E621E1F8_C36C-495A-93FC-0C247A3E6E5F", false},
        {"E621E1F-8C36C-495A-93FC-0C247A3E6E5F", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Uuid> uuid = Uuid::fromString(QString::fromLatin1(c.text));
        ASSERT_EQ(uuid.has_value(), c.reads);
        if (uuid) {
            EXPECT_EQ(uuid->uuidString(), canonical);
            EXPECT_EQ(uuid->lowercaseString(), canonical.toLower());
        }
    }
}

TEST(Uuid, BytesQUuidAndNull)
{
    const Uuid uuid = *Uuid::fromString(u"00112233-4455-6677-8899-AABBCCDDEEFF");
    EXPECT_EQ(uuid.toByteArray(), QByteArray::fromHex("00112233445566778899aabbccddeeff"));
    EXPECT_EQ(Uuid::fromBytes(uuid.toByteArray()), uuid);
    EXPECT_EQ(Uuid::fromBytes(QByteArray(15, 'x')), std::nullopt);
    EXPECT_EQ(uuid.toQUuid(), QUuid(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}")));
    EXPECT_EQ(Uuid::fromQUuid(uuid.toQUuid()), uuid);
    EXPECT_TRUE(Uuid().isNull());
    EXPECT_EQ(Uuid().uuidString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_FALSE(uuid.isNull());
}

TEST(Uuid, CreateGivesDistinctVersion4Ids)
{
    QSet<Uuid> seen;
    std::unordered_set<Uuid> stdSeen;
    for (int i = 0; i < 200; ++i) {
        const Uuid uuid = Uuid::create();
        EXPECT_EQ(uuid.bytes()[6] >> 4, 4);
        EXPECT_EQ(uuid.bytes()[8] & 0xC0, 0x80);
        EXPECT_EQ(Uuid::fromString(uuid.uuidString()), uuid);
        seen.insert(uuid);
        stdSeen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 200);
    EXPECT_EQ(stdSeen.size(), 200u);
}

TEST(Uuid, OrderFollowsTheText)
{
    const Uuid a = *Uuid::fromString(u"0FFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF");
    const Uuid b = *Uuid::fromString(u"10000000-0000-0000-0000-000000000000");
    const Uuid c = *Uuid::fromString(u"A0000000-0000-0000-0000-000000000000");
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(a.uuidString(), b.uuidString());
    EXPECT_LT(b.uuidString(), c.uuidString());
}
