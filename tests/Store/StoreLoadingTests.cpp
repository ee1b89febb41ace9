#include "StoreTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

using namespace tev;
using tev::storetest::StoreFixture;

namespace {

StoreError withChain(StoreError top, std::vector<StoreError> below)
{
    StoreError* current = &top;
    for (auto& e : below) {
        current->underlying = std::make_shared<StoreError>(e);
        current = current->underlying.get();
    }
    return top;
}

} // namespace

TEST(StoreLoadRecoveryPolicy, VerdictFollowsTheWholeErrorChain)
{
    using E = StoreError;
    StoreError sqliteInUserInfo = E::make(E::cocoaDomain, 259, {});
    sqliteInUserInfo.sqliteCodeInfo = 26;
    struct Case {
        const char* name;
        StoreError error;
        StoreLoadRecovery expected;
    };
    const Case cases[] = {
        {"incompatible model", E::make(E::cocoaDomain, 134100, {}), StoreLoadRecovery::moveAsideAndRebuild},
        {"no space under a model error", withChain(E::make(E::cocoaDomain, 134100, {}), {E::make(E::posixDomain, 28, {})}),
         StoreLoadRecovery::leaveInPlace},
        {"extended corrupt code", E::make(E::sqliteDomain, 267, {}), StoreLoadRecovery::moveAsideAndRebuild},
        {"not a database in user info", sqliteInUserInfo, StoreLoadRecovery::moveAsideAndRebuild},
        {"disk I/O, extended", E::make(E::sqliteDomain, 522, {}), StoreLoadRecovery::leaveInPlace},
        {"cannot open", E::make(E::sqliteDomain, 14, {}), StoreLoadRecovery::leaveInPlace},
        {"no write permission", E::make(E::cocoaDomain, 513, {}), StoreLoadRecovery::leaveInPlace},
        {"corrupt over permission", withChain(E::make(E::sqliteDomain, 11, {}), {E::make(E::posixDomain, 13, {})}),
         StoreLoadRecovery::leaveInPlace},
        {"newer schema over corruption", withChain(E::make(E::storeDomain, E::newerSchema, {}), {E::make(E::sqliteDomain, 11, {})}),
         StoreLoadRecovery::leaveInPlace},
        {"unknown", E::make(QStringLiteral("Other"), 1, {}), StoreLoadRecovery::leaveInPlace},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoreLoadRecoveryPolicy::recovery(c.error), c.expected) << c.name;
}

TEST(StoreLoadRecoveryPolicy, ErrorChainVisitsEachErrorOnceAndAtMostSixteen)
{
    auto a = std::make_shared<StoreError>(StoreError::make(QStringLiteral("A"), 1, {}));
    auto b = std::make_shared<StoreError>(StoreError::make(QStringLiteral("B"), 2, {}));
    a->underlying = b;
    b->underlying = a; // refers back
    b->multipleUnderlying = {a, b};
    EXPECT_EQ(StoreLoadRecoveryPolicy::errorChain(*a).size(), 2u);
    EXPECT_EQ(StoreLoadRecoveryPolicy::underlyingError(*a), b.get());
    b->underlying.reset(); // break the cycles again
    b->multipleUnderlying.clear();

    StoreError deep = StoreError::make(QStringLiteral("0"), 0, {});
    StoreError* current = &deep;
    for (int i = 1; i < 30; ++i) {
        current->underlying = std::make_shared<StoreError>(StoreError::make(QString::number(i), i, {}));
        current = current->underlying.get();
    }
    EXPECT_EQ(StoreLoadRecoveryPolicy::errorChain(deep).size(), 16u);
}

