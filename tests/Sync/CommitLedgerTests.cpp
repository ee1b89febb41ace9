#include "TevMac/Sync/CommitLedgers.h"
#include "TevMac/Sync/SyncCommitService.h"

#include "Platform/Foundation/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace CommitLedgerTests {
using namespace tev;

Date at(double seconds)
{
    return Date::fromSecondsSince2001(seconds);
}

TEST(CommitRetryLedger, StrikesCountOnlyWithinTheCooldownAndAgainstOneBase)
{
    const Uuid id = Uuid::create();
    CommitRetryLedger ledger;
    using S = CommitRetryLedger::Strike;
    EXPECT_EQ(ledger.recordStrike(S::conflict, id, 7, at(0)), 1);
    EXPECT_EQ(ledger.recordStrike(S::conflict, id, 7, at(100)), 2);
    EXPECT_FALSE(ledger.isCapped(id, 7, at(150)));
    EXPECT_EQ(ledger.recordStrike(S::conflict, id, 7, at(200)), 3);
    EXPECT_TRUE(ledger.isCapped(id, 7, at(799)));
    EXPECT_FALSE(ledger.isCapped(id, 7, at(800)));  // 600 s after the last strike
    EXPECT_FALSE(ledger.isCapped(id, 8, at(300)));  // a pull moved the row on
    EXPECT_EQ(ledger.recordStrike(S::conflict, id, 7, at(801)), 1); // 601 s later: a fresh count

    // The two kinds count apart; the larger decides.
    const Uuid other = Uuid::create();
    ledger.recordStrike(S::blobMissing, other, 2, at(0));
    ledger.recordStrike(S::conflict, other, 2, at(1));
    EXPECT_EQ(ledger.recordStrike(S::blobMissing, other, 2, at(2)), 2);
    EXPECT_FALSE(ledger.isCapped(other, 2, at(3)));
    ledger.recordStrike(S::blobMissing, other, 2, at(4));
    EXPECT_TRUE(ledger.isCapped(other, 2, at(5)));
    EXPECT_EQ(ledger.recordStrike(S::conflict, other, 3, at(6)), 1); // a new base starts again
}

TEST(CommitRetryLedger, ATooLargeHoldLastsUntilTheRowChanges)
{
    const Uuid id = Uuid::create();
    CommitRetryLedger ledger;
    EXPECT_TRUE(ledger.holdTooLarge(id, at(10)));
    EXPECT_FALSE(ledger.holdTooLarge(id, at(10)));
    EXPECT_TRUE(ledger.isHeldTooLarge(id, at(10), false));
    EXPECT_FALSE(ledger.isHeldTooLarge(id, at(11), false));
    EXPECT_FALSE(ledger.isHeldTooLarge(id, at(10), true)); // deletions are never held
    EXPECT_FALSE(ledger.isHeldTooLarge(id, std::nullopt, false));
    EXPECT_TRUE(ledger.holdTooLarge(id, std::nullopt));
    EXPECT_TRUE(ledger.isHeldTooLarge(id, std::nullopt, false));
}

PendingCommitEntity pendingRow(const Uuid& id, qint32 version, std::optional<Date> modified, bool deleted,
                               SyncEntityKind kind = SyncEntityKind::Case::goal)
{
    PendingCommitEntity entity;
    entity.kind = kind;
    entity.entityId = id;
    entity.serverVersion = version;
    entity.isDeleted = deleted;
    entity.capturedLastModified = modified;
    return entity;
}

TEST(CachedCommitId, TheBatchFingerprintIgnoresOrderAndFollowsEveryRowFact)
{
    const Uuid a = Uuid::create();
    const Uuid b = Uuid::create();
    const auto base = CachedCommitId::batchFingerprint({pendingRow(a, 1, at(5), false), pendingRow(b, 0, std::nullopt, true)});
    EXPECT_EQ(base.size(), 64);
    EXPECT_EQ(base, CachedCommitId::batchFingerprint({pendingRow(b, 0, std::nullopt, true), pendingRow(a, 1, at(5), false)}));
    for (const auto& changed : {std::vector{pendingRow(a, 2, at(5), false), pendingRow(b, 0, std::nullopt, true)},
                                std::vector{pendingRow(a, 1, at(6), false), pendingRow(b, 0, std::nullopt, true)},
                                std::vector{pendingRow(a, 1, at(5), false), pendingRow(b, 0, std::nullopt, false)}})
        EXPECT_NE(CachedCommitId::batchFingerprint(changed), base);

    // The text of one row: id, next version, seconds since 1970 with ".0", deletion mark.
    const QString whole = QString::fromLatin1(QCryptographicHash::hash(
        (a.uuidString() + QStringLiteral(":2:978307205.0:l")).toUtf8(), QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(CachedCommitId::batchFingerprint({pendingRow(a, 1, at(5), false)}), whole);
}

struct KeysFixture : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("d.json")));
    std::optional<Uuid> profile;
    SyncUserKeys keys{defaults.get(), [this] { return profile; }};
};

