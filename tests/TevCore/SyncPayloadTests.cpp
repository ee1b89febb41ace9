#include "EncryptionTestSupport.h"

#include "Platform/Crypto/AesGcm.h"
#include "Platform/Crypto/CryptoError.h"
#include "Platform/Security/InMemoryKeychainStore.h"
#include "TevCore/EncryptionManager.h"

#include <gtest/gtest.h>

using namespace tev;
using EM = EncryptionManager;

namespace {
const Uuid entity = *Uuid::fromString(u"3F2A9C1E-7B4D-4E8A-9C2B-5D6E7F8A9B0C");
const Uuid otherEntity = *Uuid::fromString(u"3F2A9C1E-7B4D-4E8A-9C2B-5D6E7F8A9B0D");
const QByteArray key(32, '\x42');
} // namespace

TEST(SyncPayload, AssociatedDataBindsUpperCaseIdTypeAndVersion)
{
    EXPECT_EQ(EM::syncAssociatedData(entity, "todo", 3), QByteArray("3F2A9C1E-7B4D-4E8A-9C2B-5D6E7F8A9B0C|todo|3"));
    EXPECT_EQ(EM::syncAssociatedData(entity, "note", -12), QByteArray("3F2A9C1E-7B4D-4E8A-9C2B-5D6E7F8A9B0C|note|-12"));
}

TEST(SyncPayload, RoundTripsAndHasTheDocumentedLayout)
{
    for (const QByteArray& plaintext : { QByteArray(), QByteArray("{\"title\":\"milk\"}") }) {
        auto payload = EM::encryptForSync(plaintext, key, entity, "todo", 3);
        ASSERT_TRUE(payload.ok());
        EXPECT_EQ(payload->size(), plaintext.size() + 29);
        EXPECT_EQ(payload->at(0), '\x01');
        // Bytes 1.. are a plain AES-GCM combined box under the documented associated data.
        EXPECT_EQ(*AesGcm::open(key, payload->sliced(1), EM::syncAssociatedData(entity, "todo", 3)), plaintext);
        EXPECT_EQ(*EM::decryptFromSync(*payload, key, entity, "todo", 3), plaintext);
    }
    auto a = EM::encryptForSync("same", key, entity, "todo", 3);
    auto b = EM::encryptForSync("same", key, entity, "todo", 3);
    EXPECT_NE(a->sliced(1, 12), b->sliced(1, 12));
    EXPECT_NE(a->sliced(13), b->sliced(13));
}

TEST(SyncPayload, RejectsReplayAsAnotherEntityKindOrVersion)
{
    const auto payload = *EM::encryptForSync("doc", key, entity, "goal", 7);
    struct Case {
        const char* what;
        Uuid id;
        QString type;
        qint64 version;
    };
    const Case cases[] = {
        { "type", entity, "todo", 7 },
        { "version", entity, "goal", 8 },
        { "entity", otherEntity, "goal", 7 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(EM::decryptFromSync(payload, key, c.id, c.type, c.version).error().code, CryptoError::authenticationFailureCode) << c.what;
    // Bound in upper case: a lower-case rendering of the same id does not open it.
    const QByteArray lower = (entity.lowercaseString() + "|goal|7").toUtf8();
    EXPECT_EQ(AesGcm::open(key, payload.sliced(1), lower).error().code, CryptoError::authenticationFailureCode);
    EXPECT_EQ(EM::decryptFromSync(payload, QByteArray(32, 'x'), entity, "goal", 7).error().code, CryptoError::authenticationFailureCode);
}

TEST(SyncPayload, MalformedPayloads)
{
    EXPECT_EQ(EM::decryptFromSync(QByteArray(), key, entity, "todo", 1).error(), EncryptionError::invalidInput());
    EXPECT_EQ(EM::decryptFromSync(QByteArray(1, '\x01'), key, entity, "todo", 1).error(), EncryptionError::invalidInput());
    auto v2 = EM::decryptFromSync(QByteArray("\x02") + QByteArray(40, 'x'), key, entity, "todo", 1);
    EXPECT_EQ(v2.error().code, EncryptionError::unsupportedVersionCode);
    EXPECT_EQ(v2.error().message, "Unsupported encryption version: 2");
    for (int size : { 2, 28 })
        EXPECT_EQ(EM::decryptFromSync(QByteArray("\x01") + QByteArray(size - 1, 'x'), key, entity, "todo", 1).error().code,
                  CryptoError::incorrectParameterSizeCode) << size;
}

TEST(SyncPayload, KeychainVariantsUseTheStoredMEKAndReportItsAbsence)
{
    auto store = std::make_shared<InMemoryKeychainStore>();
    EncryptionManager manager(QStringLiteral("Tev_SyncTest"), {}, {}, store);
    encryptiontest::EncryptionEventLog eventLog;
    manager.setTelemetry(eventLog.sink());

    auto missing = manager.encryptForSync("12345", entity, "note", 4);
    EXPECT_EQ(missing.error(), EncryptionError::mekNotFound());
    EXPECT_EQ(manager.decryptFromSync("1234567", entity, "note", 4).error(), EncryptionError::mekNotFound());
    EXPECT_EQ(*eventLog.events,
              QStringList({ "warning:encryptForSync called with no MEK in Keychain{entityType=note,plaintextBytes=5,version=4}",
                            "warning:decryptFromSync called with no MEK in Keychain{encryptedBytes=7,entityType=note,version=4}" }));

    ASSERT_TRUE(manager.storeMEK(key).ok());
    auto payload = manager.encryptForSync("body", entity, "note", 4);
    ASSERT_TRUE(payload.ok());
    EXPECT_EQ(*EM::decryptFromSync(*payload, key, entity, "note", 4), QByteArray("body"));
    EXPECT_EQ(*manager.decryptFromSync(*payload, entity, "note", 4), QByteArray("body"));
}
