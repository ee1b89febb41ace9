// The store on real SQLite files when the disk refuses writes or the file's schema drifted.

#include "StoreTestSupport.h"
#include "WriteRefusingVfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tev;
using tev::storetest::StoreFixture;
using tev::storetest::WriteRefusingVfs;

namespace storefaulttest {

qint64 rowCount(StoreFixture& f, const QString& entity)
{
    return f.context().count(FetchRequest(entity)).valueOr(-1);
}

// Runs one statement on the store file with a connection of its own.
void onStoreFile(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

} // namespace storefaulttest

using namespace storefaulttest;

TEST(StoreFaults, ClearingRefusedByAFullDiskIsNotHalfDoneByTheNextSave)
{
    WriteRefusingVfs::instance();
    StoreFixture f;
    auto profile = f.manager->userProfile();
    profile->setFirstName(QStringLiteral("Ada"));
    profile->setIsSignedIn(true);
    storetest::insertTodo(f.context(), QStringLiteral("old account's to-do"));
    f.context().insert<CDNote>()->setId(Uuid::create());
    ASSERT_TRUE(f.manager->save(SaveOrigin::local));

    {
        WriteRefusingVfs::Scope full;
        EXPECT_FALSE(f.manager->clearAllLocalData());
        EXPECT_FALSE(f.manager->save(SaveOrigin::local)) << "a refused save never reports success";
        EXPECT_EQ(rowCount(f, CDTodo::entityName()), 0) << "the clearing still shows while it waits";
    }
    storetest::insertTodo(f.context(), QStringLiteral("new account's to-do"));
    ASSERT_TRUE(f.manager->save(SaveOrigin::local));

    f.open(); // read back from the file
    auto todos = f.context().fetch<CDTodo>(CDTodo::fetchRequest());
    ASSERT_TRUE(todos);
    ASSERT_EQ(todos.value().size(), 1u) << "the previous account's rows are gone with the profile reset";
    EXPECT_EQ(todos.value().front()->title(), QStringLiteral("new account's to-do"));
    EXPECT_EQ(rowCount(f, CDNote::entityName()), 0);
    auto reset = f.manager->cachedUserProfile();
    ASSERT_TRUE(reset);
    EXPECT_FALSE(reset->isSignedIn());
    EXPECT_FALSE(reset->firstName());
}

TEST(StoreFaults, ASaveRefusedForOneReasonIsReportedOnceAndKeepsEveryEdit)
{
    WriteRefusingVfs::instance();
    StoreFixture f;
    auto first = storetest::insertTodo(f.context(), QStringLiteral("first"));
    ASSERT_TRUE(f.manager->save(SaveOrigin::local));

    {
        WriteRefusingVfs::Scope full;
        first->setTitle(QStringLiteral("first, edited"));
        EXPECT_FALSE(f.manager->save(SaveOrigin::local));
        for (int i = 0; i < 5; ++i) {
            storetest::insertTodo(f.context(), QStringLiteral("later %1").arg(i));
            EXPECT_FALSE(f.manager->save(SaveOrigin::local)) << "save " << i;
            EXPECT_FALSE(f.manager->save(SaveOrigin::local)) << "again, with nothing new " << i;
        }
        EXPECT_EQ(f.manager->saveFailureReportCount(), 1);
        EXPECT_EQ(f.manager->lastReportedKeptSaveFailure(), QStringLiteral("NSSQLiteErrorDomain:%1").arg(SQLITE_FULL))
            << "the report carries the SQLite error";
    }
    EXPECT_TRUE(f.manager->save(SaveOrigin::local));
    EXPECT_FALSE(f.manager->lastReportedKeptSaveFailure());

    f.open();
    EXPECT_EQ(rowCount(f, CDTodo::entityName()), 6);
    auto edited = f.context().fetchFirst<CDTodo>(CDTodo::fetchRequest().where(Predicate::equals(QStringLiteral("id"), *first->id())));
    ASSERT_TRUE(edited && edited.value());
    EXPECT_EQ(edited.value()->title(), QStringLiteral("first, edited"));
}

TEST(StoreFaults, AColumnMissingFromAStoreAtTheCurrentVersionIsAddedAtOpen)
{
    StoreFixture f;
    auto todo = storetest::insertTodo(f.context(), QStringLiteral("kept"));
    todo->setNotes(QStringLiteral("old notes"));
    ASSERT_TRUE(f.manager->save(SaveOrigin::local));
    f.close();
    onStoreFile(f.storePath(), "ALTER TABLE CDTodo DROP COLUMN notes");

    f.open();
    ASSERT_FALSE(f.manager->storeLoadFailure());
    auto row = f.context().fetchFirst<CDTodo>(CDTodo::fetchRequest());
    ASSERT_TRUE(row && row.value());
    EXPECT_EQ(row.value()->title(), QStringLiteral("kept"));
    EXPECT_FALSE(row.value()->notes()) << "the dropped column comes back empty";
    row.value()->setNotes(QStringLiteral("new notes"));
    storetest::insertTodo(f.context(), QStringLiteral("another"))->setNotes(QStringLiteral("more"));
    EXPECT_TRUE(f.manager->save(SaveOrigin::local));
    EXPECT_EQ(f.manager->saveFailureReportCount(), 0);

    f.open();
    EXPECT_EQ(rowCount(f, CDTodo::entityName()), 2);
}
