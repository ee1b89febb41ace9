#include "TevMac/Sync/NoteOwnWriteLedger.h"

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Store/NoteRepository.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace NoteOwnWriteLedgerTests {
using namespace tev;

Date at(double seconds)
{
    return Date::fromSecondsSince2001(seconds);
}

Note sampleNote()
{
    Note note;
    note.id = Uuid::create();
    note.title = QStringLiteral("Trip");
    note.createdAt = at(10);
    note.lastModified = at(20);
    return note;
}

struct LedgerFixture : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("d.json")));
    std::optional<Uuid> profile;
    NoteOwnWriteLedger ledger{SyncUserKeys{defaults.get(), [this] { return profile; }}};
    Uuid note = Uuid::create();

    NoteOwnWrite write(qint64 version, const QString& fingerprint, std::optional<Date> stamp = at(1000))
    {
        return {note, version, fingerprint, stamp, std::nullopt, false};
    }
    std::vector<qint64> versions()
    {
        std::vector<qint64> out;
        const auto entries = ledger.load();
        if (entries.contains(note))
            for (const auto& e : entries.at(note))
                out.push_back(e.version);
        return out;
    }
};

using NoteOwnWrites = LedgerFixture;

TEST_F(NoteOwnWrites, RecordsOncePerWriteAndKeepsTheNewestEight)
{
    EXPECT_EQ(ledger.storageKey(), QStringLiteral("TevNoteOwnWriteLedger._unattributed"));
    ledger.record(write(1, QStringLiteral("a")));
    const auto stored = defaults->data(ledger.storageKey());
    ledger.record(write(1, QStringLiteral("a")));
    EXPECT_EQ(defaults->data(ledger.storageKey()), stored);
    for (qint64 v = 2; v <= 9; ++v)
        ledger.record(write(v, QStringLiteral("a")));
    EXPECT_EQ(versions(), (std::vector<qint64>{2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(ledger.load().at(note).front().scheme, 2);
}

TEST_F(NoteOwnWrites, PruneDropsAtOrBelowAndRemoveDropsExactly)
{
    for (qint64 v : {3, 5, 6})
        ledger.record(write(v, QStringLiteral("a")));
    ledger.remove({{note, 5}});
    EXPECT_EQ(versions(), (std::vector<qint64>{3, 6}));
    ledger.prune({{note, 5}});
    EXPECT_EQ(versions(), (std::vector<qint64>{6}));
    ledger.prune({{note, std::numeric_limits<qint64>::max()}});
    EXPECT_FALSE(ledger.loadIfStored().has_value());
    EXPECT_FALSE(defaults->data(ledger.storageKey()).has_value());
}

TEST_F(NoteOwnWrites, TheOlderSingleEntryFormReadsAsOneEntryPerNote)
{
    defaults->set(ledger.storageKey(),
                  QByteArray("{\"entries\":{\"") + note.uuidString().toLatin1()
                      + "\":{\"version\":4,\"fingerprint\":\"ff\"}}}");
    const auto entries = ledger.load();
    ASSERT_EQ(entries.at(note).size(), 1u);
    EXPECT_EQ(entries.at(note)[0].version, 4);
    EXPECT_FALSE(entries.at(note)[0].scheme.has_value());
    defaults->set(ledger.storageKey(), QByteArray("{\"entries\":{\"x\":{\"fingerprint\":\"ff\"}}}"));
    EXPECT_TRUE(ledger.load().empty());
}

TEST_F(NoteOwnWrites, TheFingerprintCoversContentAndStateButNotIdsOrDates)
{
    const Note note = sampleNote();
    const QString base = NoteOwnWriteLedger::fingerprint(note);
    Note dated = note;
    dated.id = Uuid::create();
    dated.createdAt = at(99);
    dated.lastModified = at(999);
    EXPECT_EQ(NoteOwnWriteLedger::fingerprint(dated), base);
    Note trashed = note;
    trashed.deletedAt = at(500.2);
    Note trashedSameSecond = note;
    trashedSameSecond.deletedAt = at(500.7);
    EXPECT_NE(NoteOwnWriteLedger::fingerprint(trashed), base);
    EXPECT_EQ(NoteOwnWriteLedger::fingerprint(trashed), NoteOwnWriteLedger::fingerprint(trashedSameSecond));
    Note pinned = note;
    pinned.pinOrder = 2;
    Note filed = note;
    filed.folder = NoteFiling{Uuid::create(), at(1)};
    EXPECT_NE(NoteOwnWriteLedger::fingerprint(pinned), base);
    EXPECT_NE(NoteOwnWriteLedger::fingerprint(filed), base);
}

TEST_F(NoteOwnWrites, VerdictsFollowVersionsWindowAndScheme)
{
    const Note pulled = sampleNote();
    const QString fp = NoteOwnWriteLedger::fingerprint(pulled);
    using K = NoteOwnWriteVerdict::Kind;
    NoteOwnWriteLedger::Entries entries{{note, {{5, fp, 2, at(1000), std::nullopt, std::nullopt}}}};
    EXPECT_EQ(NoteOwnWriteLedger::verdict(note, 5, pulled, at(1000 + 71999), std::nullopt, entries).kind, K::ownWrite);
    EXPECT_EQ(NoteOwnWriteLedger::verdict(note, 5, pulled, at(1000 + 72000), std::nullopt, entries),
              (NoteOwnWriteVerdict{K::notOwnWrite, false}));
    EXPECT_EQ(NoteOwnWriteLedger::verdict(note, 4, pulled, at(1000), std::nullopt, entries).kind, K::noRecord);
    EXPECT_EQ(NoteOwnWriteLedger::verdict(note, 6, pulled, at(1000), std::nullopt, entries),
              (NoteOwnWriteVerdict{K::notOwnWrite, true}));
    EXPECT_EQ(NoteOwnWriteLedger::recentEntry(note, 5, at(1500), entries)->fingerprint, fp);
    EXPECT_FALSE(NoteOwnWriteLedger::recentEntry(note, 5, std::nullopt, entries).has_value());

    // No stamp, or a scheme other than 2, never matches by the content fingerprint.
    NoteOwnWriteLedger::Entries unstamped{{note, {{5, fp, 2, std::nullopt, std::nullopt, std::nullopt},
                                                  {5, fp, 3, at(1000), std::nullopt, std::nullopt}}}};
    EXPECT_EQ(NoteOwnWriteLedger::verdict(note, 5, pulled, at(1000), std::nullopt, unstamped).kind, K::notOwnWrite);

    // An older entry matches by words alone, whatever the dates, unless the baseline already
    // holds the pulled words.
    NoteOwnWriteLedger::Entries legacy{
        {note, {{5, NoteOwnWriteLedger::wordsOnlyFingerprint(pulled), std::nullopt, std::nullopt, std::nullopt, std::nullopt}}}};
    EXPECT_EQ(NoteOwnWriteLedger::verdict(note, 5, pulled, at(9e6), std::nullopt, legacy).kind, K::ownWrite);
    EXPECT_EQ(NoteOwnWriteLedger::verdict(note, 5, pulled, at(9e6), noteContentFingerprint(pulled), legacy).kind,
              K::notOwnWrite);
}

TEST_F(NoteOwnWrites, TheFullPullEntryIsTheNewestBelowThatFollowedAFullPull)
{
    NoteOwnWriteLedger::Entries entries{{note,
                                         {{2, QStringLiteral("a"), 2, at(1000), std::nullopt, true},
                                          {3, QStringLiteral("b"), 2, at(1000), std::nullopt, true},
                                          {3, QStringLiteral("c"), 2, at(1000), std::nullopt, false}}}};
    EXPECT_FALSE(NoteOwnWriteLedger::fullPullEntry(note, 4, at(1000), entries).has_value()); // the last of v3 did not
    EXPECT_EQ(NoteOwnWriteLedger::fullPullEntry(note, 3, at(1000), entries)->fingerprint, QStringLiteral("a"));
    EXPECT_FALSE(NoteOwnWriteLedger::fullPullEntry(note, 3, at(1000 + 72000), entries).has_value());
}

} // namespace NoteOwnWriteLedgerTests