TEST(StoreLoadRecoveryPolicy, MoveAsideKeepsFilesTogetherNamesUniquelyAndPrunes)
{
    StoreFixture f;
    const auto files = StoreFileOperations::standard();
    const QString store = f.dir.filePath(QStringLiteral("s/Tev.sqlite"));
    const QString root = f.dir.filePath(QStringLiteral("s/StoreQuarantine"));

    f.writeFile(store + QStringLiteral("-wal"), "wal");
    auto missing = StoreLoadRecoveryPolicy::moveStoreAside(store, root, Date::now(), 2, files);
    EXPECT_TRUE(missing.noStoreFile);
    EXPECT_TRUE(QFile::exists(store + QStringLiteral("-wal"))) << "nothing touched";
    EXPECT_FALSE(QDir(root).exists());

    const Date at = Date::fromSecondsSince2001(762000000.089);
    QStringList folders;
    for (int i = 0; i < 3; ++i) {
        f.writeFile(store, "store " + QByteArray::number(i));
        f.writeFile(store + QStringLiteral("-wal"), "wal");
        f.writeFile(f.dir.filePath(QStringLiteral("s/.Tev_SUPPORT/blob")), "ext");
        auto moved = StoreLoadRecoveryPolicy::moveStoreAside(store, root, at, 2, files);
        ASSERT_TRUE(moved.folder) << i;
        folders << QFileInfo(*moved.folder).fileName();
        EXPECT_FALSE(QFile::exists(store));
        EXPECT_TRUE(QFile::exists(*moved.folder + QStringLiteral("/Tev.sqlite-wal")));
        EXPECT_TRUE(QFile::exists(*moved.folder + QStringLiteral("/.Tev_SUPPORT/blob")));
    }
    const QString stamp = StoreLoadRecoveryPolicy::folderTimeStamp(at);
    EXPECT_EQ(folders, (QStringList{stamp, stamp + QStringLiteral("-2"), stamp + QStringLiteral("-3")}));
    QDir().mkpath(root + QStringLiteral("/.hidden"));
    StoreLoadRecoveryPolicy::pruneQuarantine(root, 2, files);
    // Name order: "-3" and "-2" sort after the bare stamp.
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral(".hidden"), stamp + QStringLiteral("-2"), stamp + QStringLiteral("-3")}));
}

