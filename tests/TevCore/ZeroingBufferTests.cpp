#include "TevCore/ZeroingBuffers.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace tev;

TEST(ZeroingBuffers, PasswordBufferHoldsNfcUtf8OrAdoptedBytes)
{
    EXPECT_EQ(ZeroingPasswordBuffer(QStringLiteral("e\u0301t\u00e9")).bytes(), ZeroingPasswordBuffer(QStringLiteral("\u00e9t\u00e9")).bytes());
    EXPECT_EQ(ZeroingPasswordBuffer(QStringLiteral("\u00e9")).bytes().toByteArray(), QByteArray("\xc3\xa9"));
    const QByteArray invalid("\xff\xfe\x00x", 4);
    EXPECT_EQ(ZeroingPasswordBuffer::fromBytes(invalid).bytes().toByteArray(), invalid);
    EXPECT_TRUE(ZeroingPasswordBuffer(QString()).isEmpty());
}

TEST(ZeroingBuffers, KeyBufferHandsOutIndependentCopies)
{
    const QByteArray key(32, '\x11');
    ZeroingKeyBuffer buffer(key);
    QByteArray copy = buffer.data();
    EXPECT_EQ(copy, key);
    copy[0] = 'x';
    EXPECT_EQ(buffer.data(), key);
    EXPECT_EQ(buffer.withUnsafeBytes([](QByteArrayView v) { return v.size(); }), 32);
}

TEST(ZeroingBuffers, MEKBufferTakesExactly32Bytes)
{
    EXPECT_TRUE(ZeroingMEKBuffer::make(QByteArray(32, 'm')).ok());
    EXPECT_FALSE(ZeroingMEKBuffer::make(QByteArray(31, 'm')).ok());
    EXPECT_FALSE(ZeroingMEKBuffer::make(QByteArray(33, 'm')).ok());
}

namespace {
std::vector<bool> g_releasedZero;
void onRelease(const void* data, std::size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    g_releasedZero.push_back(std::all_of(p, p + size, [](unsigned char c) { return c == 0; }));
}
} // namespace

TEST(ZeroingBuffers, StorageIsWipedWhenTheLastReferenceGoes)
{
    g_releasedZero.clear();
    setSecureReleaseObserverForTesting(onRelease);
    {
        auto password = std::make_shared<ZeroingPasswordBuffer>(QStringLiteral("hunter2 hunter2"));
        auto held = password;
        password.reset();
        EXPECT_TRUE(g_releasedZero.empty());
        auto mek = ZeroingMEKBuffer::make(QByteArray(32, 'm'));
        ZeroingKeyBuffer key(QByteArray(32, 'k'));
    }
    setSecureReleaseObserverForTesting(nullptr);
    ASSERT_GE(g_releasedZero.size(), 3u);
    EXPECT_TRUE(std::all_of(g_releasedZero.begin(), g_releasedZero.end(), [](bool zero) { return zero; }));
}
