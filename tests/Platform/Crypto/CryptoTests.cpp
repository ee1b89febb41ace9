#include "Platform/Crypto/AesGcm.h"
#include "Platform/Crypto/CryptoError.h"
#include "Platform/Crypto/Digest.h"
#include "Platform/Crypto/SecureBytes.h"
#include "Platform/Crypto/SecureRandom.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace tev;

namespace {
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}
} // namespace

// Published AES-256-GCM known answers (test cases 13, 14 and 16 of the GCM paper; 16 carries AAD).
TEST(AesGcm, SealMatchesPublishedVectors)
{
    struct Case {
        const char* key;
        const char* nonce;
        const char* plaintext;
        const char* aad;
        const char* ciphertext;
        const char* tag;
    };
    const Case cases[] = {
        { "0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "", "", "",
          "530f8afbc74536b9a963b4f1c4cb738b" },
        { "0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000",
          "00000000000000000000000000000000", "", "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919" },
        { "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
          "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39",
          "feedfacedeadbeeffeedfacedeadbeefabaddad2",
          "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662",
          "76fc6ece0f4e1768cddf8853bb2d551b" },
    };
    for (const auto& c : cases) {
        auto sealed = AesGcm::sealWithNonce(hex(c.key), hex(c.nonce), hex(c.plaintext), hex(c.aad));
        ASSERT_TRUE(sealed.ok()) << sealed.error().message.toStdString();
        EXPECT_EQ(sealed->toHex(), QByteArray(c.nonce) + c.ciphertext + c.tag);
        auto opened = AesGcm::open(hex(c.key), *sealed, hex(c.aad));
        ASSERT_TRUE(opened.ok());
        EXPECT_EQ(*opened, hex(c.plaintext));
    }
}

TEST(AesGcm, SealUsesAFreshNonceAndOpensOnlyWithTheSameKeyAndAad)
{
    const SecureBytes key = SecureRandom::bytesOrDie(32, "random");
    const QByteArray plaintext("a document");
    auto first = AesGcm::seal(key, plaintext, "aad");
    auto second = AesGcm::seal(key, plaintext, "aad");
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(first->size(), plaintext.size() + AesGcm::overhead);
    EXPECT_NE(first->first(12), second->first(12));

    EXPECT_EQ(*AesGcm::open(key, *first, "aad"), plaintext);
    EXPECT_EQ(AesGcm::open(key, *first, "other").error().code, CryptoError::authenticationFailureCode);
    EXPECT_EQ(AesGcm::open(SecureRandom::bytesOrDie(32, "random"), *first, "aad").error().code,
              CryptoError::authenticationFailureCode);
    for (qsizetype i : { qsizetype(0), qsizetype(12), first->size() - 1 }) {
        QByteArray tampered = *first;
        tampered[i] = char(tampered[i] ^ 0x01);
        EXPECT_EQ(AesGcm::openSecret(key, tampered, "aad").error().code, CryptoError::authenticationFailureCode) << i;
    }
}

TEST(AesGcm, RejectsShortBoxesAndWrongKeySizes)
{
    const QByteArray key(32, 'k');
    EXPECT_EQ(AesGcm::open(key, QByteArray(27, 'x')).error().code, CryptoError::incorrectParameterSizeCode);
    EXPECT_EQ(AesGcm::openSecret(key, QByteArray()).error().code, CryptoError::incorrectParameterSizeCode);
    EXPECT_EQ(AesGcm::seal(QByteArray(16, 'k'), "x").error().code, CryptoError::incorrectKeySizeCode);
    EXPECT_EQ(AesGcm::open(QByteArray(31, 'k'), QByteArray(40, 'x')).error().code, CryptoError::incorrectKeySizeCode);
    // A box of exactly nonce and tag is the empty plaintext.
    auto empty = AesGcm::seal(key, QByteArray());
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty->size(), 28);
    EXPECT_TRUE(AesGcm::open(key, *empty)->isEmpty());
}

TEST(Digest, MatchesPublishedVectors)
{
    EXPECT_EQ(Sha256::hash("abc").toHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256::hash("").toHex(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // RFC 4231, test case 2.
    EXPECT_EQ(HmacSha256::mac("Jefe", "what do ya want for nothing?").toByteArray().toHex(),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Digest, HkdfMatchesRfc5869)
{
    struct Case {
        QByteArray ikm, salt, info;
        qsizetype length;
        const char* okm;
    };
    const Case cases[] = {
        { QByteArray(22, '\x0b'), hex("000102030405060708090a0b0c"), hex("f0f1f2f3f4f5f6f7f8f9"), 42,
          "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865" },
        // Empty salt and info: the RFC's zero-filled salt.
        { QByteArray(22, '\x0b'), {}, {}, 42,
          "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(HkdfSha256::derive(c.ikm, c.salt, c.info, c.length).toByteArray().toHex(), c.okm);
    // An explicit salt of 32 zero bytes is the same as none.
    EXPECT_EQ(HkdfSha256::derive(QByteArray(32, 'x'), {}, "i", 32), HkdfSha256::derive(QByteArray(32, 'x'), QByteArray(32, '\0'), "i", 32));
}

namespace {
std::vector<std::pair<std::uintptr_t, bool>> g_released;
void recordRelease(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    bool zero = true;
    for (std::size_t i = 0; i < size; ++i)
        zero = zero && bytes[i] == 0;
    g_released.emplace_back(reinterpret_cast<std::uintptr_t>(data), zero);
}
} // namespace

TEST(SecureBytes, StorageIsZeroBeforeItIsReleased)
{
    g_released.clear();
    setSecureReleaseObserverForTesting(recordRelease);
    std::uintptr_t address = 0;
    {
        SecureBytes secret(QByteArrayView("correct horse battery staple"));
        address = reinterpret_cast<std::uintptr_t>(secret.data());
        SecureBytes copy = secret;
        EXPECT_NE(reinterpret_cast<std::uintptr_t>(copy.data()), address);
        EXPECT_EQ(copy, secret);
        copy.data()[0] = 'C';
        EXPECT_EQ(secret[0], 'c');
    }
    setSecureReleaseObserverForTesting(nullptr);
    ASSERT_EQ(g_released.size(), 2u);
    for (const auto& [where, zero] : g_released)
        EXPECT_TRUE(zero);
    EXPECT_TRUE(std::any_of(g_released.begin(), g_released.end(), [&](const auto& r) { return r.first == address; }));
}