using CommitKeys = KeysFixture;

TEST_F(CommitKeys, PerUserKeysEndInTheProfileIdOrUnattributedAndTheWipeTakesEveryUser)
{
    CachedCommitId::save(keys, {Uuid::create(), QStringLiteral("f"), at(100)});
    EXPECT_TRUE(defaults->data(QStringLiteral("TevSyncCommitIdCache._unattributed")).has_value());
    profile = Uuid::create();
    EXPECT_FALSE(CachedCommitId::load(keys).has_value());
    const CachedCommitId mine{Uuid::create(), QStringLiteral("g"), at(200)};
    CachedCommitId::save(keys, mine);
    EXPECT_EQ(CachedCommitId::load(keys), mine);
    EXPECT_TRUE(defaults->data(QStringLiteral("TevSyncCommitIdCache.") + profile->uuidString()).has_value());
    defaults->set(QStringLiteral("TevSyncCommitIdCache.") + profile->uuidString(), QByteArray("not json"));
    EXPECT_FALSE(CachedCommitId::load(keys).has_value());
    CachedCommitId::clearAll(keys);
    EXPECT_TRUE(defaults->keys(QStringLiteral("TevSyncCommitIdCache.")).isEmpty());
}

TEST_F(CommitKeys, AnUndecodableDocumentIsReportedOncePerVersionAndBuildAndTheOldestReportMakesRoom)
{
    UndecodableDocumentReports reports;
    const Uuid id = Uuid::create();
    EXPECT_TRUE(reports.shouldReport(keys, id, QStringLiteral("commit"), 3, QStringLiteral("1.0+1")));
    EXPECT_FALSE(reports.shouldReport(keys, id, QStringLiteral("commit"), 3, QStringLiteral("1.0+1")));
    EXPECT_TRUE(reports.shouldReport(keys, id, QStringLiteral("commit"), 4, QStringLiteral("1.0+1")));
    EXPECT_TRUE(reports.shouldReport(keys, id, QStringLiteral("commit"), 4, QStringLiteral("1.0+2")));
    EXPECT_TRUE(reports.shouldReport(keys, id, QStringLiteral("decode"), 4, QStringLiteral("1.0+2")));

    // Read back from the settings by a fresh copy.
    UndecodableDocumentReports again;
    EXPECT_FALSE(again.shouldReport(keys, id, QStringLiteral("commit"), 4, QStringLiteral("1.0+2")));
    for (int i = 0; i < 199; ++i) // 201 reports: the 201st evicts the oldest
        again.shouldReport(keys, Uuid::create(), QStringLiteral("commit"), 1, QStringLiteral("b"));
    const auto loaded = UndecodableDocumentReports().load(keys);
    EXPECT_EQ(loaded.reported.size(), 200u);
    EXPECT_FALSE(loaded.reported.contains(QStringLiteral("commit.") + id.uuidString())); // the oldest went
    EXPECT_TRUE(loaded.reported.contains(QStringLiteral("decode.") + id.uuidString()));
    again.clearAll(keys);
    EXPECT_TRUE(again.load(keys).reported.empty());
}

TEST(SyncTooLargeEntities, SignalsOnlyRealChanges)
{
    SyncTooLargeEntities entities;
    int changes = 0;
    QObject::connect(&entities, &SyncTooLargeEntities::entitiesChanged, [&] { ++changes; });
    const Uuid a = Uuid::create();
    entities.mark(a, SyncEntityKind::Case::note);
    entities.mark(a, SyncEntityKind::Case::note);
    entities.clear(Uuid::create());
    entities.prune([](const Uuid&, const SyncEntityKind&) { return true; });
    EXPECT_EQ(changes, 1);
    entities.prune([](const Uuid&, const SyncEntityKind&) { return false; });
    entities.clearAll();
    EXPECT_EQ(changes, 2);
}