TEST(StoreLoadRecoveryPolicy, AFailedMovePutsEverythingBack)
{
    StoreFixture f;
    auto files = StoreFileOperations::standard();
    auto realMove = files.move;
    files.move = [realMove](const QString& from, const QString& to, StoreError* error) {
        if (from.endsWith(QStringLiteral("-shm"))) {
            if (error)
                *error = StoreError::make(StoreError::posixDomain, 28, QStringLiteral("No space left"));
            return false;
        }
        return realMove(from, to, error);
    };
    const QString store = f.dir.filePath(QStringLiteral("s/Tev.sqlite"));
    const QString root = f.dir.filePath(QStringLiteral("s/StoreQuarantine"));
    f.writeFile(store, "data");
    f.writeFile(store + QStringLiteral("-wal"), "wal");
    f.writeFile(store + QStringLiteral("-shm"), "shm");
    auto moved = StoreLoadRecoveryPolicy::moveStoreAside(store, root, Date::now(), 2, files);
    EXPECT_FALSE(moved.folder);
    ASSERT_TRUE(moved.error);
    EXPECT_EQ(moved.error->code, 28);
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_TRUE(QFile::exists(store + QLatin1String(suffix))) << suffix;
    EXPECT_TRUE(QDir(root).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(PendingStoreRecoveryMarker, ConsumesOnceAndRefusesNamesThatAreNotQuarantineFolders)
{
    StoreFixture f;
    PendingStoreRecoveryMarker marker(f.defaults.get());
    marker.record(StoreLoadOutcome::loaded());
    EXPECT_FALSE(marker.consume());
    marker.record(StoreLoadOutcome::recovered(QStringLiteral("/x/StoreQuarantine/2025-03-04T05:06:07.089Z-2"), StoreError{}));
    EXPECT_EQ(marker.consume(), QStringLiteral("2025-03-04T05:06:07.089Z-2"));
    EXPECT_FALSE(marker.consume());

    for (const char* hostile : {"../../../home", "2025-03-04T05:06:07.089Z/../..", "", "/etc"}) {
        f.defaults->set(PendingStoreRecoveryMarker::key, QString::fromUtf8(hostile));
        EXPECT_FALSE(marker.consume()) << hostile;
        EXPECT_FALSE(f.defaults->string(PendingStoreRecoveryMarker::key)) << "removed";
        EXPECT_FALSE(f.manager->quarantineFolderPath(QString::fromUtf8(hostile)));
    }
}

TEST(CoreDataManagerLoading, FreshFolderOpensAndUnitTestFolderIsPerProcess)
{
    StoreFixture f;
    EXPECT_FALSE(f.manager->storeLoadFailure());
    EXPECT_TRUE(QFile::exists(f.storePath()));
    EXPECT_EQ(f.manager->retryStoreLoad().kind, StoreLoadOutcome::Kind::loaded);
    EXPECT_TRUE(CoreDataManager::unitTestStoreFolder().endsWith(
        QStringLiteral("TevMacTests-store-%1").arg(QCoreApplication::applicationPid())));
}

TEST(CoreDataManagerLoading, GarbageAndTruncatedStoresAreMovedAsideIntact)
{
    for (const char* kind : {"garbage", "truncated"}) {
        StoreFixture f;
        QByteArray original;
        if (QByteArray(kind) == "garbage") {
            original = QByteArray(10000, '\x5a');
            f.writeFile(f.storePath(), original);
        } else {
            {
                auto& context = f.context();
                for (int i = 0; i < 3000; ++i)
                    context.insert<CDNote>()->setTitle(QString(100, QLatin1Char('n')));
                ASSERT_TRUE(f.manager->save(SaveOrigin::local));
            }
            f.close();
            QFile::resize(f.storePath(), QFile(f.storePath()).size() / 3);
            QFile file(f.storePath());
            file.open(QIODevice::ReadOnly);
            original = file.readAll();
            f.open();
        }
        EXPECT_FALSE(f.manager->storeLoadFailure()) << kind;
        const auto name = f.manager->storeRecoveryMarker().consume();
        ASSERT_TRUE(name) << kind;
        QFile quarantined(f.quarantineRoot() + QLatin1Char('/') + *name + QStringLiteral("/Tev.sqlite"));
        ASSERT_TRUE(quarantined.open(QIODevice::ReadOnly)) << kind;
        EXPECT_EQ(quarantined.readAll(), original) << kind;
        EXPECT_EQ(f.manager->liveContentCount().value(), 0) << "a fresh store opened";
    }
}

TEST(CoreDataManagerLoading, NewerAndUnreadableStoresAreLeftInPlace)
{
    StoreFixture f;
    f.context().insert<CDNote>()->setTitle(QStringLiteral("mine"));
    ASSERT_TRUE(f.manager->save(SaveOrigin::local));
    f.close();
    {
        StoreContainer newer(std::make_shared<StoreModel>(QStringLiteral("Tev"), 99,
                                                          std::vector<std::shared_ptr<EntityDescription>>{}));
        newer.setStorePath(f.storePath());
        ASSERT_TRUE(newer.loadStore().ok());
    }
    f.open();
    ASSERT_TRUE(f.manager->storeLoadFailure());
    EXPECT_EQ(f.manager->storeLoadFailure()->stage, StoreLoadFailure::Stage::leftInPlace);
    EXPECT_FALSE(QDir(f.quarantineRoot()).exists());
    EXPECT_FALSE(f.manager->liveContentCount().ok()) << "a store that is not open counts nothing, not 0";
    EXPECT_FALSE(f.manager->cachedUserProfile());
    EXPECT_EQ(f.manager->retryStoreLoad().kind, StoreLoadOutcome::Kind::failed);

    StoreFixture g;
    g.close();
    QDir().mkpath(g.storePath()); // a folder where the file should be: cannot open
    g.open();
    ASSERT_TRUE(g.manager->storeLoadFailure());
    EXPECT_EQ(g.manager->storeLoadFailure()->stage, StoreLoadFailure::Stage::leftInPlace);
    QDir(g.storePath()).removeRecursively();
    EXPECT_EQ(g.manager->retryStoreLoad().kind, StoreLoadOutcome::Kind::loaded);
    EXPECT_FALSE(g.manager->storeLoadFailure());
}

TEST(CoreDataManagerLoading, FreshStoreFailingAfterTheMoveIsRecoveredByRetryWithoutASecondMove)
{
    // The move succeeds but leaves something unopenable where the fresh store should go.
    auto files = StoreFileOperations::standard();
    auto realMove = files.move;
    int moves = 0;
    files.move = [&moves, realMove](const QString& from, const QString& to, StoreError* error) {
        ++moves;
        const bool ok = realMove(from, to, error);
        if (ok && from.endsWith(QStringLiteral("Tev.sqlite")))
            QDir().mkpath(from);
        return ok;
    };
    StoreFixture f;
    f.close();
    f.writeFile(f.storePath(), QByteArray(5000, '#'));
    f.open(files);
    ASSERT_TRUE(f.manager->storeLoadFailure());
    EXPECT_EQ(f.manager->storeLoadFailure()->stage, StoreLoadFailure::Stage::retryAfterMoveAside);
    const QString quarantine = f.manager->storeLoadFailure()->quarantine;
    EXPECT_TRUE(QFile::exists(quarantine + QStringLiteral("/Tev.sqlite")));
    EXPECT_EQ(f.defaults->string(PendingStoreRecoveryMarker::key), QFileInfo(quarantine).fileName());

    EXPECT_EQ(f.manager->retryStoreLoad().kind, StoreLoadOutcome::Kind::failed);
    QDir(f.storePath()).removeRecursively();
    const int movesBefore = moves;
    auto outcome = f.manager->retryStoreLoad();
    EXPECT_EQ(outcome.kind, StoreLoadOutcome::Kind::recovered);
    EXPECT_EQ(outcome.quarantine, quarantine);
    EXPECT_EQ(moves, movesBefore) << "files already moved are never moved again";
    EXPECT_FALSE(f.manager->storeLoadFailure());
}

TEST(CoreDataManagerLoading, QuarantineIsPrunedOnlyWhenAnAccountHoldsTheData)
{
    for (bool hasAccount : {false, true}) {
        StoreFixture f;
        for (int i = 0; i < 3; ++i) {
            f.close();
            f.writeFile(f.storePath(), QByteArray(5000, char('a' + i)));
            f.open();
            f.manager->setAccountFactsProvider([hasAccount] { return CoreDataManager::AccountFacts{hasAccount, hasAccount}; });
            f.manager->persistentContainer();
        }
        const auto kept = QDir(f.quarantineRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // The provider is installed after the first load, so the first move never prunes.
        EXPECT_EQ(kept.size(), hasAccount ? 2 : 3) << hasAccount;
    }
}

TEST(CoreDataManagerLoading, ContentGenerationCountsContentChangesOnly)
{
    StoreFixture f;
    auto& context = f.context();
    const qint64 start = f.manager->localContentGeneration();
    auto note = context.insert<CDNote>();
    note->setTitle(QStringLiteral("n"));
    context.processPendingChanges();
    EXPECT_EQ(f.manager->localContentGeneration(), start + 1);
    ASSERT_TRUE(f.manager->save(SaveOrigin::cloud));

    note->setNeedsSync(true);
    note->setServerVersion(3);
    context.processPendingChanges();
    EXPECT_EQ(f.manager->localContentGeneration(), start + 1) << "bookkeeping only";
    note->setTitle(QStringLiteral("changed"));
    context.processPendingChanges();
    EXPECT_EQ(f.manager->localContentGeneration(), start + 2);

    context.insert<CDHabitCompletion>();
    context.processPendingChanges();
    EXPECT_EQ(f.manager->localContentGeneration(), start + 2);

    StoreChangeSet reset;
    reset.invalidatedAll = true;
    EXPECT_TRUE(CoreDataManager::isContentChange(reset));
}

TEST(CoreDataManagerLoading, FailureTagsDescribeTheErrorChainAndAccount)
{
    StoreFixture f;
    StoreError error = withChain(StoreError::make(StoreError::cocoaDomain, 134100, {}),
                                 {StoreError::make(StoreError::sqliteDomain, 267, {})});
    auto tags = f.manager->storeFailureTags(error);
    EXPECT_EQ(tags.value(QStringLiteral("core_data_error_domain")), QStringLiteral("NSCocoaErrorDomain"));
    EXPECT_EQ(tags.value(QStringLiteral("core_data_error_code")), QStringLiteral("134100"));
    EXPECT_EQ(tags.value(QStringLiteral("core_data_store_recovery")), QStringLiteral("moveAsideAndRebuild"));
    EXPECT_EQ(tags.value(QStringLiteral("core_data_underlying_domain")), QStringLiteral("NSSQLiteErrorDomain"));
    EXPECT_EQ(tags.value(QStringLiteral("core_data_underlying_code")), QStringLiteral("267"));
    EXPECT_EQ(tags.value(QStringLiteral("core_data_sqlite_code")), QStringLiteral("11"));
    EXPECT_EQ(tags.value(QStringLiteral("is_anonymous")), QStringLiteral("true"));
    f.manager->setAccountFactsProvider([] { return CoreDataManager::AccountFacts{true, true}; });
    tags = f.manager->storeFailureTags(StoreError::make(QStringLiteral("X"), 1, {}));
    EXPECT_EQ(tags.value(QStringLiteral("is_anonymous")), QStringLiteral("false"));
    EXPECT_EQ(tags.value(QStringLiteral("has_credentials")), QStringLiteral("true"));
    EXPECT_FALSE(tags.contains(QStringLiteral("core_data_underlying_domain")));
    EXPECT_FALSE(tags.contains(QStringLiteral("core_data_sqlite_code")));
}
