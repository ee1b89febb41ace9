#include "NoteTestSupport.h"

#include "TevMac/RichText/RichTextDocumentSerializer.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace tev;
using tev::notetest::makeNote;
using tev::notetest::NoteStoreFixture;

TEST(NoteContentFingerprint, LengthPrefixedPartsInOrder)
{
    const QString empty = noteContentFingerprint(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(empty, QString::fromLatin1(QCryptographicHash::hash(QByteArray(24, '\0'), QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(noteContentFingerprint(QString(), QByteArray(), QByteArray()), empty);
    EXPECT_NE(noteContentFingerprint(QStringLiteral("ab"), QByteArray("c"), std::nullopt),
              noteContentFingerprint(QStringLiteral("a"), QByteArray("bc"), std::nullopt));

    // A note and the row written from it agree.
    NoteStoreFixture f;
    Note note = makeNote(QStringLiteral("T"), QStringLiteral("words"), f.now());
    note.grocery = GroceryDocument{{tev::notetest::onListItem(QStringLiteral("Milk"), f.now())}};
    auto row = f.syncedNote(note);
    EXPECT_EQ(noteContentFingerprint(note), noteContentFingerprint(row->title(), row->documentJSON(), row->groceryJSON()));
}

TEST(NoteSyncedBaseline, StoredFormRoundTripsAndEmptyRemovesTheKey)
{
    NoteStoreFixture f;
    NoteSyncedBaseline::Entry minimal{QStringLiteral("w"), false, {}, {}, {}, {}, {}};
    NoteSyncedBaseline::Entry full{QStringLiteral("x"), true, Date::fromSecondsSince2001(12.5), true, -3, false,
                                   QHash<QString, bool>{{QStringLiteral("milk"), true}}};
    NoteSyncedBaseline b;
    b.entries.insert(Uuid::create(), minimal);
    b.entries.insert(Uuid::create(), full);
    const QByteArray bytes = b.encoded();
    EXPECT_EQ(NoteSyncedBaseline::decoded(bytes), b);
    EXPECT_FALSE(bytes.contains("pinned\":null"));

    const auto location = f.repo.baselineLocation();
    NoteSyncedBaseline::write(location, {}, b);
    EXPECT_EQ(f.baseline(), b);
    NoteSyncedBaseline::write(location, b, {});
    EXPECT_FALSE(f.store.defaults->object(location.storageKey()).isValid());

    f.store.defaults->set(location.storageKey(), QByteArray("{broken"));
    EXPECT_TRUE(f.baseline().entries.isEmpty());
}

TEST(NoteSyncedBaseline, CapturedWhenARowTurnsDirtyAndDroppedWhenClean)
{
    NoteStoreFixture f;
    Note note = makeNote(QStringLiteral("Title"), QStringLiteral("synced words"), f.now());
    note.isPinned = true;
    note.pinOrder = 4;
    auto row = f.syncedNote(note, 3);
    const QString syncedWords = noteContentFingerprint(row->title(), row->documentJSON(), row->groceryJSON());
    EXPECT_TRUE(f.baseline().entries.isEmpty());

    Note edited = note;
    edited.title = QStringLiteral("Edited");
    ASSERT_TRUE(f.repo.saveNoteFromLocal(*row, edited, SaveOrigin::local));
    auto entry = f.baseline().entries.value(note.id);
    EXPECT_EQ(entry.words, syncedWords);
    EXPECT_EQ(entry.pinned, true);
    EXPECT_EQ(entry.pinOrder, 4);
    EXPECT_EQ(entry.archived, false);
    EXPECT_FALSE(entry.wasTrashed);

    edited.title = QStringLiteral("Edited twice");
    ASSERT_TRUE(f.repo.saveNoteFromLocal(*row, edited, SaveOrigin::local));
    EXPECT_EQ(f.baseline().entries.value(note.id).words, syncedWords) << "the first capture stays until the commit";
    EXPECT_TRUE(f.repo.noteDiffersFromSyncedBaseline(*row));

    row->setNeedsSync(false); // the commit
    f.store.manager->save(SaveOrigin::cloud);
    EXPECT_FALSE(f.store.defaults->object(f.repo.baselineLocation().storageKey()).isValid());
}

TEST(NoteSyncedBaseline, StagedEntriesWinForDirtyRowsAndAreDroppedForCleanOnes)
{
    NoteStoreFixture f;
    auto dirty = f.syncedNote(makeNote(QStringLiteral("a"), QStringLiteral("a"), f.now()));
    auto clean = f.syncedNote(makeNote(QStringLiteral("b"), QStringLiteral("b"), f.now()));
    NoteSyncedBaseline::Entry staged{QStringLiteral("staged"), false, {}, false, 0, false, {}};
    f.repo.stageBaselineEntry(*dirty->id(), staged);
    f.repo.stageBaselineEntry(*clean->id(), staged);
    dirty->setNeedsSync(true);
    clean->setTitle(QStringLiteral("b2"));
    f.store.manager->save(SaveOrigin::cloud);
    const auto stored = f.baseline();
    EXPECT_EQ(stored.entries.value(*dirty->id()), staged);
    EXPECT_FALSE(stored.entries.contains(*clean->id()));
    EXPECT_TRUE(f.repo.stagedBaselineEntries().isEmpty()) << "every successful save empties the staged entries";

    // A save with nothing to save empties both staged maps too.
    f.repo.stageBaselineEntry(Uuid::create(), staged);
    f.repo.stageOwnWriteVersion(7, *dirty->id());
    f.repo.stageOwnWriteVersion(5, *dirty->id());
    EXPECT_EQ(f.repo.stagedOwnWriteVersions().value(*dirty->id()), 7);
    QHash<Uuid, qint64> handed;
    f.repo.setOwnWriteLedgerSink([&](const QHash<Uuid, qint64>& v) { handed = v; });
    EXPECT_TRUE(f.store.manager->save(SaveOrigin::cloud));
    EXPECT_TRUE(f.repo.stagedBaselineEntries().isEmpty());
    EXPECT_TRUE(f.repo.stagedOwnWriteVersions().isEmpty());
    EXPECT_EQ(handed.value(*dirty->id()), 7);
}

TEST(NoteSyncedBaseline, DiffersFromBaselineOnlyForUnsyncedWordsOrRestores)
{
    NoteStoreFixture f;
    auto row = f.syncedNote(makeNote(QStringLiteral("t"), QStringLiteral("w"), f.now()), 2);
    EXPECT_FALSE(f.repo.noteDiffersFromSyncedBaseline(*row)) << "clean";
    row->setNeedsSync(true);
    EXPECT_TRUE(f.repo.noteDiffersFromSyncedBaseline(*row)) << "dirty, synced before, no entry";
    row->setServerVersion(0);
    EXPECT_FALSE(f.repo.noteDiffersFromSyncedBaseline(*row)) << "never synced";
    row->setServerVersion(2);
    NoteSyncedBaseline::Entry same{noteContentFingerprint(row->title(), row->documentJSON(), row->groceryJSON()), false,
                                   {}, true, 9, true, {}};
    NoteSyncedBaseline::record(f.repo.baselineLocation(), same, *row->id());
    EXPECT_FALSE(f.repo.noteDiffersFromSyncedBaseline(*row)) << "same words; pin and archive do not count";
    same.wasTrashed = true;
    same.trashedAt = f.now();
    NoteSyncedBaseline::record(f.repo.baselineLocation(), same, *row->id());
    EXPECT_TRUE(f.repo.noteDiffersFromSyncedBaseline(*row)) << "restored from a synced trash";

    NoteSyncedBaseline::forgetState(f.repo.baselineLocation(), *row->id());
    const auto forgotten = f.baseline().entries.value(*row->id());
    EXPECT_TRUE(forgotten.wasTrashed);
    EXPECT_FALSE(forgotten.pinned || forgotten.pinOrder || forgotten.archived);
}

TEST(NoteDocumentStorage, ContentColumnsFollowLockAndList)
{
    NoteStoreFixture f;
    Note note = makeNote(QStringLiteral("t"), QStringLiteral("secret words"), f.now());
    note.isLocked = true;
    auto row = *f.repo.insertNoteRow(note);
    EXPECT_EQ(row->plainText(), QString());
    EXPECT_TRUE(row->documentJSON());

    Note list = makeNote(QStringLiteral("l"), QStringLiteral("doc text"), f.now());
    list.grocery = GroceryDocument{{tev::notetest::onListItem(QStringLiteral("Milk"), f.now()),
                                    tev::notetest::onListItem(QStringLiteral("Eggs"), f.now())}};
    auto listRow = *f.repo.insertNoteRow(list);
    EXPECT_EQ(listRow->plainText(), QStringLiteral("Milk\nEggs"));
    f.store.manager->save(SaveOrigin::local);

    f.repo.setNoteLocked(list.id, true);
    EXPECT_EQ(listRow->plainText(), QString());
    f.repo.setNoteLocked(list.id, false);
    EXPECT_EQ(listRow->plainText(), QStringLiteral("Milk\nEggs"));
}

TEST(NoteDocumentStorage, UnreadableDocumentsOpenEmptyAndCountAsWords)
{
    NoteStoreFixture f;
    int reports = 0;
    f.repo.setUndecodableReportGate([&](const Uuid&, qint64) { return ++reports, true; });
    auto row = f.syncedNote(makeNote(QStringLiteral("   "), QString(), f.now()));
    row->setDocumentJSON(std::nullopt);
    EXPECT_TRUE(f.repo.isEmptyNoteRow(*row));
    auto opened = f.repo.noteDocument(*row);
    EXPECT_FALSE(opened.unreadable);
    EXPECT_EQ(reports, 0);

    row->setDocumentJSON(QByteArray());
    opened = f.repo.noteDocument(*row);
    EXPECT_TRUE(opened.unreadable);
    EXPECT_EQ(opened.document.blocks.size(), 1);
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(f.repo.isEmptyNoteRow(*row));
    EXPECT_EQ(row->documentJSON(), QByteArray()) << "opening writes nothing";
}

TEST(NoteLocalSave, ReusesTheRowKeepsItsFolderAndNeverMovesTheClockBack)
{
    NoteStoreFixture f;
    const Uuid folder = Uuid::create();
    Note note = makeNote(QStringLiteral("t"), QStringLiteral("w"), f.now());
    note.folder = NoteFiling{folder, Date::fromSecondsSince1970(100)};
    auto row = f.syncedNote(note);
    row->setMarkedAsDeleted(true);

    Note edit = note;
    edit.folder.reset();
    edit.lastModified = f.now().addingSeconds(-50);
    auto saved = f.repo.saveNoteFromLocal(*row, edit, SaveOrigin::local);
    ASSERT_TRUE(saved);
    EXPECT_EQ(**saved, QStringLiteral("w"));
    EXPECT_FALSE(row->markedAsDeleted()) << "a tombstone is revived";
    EXPECT_EQ(row->folderId(), folder) << "no filing in the value keeps the row's";
    EXPECT_EQ(row->lastModified(), f.now());
    edit.lastModified = f.now().addingSeconds(500);
    ASSERT_TRUE(f.repo.saveNoteFromLocal(*row, edit, SaveOrigin::local));
    EXPECT_EQ(row->lastModified(), edit.lastModified);

    Note fresh = makeNote(QStringLiteral("new"), QString(), f.now());
    auto inserted = f.repo.insertNoteRow(fresh);
    ASSERT_TRUE(inserted);
    EXPECT_FALSE((*inserted)->folderId());
    EXPECT_FALSE((*inserted)->folderSetAt());
    EXPECT_EQ(NoteListItem::from(fresh).isGrocery, false);
}