TEST(CommitGroups, UpdatesComeFirstInChunksThenCreatesByKindOfFirstAppearance)
{
    std::vector<PendingCommitEntity> pending;
    for (int i = 0; i < 250; ++i)
        pending.push_back(pendingRow(Uuid::create(), 4, at(i), false, SyncEntityKind::Case::goal));
    for (int i = 0; i < 30; ++i)
        pending.push_back(pendingRow(Uuid::create(), 0, at(i), false, SyncEntityKind::Case::todo));
    for (int i = 0; i < 10; ++i)
        pending.push_back(pendingRow(Uuid::create(), 0, at(i), false, SyncEntityKind::Case::note));
    pending.push_back(pendingRow(Uuid::create(), 0, std::nullopt, true, SyncEntityKind::Case::note));

    const auto groups = SyncCommitService::commitGroups(pending, 100);
    std::vector<std::size_t> sizes;
    for (const auto& g : groups)
        sizes.push_back(g.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100, 51, 30, 10}));
    EXPECT_TRUE(groups[2].back().isDeleted);
    EXPECT_EQ(groups[3].front().kind, SyncEntityKind(SyncEntityKind::Case::todo));
    EXPECT_EQ(groups[4].front().kind, SyncEntityKind(SyncEntityKind::Case::note));
}

TEST(CommitSizeCeiling, EachKindHasItsCeilingAndAnExactFitPasses)
{
    struct Case {
        SyncEntityKind kind;
        qsizetype size;
        bool over;
    };
    const Case cases[] = {
        {SyncEntityKind::Case::todo, 1048576, false},       {SyncEntityKind::Case::todo, 1048577, true},
        {SyncEntityKind::Case::habit, 1048577, true},       {SyncEntityKind::Case::note, 10485760, false},
        {SyncEntityKind::Case::goal, 10485761, true},       {SyncEntityKind::Case::journalEntry, 10485761, true},
        {SyncEntityKind::Case::noteFolder, 8192, false},    {SyncEntityKind::Case::noteFolder, 8193, true},
        {SyncEntityKind::unknown(QStringLiteral("sticker")), 20000000, false},
    };
    for (const auto& c : cases) {
        PreparedLive prepared;
        prepared.kind = c.kind;
        prepared.encryptedBytes = QByteArray(c.size, 'x');
        EXPECT_EQ(SyncCommitService::exceedsSizeCeiling(prepared), c.over) << c.kind.rawValue().toStdString() << c.size;
    }
}

TEST(CommitUploadIsolation, OnlyErrorsThatConcernOneBlobIsolateIt)
{
    BackendErrorEnvelope versionKey;
    versionKey.code = QStringLiteral("version_key_conflict");
    BackendErrorEnvelope other;
    other.code = QStringLiteral("version_key_conflicts");
    EXPECT_EQ(SyncCommitService::uploadIsolationCode(BackendError::contentIntegrityFailed({})),
              QStringLiteral("content_integrity_failed"));
    EXPECT_EQ(SyncCommitService::uploadIsolationCode(BackendError::blobTooLarge(2, 1, SyncEntityKind::Case::todo)),
              QStringLiteral("blob_too_large"));
    EXPECT_EQ(SyncCommitService::uploadIsolationCode(BackendError::syncConflict(versionKey)),
              QStringLiteral("version_key_conflict"));
    EXPECT_EQ(SyncCommitService::uploadIsolationCode(BackendError::syncConflict(other)), std::nullopt);
    EXPECT_EQ(SyncCommitService::uploadIsolationCode(BackendError::syncConflict({})), std::nullopt);
    EXPECT_EQ(SyncCommitService::uploadIsolationCode(BackendError::serverError(503, std::nullopt)), std::nullopt);
}

TEST(CommitOwnWriteMissed, OnlyNoteResultsThatShowTheVersionDidNotLand)
{
    using R = SyncCommitResult;
    const SyncEntityKind note = SyncEntityKind::Case::note;
    EXPECT_TRUE(SyncCommitService::ownWriteMissed(note, false, 3, R::BlobMissing{}));
    EXPECT_TRUE(SyncCommitService::ownWriteMissed(note, false, 3, R::Conflict{std::nullopt, std::nullopt}));
    EXPECT_TRUE(SyncCommitService::ownWriteMissed(note, false, 3, R::Conflict{2, QStringLiteral("k")}));
    EXPECT_TRUE(SyncCommitService::ownWriteMissed(note, false, 3, R::Conflict{3, QString()}));
    EXPECT_FALSE(SyncCommitService::ownWriteMissed(note, false, 3, R::Conflict{3, QStringLiteral("k")}));
    EXPECT_FALSE(SyncCommitService::ownWriteMissed(note, false, 3, R::Conflict{4, std::nullopt}));
    EXPECT_FALSE(SyncCommitService::ownWriteMissed(note, false, 3, R::Ok{1}));
    EXPECT_FALSE(SyncCommitService::ownWriteMissed(note, true, 3, R::BlobMissing{}));
    EXPECT_FALSE(SyncCommitService::ownWriteMissed(SyncEntityKind::Case::todo, false, 3, R::BlobMissing{}));
}

} // namespace CommitLedgerTests
