#include "Platform/Crypto/AesGcm.h"
#include "Platform/Crypto/CryptoError.h"
#include "TevCore/PasskeyPRFWrap.h"

#include <gtest/gtest.h>

using namespace tev;
namespace P = PasskeyPRFWrap;

namespace {
const Uuid user = *Uuid::fromString(u"6A1F0C3E-2B4D-4E8A-9C2B-5D6E7F8A9B0C");
const QByteArray credential = QByteArray::fromHex("fbff00a1");
const QByteArray prf(32, '\x07');
const QByteArray mek(32, '\x09');
} // namespace

TEST(PasskeyPRFWrap, ConstantsAreFixedForEveryDevice)
{
    EXPECT_EQ(P::prfSalt().toHex(), "2c60a8b91c7cc8912123ce7a82e35fbddd95d061ff789e77e817db28e207a650");
    EXPECT_EQ(&P::prfSalt(), &P::prfSalt());
    // HKDF-SHA256, empty salt, the wrap label; cross-checked with an independent implementation.
    QByteArray counting(32, '\0');
    for (int i = 0; i < 32; ++i)
        counting[i] = char(i);
    EXPECT_EQ(P::wrapKey(counting).toByteArray().toHex(), "cdf44585b2b1362beb1c64f50ea7951fdd0a18fed2db135883e982e99e986d76");
    EXPECT_EQ(P::associatedData(user, credential), QByteArray("tev.passkey.prf.v1|6a1f0c3e-2b4d-4e8a-9c2b-5d6e7f8a9b0c|-_8AoQ"));
}

TEST(PasskeyPRFWrap, WrapsTo61FreshBytesAndOpensForTheSamePasskeyAccountAndCredential)
{
    auto first = P::wrap(mek, prf, user, credential);
    auto second = P::wrap(mek, prf, user, credential);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(first->size(), 61);
    EXPECT_EQ(first->at(0), '\x01');
    EXPECT_NE(*first, *second);
    EXPECT_EQ(P::unwrap(*first, prf, user, credential)->toByteArray(), mek);

    const Uuid otherUser = *Uuid::fromString(u"6A1F0C3E-2B4D-4E8A-9C2B-5D6E7F8A9B0D");
    EXPECT_EQ(P::unwrap(*first, QByteArray(32, '\x08'), user, credential).error().code, CryptoError::authenticationFailureCode);
    EXPECT_EQ(P::unwrap(*first, prf, otherUser, credential).error().code, CryptoError::authenticationFailureCode);
    EXPECT_EQ(P::unwrap(*first, prf, user, "other").error().code, CryptoError::authenticationFailureCode);
    // The user id is bound in lower case.
    const QByteArray upper = "tev.passkey.prf.v1|" + user.uuidString().toUtf8() + "|" + P::base64URLEncode(credential).toUtf8();
    EXPECT_EQ(AesGcm::open(P::wrapKey(prf), first->sliced(1), upper).error().code, CryptoError::authenticationFailureCode);
}

TEST(PasskeyPRFWrap, RefusesBlobsOfAnotherVersionOrTooShort)
{
    auto blob = *P::wrap(mek, prf, user, credential);
    QByteArray v2 = blob;
    v2[0] = '\x02';
    for (const QByteArray& bad : { blob.first(29), v2, QByteArray() })
        EXPECT_EQ(P::unwrap(bad, prf, user, credential).error().code, P::wrapErrorUnsupportedBlobCode);
}

TEST(PasskeyPRFWrap, Base64URL)
{
    EXPECT_EQ(P::base64URLEncode(QByteArray::fromHex("fbff")), "-_8");
    EXPECT_EQ(P::base64URLEncode(QByteArray(1, '\0')), "AA");
    EXPECT_EQ(P::base64URLEncode(QByteArray()), "");
    EXPECT_EQ(P::base64URLDecode("-_8"), QByteArray::fromHex("fbff"));
    EXPECT_EQ(P::base64URLDecode("AA"), QByteArray(1, '\0'));
    EXPECT_EQ(P::base64URLDecode(""), QByteArray());
    for (const char* bad : { "A", "AAAAA", "AA A", "AA=A", "é" })
        EXPECT_FALSE(P::base64URLDecode(QString::fromUtf8(bad)).has_value()) << bad;
}
