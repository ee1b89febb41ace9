// Saves the store refuses while it is open (a full disk, a file that cannot be written) and a
// store file that can only be read: what the manager tells, keeps and writes later.

#include "StoreTestSupport.h"
#include "WriteRefusingVfs.h"

#include "TevMac/Store/StoreSaveTrouble.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tev;
using tev::storetest::StoreFixture;
using tev::storetest::WriteRefusingVfs;

namespace storesavetroubletest {

StoreError posixBeneath(int sqliteCode, int errnoValue)
{
    StoreError e = StoreError::make(StoreError::sqliteDomain, sqliteCode, QStringLiteral("save"));
    e.underlying = std::make_shared<StoreError>(StoreError::make(StoreError::posixDomain, errnoValue, QString()));
    return e;
}

// Makes a file impossible to write for this process: immutable where we may set that (root),
// else without write permission. False when neither holds here.
bool makeUnwritable(const QString& path, bool unwritable)
{
    const QByteArray native = QFile::encodeName(path);
    if (::geteuid() == 0) {
        const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = unwritable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }
    return ::chmod(native.constData(), unwritable ? 0444 : 0644) == 0 && (::access(native.constData(), W_OK) != 0) == unwritable;
}

} // namespace storesavetroubletest

using namespace storesavetroubletest;

TEST(StoreSaveTrouble, TellsAFullDiskFromAFileThatCannotBeWritten)
{
    using Kind = StoreSaveTrouble::Kind;
    struct Case {
        const char* name;
        StoreError error;
        Kind kind;
    };
    const std::vector<Case> cases {
        {"SQLite full", StoreError::make(StoreError::sqliteDomain, SQLITE_FULL, {}), Kind::diskFull},
        {"write error over no space", posixBeneath(SQLITE_IOERR_WRITE, ENOSPC), Kind::diskFull},
        {"fsync error over a full quota", posixBeneath(SQLITE_IOERR_FSYNC, EDQUOT), Kind::diskFull},
        {"read-only database", StoreError::make(StoreError::sqliteDomain, SQLITE_READONLY_DBMOVED, {}), Kind::readOnly},
        {"write error on a read-only disk", posixBeneath(SQLITE_IOERR_WRITE, EROFS), Kind::readOnly},
        {"open refused", posixBeneath(SQLITE_CANTOPEN, EACCES), Kind::readOnly},
        {"read-only with no space beneath", posixBeneath(SQLITE_READONLY, ENOSPC), Kind::diskFull},
        {"input/output error", posixBeneath(SQLITE_IOERR_WRITE, EIO), Kind::other},
        {"constraint", StoreError::make(StoreError::sqliteDomain, SQLITE_CONSTRAINT_TRIGGER, {}), Kind::other},
        {"no store", StoreError::make(StoreError::cocoaDomain, StoreError::noPersistentStores, {}), Kind::other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoreSaveTrouble::kindOf(c.error), c.kind) << c.name;
}

TEST(StoreSaveTrouble, RefusedSavesAreToldKeptAndWrittenByTheFirstSaveThatGoesThrough)
{
    WriteRefusingVfs::instance();
    StoreFixture f;
    storetest::insertTodo(f.context(), QStringLiteral("before"));
    ASSERT_TRUE(f.manager->save(SaveOrigin::local));
    QSignalSpy changed(f.manager, &CoreDataManager::saveTroubleChanged);
    EXPECT_FALSE(f.manager->saveTrouble());
    EXPECT_FALSE(f.manager->holdsUnwrittenChanges());

    {
        WriteRefusingVfs::Scope full;
        storetest::insertTodo(f.context(), QStringLiteral("typed on a full disk"));
        EXPECT_FALSE(f.manager->save(SaveOrigin::local));
        ASSERT_TRUE(f.manager->saveTrouble());
        EXPECT_EQ(f.manager->saveTrouble()->kind, StoreSaveTrouble::Kind::diskFull);
        EXPECT_TRUE(f.manager->holdsUnwrittenChanges());
        EXPECT_EQ(changed.size(), 1);
        // Further refusals of the same kind say nothing new.
        storetest::insertTodo(f.context(), QStringLiteral("another"));
        EXPECT_FALSE(f.manager->save(SaveOrigin::local));
        EXPECT_EQ(changed.size(), 1);
    }
    EXPECT_TRUE(f.manager->save(SaveOrigin::local));
    EXPECT_FALSE(f.manager->saveTrouble());
    EXPECT_FALSE(f.manager->holdsUnwrittenChanges());
    EXPECT_EQ(changed.size(), 2);

    f.open();
    EXPECT_EQ(f.context().count(FetchRequest(CDTodo::entityName())).valueOr(-1), 3) << "every kept edit reached the file";
}

TEST(StoreSaveTrouble, AStoreFileThatCanOnlyBeReadDoesNotOpenAndIsLeftAlone)
{
    StoreFixture f;
    storetest::insertTodo(f.context(), QStringLiteral("kept"));
    ASSERT_TRUE(f.manager->save(SaveOrigin::local));
    f.close();
    if (!makeUnwritable(f.storePath(), true))
        GTEST_SKIP() << "the store file cannot be made unwritable here";

    f.open();
    const auto& failure = f.manager->storeLoadFailure();
    makeUnwritable(f.storePath(), false);
    ASSERT_TRUE(failure) << "a store every save would fail on is not opened as if it were writable";
    EXPECT_EQ(StoreSaveTrouble::kindOf(failure->error), StoreSaveTrouble::Kind::readOnly);
    EXPECT_EQ(failure->stage, StoreLoadFailure::Stage::leftInPlace);
    EXPECT_FALSE(QFileInfo::exists(f.quarantineRoot()));

    // Writable again: the store screen's retry opens it with its rows.
    EXPECT_EQ(f.manager->retryStoreLoad().kind, StoreLoadOutcome::Kind::loaded);
    auto rows = f.context().fetch<CDTodo>(CDTodo::fetchRequest());
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows.value().size(), 1u);
    EXPECT_EQ(rows.value().front()->title(), QStringLiteral("kept"));
}
