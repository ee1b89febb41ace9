#include "StoreTestSupport.h"

#include "TevMac/Store/AccountCalendarChoice.h"
#include "TevMac/Store/TodoRepeatBookkeeping.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace tev;
using tev::storetest::StoreFixture;

namespace {

struct HookCounts {
    int willSave = 0;
    int flushed = 0;
    int syncRequests = 0;
};

void installHooks(CoreDataManager& manager, HookCounts& counts)
{
    manager.setSaveHooks({[&] { ++counts.willSave; }, [&] { ++counts.flushed; }, [&] { ++counts.syncRequests; }});
}

using tev::storetest::insertTodo;

} // namespace

// ---- Saving ----------------------------------------------------------------------------------

TEST(CoreDataManagerSave, SyncIsAskedOnlyForLocalEditsOfDirtySyncedRows)
{
    StoreFixture f;
    HookCounts counts;
    installHooks(*f.manager, counts);

    EXPECT_TRUE(f.manager->save(SaveOrigin::local));
    EXPECT_EQ(counts.flushed, 1) << "nothing to save still flushes the staged note writes";
    EXPECT_EQ(counts.willSave, 0);
    EXPECT_EQ(counts.syncRequests, 0);

    struct Case {
        SaveOrigin origin;
        int expectedRequests;
    };
    for (const Case c : {Case{SaveOrigin::local, 1}, Case{SaveOrigin::localHeld, 0}, Case{SaveOrigin::cloud, 0}}) {
        counts = {};
        insertTodo(f.context(), QStringLiteral("t"));
        EXPECT_TRUE(f.manager->save(c.origin));
        EXPECT_EQ(counts.syncRequests, c.expectedRequests) << telemetryText(c.origin).toStdString();
        EXPECT_EQ(counts.willSave, 1);
        EXPECT_EQ(counts.flushed, 1);
    }

    counts = {};
    auto synced = insertTodo(f.context(), QStringLiteral("synced"), false);
    ASSERT_TRUE(f.manager->save(SaveOrigin::cloud));
    f.context().deleteObject(synced);
    EXPECT_TRUE(f.manager->save(SaveOrigin::local));
    EXPECT_EQ(counts.syncRequests, 0) << "an outright delete asks for no sync";

    auto profile = f.manager->userProfile();
    profile->setFirstName(QStringLiteral("Ada"));
    profile->setProfileNeedsSync(true);
    EXPECT_TRUE(f.manager->save(SaveOrigin::local));
    EXPECT_EQ(counts.syncRequests, 0) << "the profile never asks here";
}

TEST(CoreDataManagerSave, InvalidRowsAreHeldBackWithTheirChangesAndTheRestIsSaved)
{
    StoreFixture f;
    auto good = insertTodo(f.context(), QStringLiteral("good"));
    auto bad = f.context().insert<CDNote>();
    bad->setTitle(QStringLiteral("unsaved words"));
    bad->setValue(u"pinOrder", 70000); // outside Integer 16
    EXPECT_FALSE(f.manager->save(SaveOrigin::local));
    EXPECT_FALSE(good->hasChanges()) << "the rest was saved";
    EXPECT_TRUE(bad->isInserted()) << "the invalid row keeps its words for another try";
    EXPECT_EQ(bad->title(), QStringLiteral("unsaved words"));
    EXPECT_EQ(f.manager->saveFailureReportCount(), 1);

    EXPECT_FALSE(f.manager->save(SaveOrigin::local));
    EXPECT_EQ(f.manager->saveFailureReportCount(), 1) << "the same held-back rows are reported once";

    bad->setPinOrder(3);
    EXPECT_TRUE(f.manager->save(SaveOrigin::local));
    auto notes = f.context().count(CDNote::fetchRequest());
    EXPECT_EQ(notes.valueOr(-1), 1);

    auto result = [&] {
        auto again = f.context().insert<CDNote>();
        again->setValue(u"pinOrder", -70000);
        return f.manager->saveRecovering(f.context());
    }();
    EXPECT_TRUE(result.saved);
    EXPECT_EQ(result.recovery, SaveRecovery::setAsideInvalid);
    EXPECT_EQ(result.setAside, QStringList{QStringLiteral("CDNote")});
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, StoreError::validationNumberTooSmall);
}

TEST(CoreDataManagerSave, AFailureKeptForRetryIsReportedOncePerRun)
{
    StoreFixture f;
    f.close();
    QDir().mkpath(f.storePath()); // the store cannot open
    f.open();
    ASSERT_TRUE(f.manager->storeLoadFailure());
    insertTodo(f.context(), QStringLiteral("waits"));
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(f.manager->save(SaveOrigin::local));
    EXPECT_EQ(f.manager->saveFailureReportCount(), 1);
    EXPECT_TRUE(f.manager->lastReportedKeptSaveFailure());

    QDir(f.storePath()).removeRecursively();
    ASSERT_EQ(f.manager->retryStoreLoad().kind, StoreLoadOutcome::Kind::loaded);
    EXPECT_TRUE(f.manager->save(SaveOrigin::local)) << "the kept change is saved once the store opens";
    EXPECT_FALSE(f.manager->lastReportedKeptSaveFailure());
    EXPECT_EQ(f.context().count(CDTodo::fetchRequest()).valueOr(-1), 1);
}

// ---- Profile and clearing ----------------------------------------------------------------------

TEST(CoreDataManagerProfile, CreatedOnceCachedAndResetToFresh)
{
    StoreFixture f;
    HookCounts counts;
    installHooks(*f.manager, counts);
    EXPECT_FALSE(f.manager->cachedUserProfile());
    auto profile = f.manager->userProfile();
    ASSERT_TRUE(profile);
    EXPECT_TRUE(profile->id());
    EXPECT_EQ(profile->lockMode(), QStringLiteral("none"));
    EXPECT_EQ(profile->theme(), QStringLiteral("none"));
    EXPECT_FALSE(profile->hasChanges()) << "saved";
    const int saves = counts.willSave;
    EXPECT_EQ(f.manager->userProfile(), profile);
    EXPECT_EQ(counts.willSave, saves) << "no second save";

    const auto id = profile->id();
    const auto createdAt = profile->createdAt();
    profile->setFirstName(QStringLiteral("Ada"));
    profile->setIsSignedIn(true);
    profile->setHasSeenRecoveryKey(true);
    profile->setProfilePhotoNeedsSync(true);
    profile->setAppLockMode(LockMode::tabs);
    profile->setAppLockedTabs({LockableTab::notes});
    profile->setSyncCursor(42);
    profile->setEventStatesCursor(QStringLiteral("2025-01-01T00:00:00.000Z"));
    f.defaults->set(QStringLiteral("TevPlannerLockMirror.someone"), QStringLiteral("{}"));
    f.defaults->set(QStringLiteral("TevKeepMe"), 1);
    EXPECT_TRUE(profile->resetToFresh());
    EXPECT_FALSE(profile->hasChanges());
    EXPECT_EQ(profile->id(), id);
    EXPECT_EQ(profile->createdAt(), createdAt);
    EXPECT_FALSE(profile->firstName());
    EXPECT_FALSE(profile->isSignedIn());
    EXPECT_FALSE(profile->hasSeenRecoveryKey());
    EXPECT_FALSE(profile->profilePhotoNeedsSync());
    EXPECT_EQ(profile->appLockMode(), LockMode::none);
    EXPECT_FALSE(profile->lockedTabs());
    EXPECT_EQ(profile->syncCursor(), 0);
    EXPECT_EQ(profile->eventStatesCursor(), QStringLiteral("1970-01-01T00:00:00.000Z"));
    EXPECT_EQ(profile->habitCompletionsCursor(), QStringLiteral("1970-01-01T00:00:00.000Z"));
    EXPECT_TRUE(f.defaults->keys(QStringLiteral("TevPlannerLockMirror.")).isEmpty());
    EXPECT_TRUE(f.defaults->string(QStringLiteral("TevKeepMe")));

    f.context().deleteObject(profile);
    EXPECT_FALSE(f.manager->cachedUserProfile()) << "a deleted cached row is not handed out";
    auto replacement = f.manager->userProfile();
    EXPECT_NE(replacement, profile);
}

TEST(CoreDataManagerProfile, OldestRowWinsAndClearingKeepsOnlyIt)
{
    StoreFixture f;
    auto newer = f.context().insert<CDUserProfile>();
    newer->setCreatedAt(Date::fromSecondsSince2001(2000));
    newer->setFirstName(QStringLiteral("newer"));
    auto older = f.context().insert<CDUserProfile>();
    older->setCreatedAt(Date::fromSecondsSince2001(1000));
    older->setId(Uuid::create());
    older->setFirstName(QStringLiteral("older"));
    ASSERT_TRUE(f.manager->save(SaveOrigin::local));
    EXPECT_EQ(f.manager->cachedUserProfile(), older);

    insertTodo(f.context(), QStringLiteral("todo"));
    auto habit = f.context().insert<CDHabit>();
    habit->setMarkedAsDeleted(true);
    f.context().insert<CDEventState>();
    f.context().insert<CDHabitCompletion>();
    ASSERT_TRUE(f.manager->save(SaveOrigin::local));
    f.defaults->set(TodoRepeatBookkeeping::spentIdsPrefix + QStringLiteral(".2025-01-01"), 1);
    const qint64 storeGeneration = f.manager->localStoreGeneration();

    EXPECT_TRUE(f.manager->clearAllLocalData());
    EXPECT_EQ(f.manager->localStoreGeneration(), storeGeneration + 1);
    auto profiles = f.context().fetch<CDUserProfile>(CDUserProfile::fetchRequest());
    ASSERT_EQ(profiles.value().size(), 1u);
    EXPECT_EQ(profiles.value()[0], older);
    EXPECT_FALSE(older->firstName());
    for (const auto& entity : {"CDTodo", "CDHabit", "CDEventState", "CDHabitCompletion"})
        EXPECT_EQ(f.context().count(FetchRequest(QString::fromLatin1(entity))).valueOr(-1), 0) << entity;
    EXPECT_TRUE(f.defaults->keys(QStringLiteral("TodoRepeat.")).isEmpty());
}

TEST(CoreDataManagerProfile, UnavailableStoreGivesDetachedDefaultsAndClearingReportsFailure)
{
    StoreFixture f;
    f.close();
    QDir().mkpath(f.storePath());
    f.open();
    auto a = f.manager->userProfile();
    auto b = f.manager->userProfile();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_FALSE(a->id());
    EXPECT_EQ(a->context(), nullptr);
    EXPECT_EQ(a->appLockMode(), LockMode::none);
    EXPECT_EQ(a->theme(), QStringLiteral("none"));
    EXPECT_FALSE(a->hasCompletedOnboarding());
    EXPECT_FALSE(f.manager->clearAllLocalData());
}

TEST(CoreDataManagerProfile, LiveContentAndSettledTombstones)
{
    StoreFixture f;
    EXPECT_EQ(f.manager->liveContentCount().value(), 0);
    EXPECT_TRUE(f.manager->settledTombstoneCount().isEmpty());
    insertTodo(f.context(), QStringLiteral("live"));
    f.context().insert<CDNote>();
    auto pendingDelete = f.context().insert<CDGoal>();
    pendingDelete->setMarkedAsDeleted(true);
    pendingDelete->setNeedsSync(true);
    auto settled = f.context().insert<CDGoal>();
    settled->setMarkedAsDeleted(true);
    f.context().insert<CDHabitCompletion>();
    f.context().insert<CDEventState>();
    ASSERT_TRUE(f.manager->save(SaveOrigin::local));
    EXPECT_EQ(f.manager->liveContentCount().value(), 2);
    EXPECT_EQ(f.manager->settledTombstoneCount(), (QMap<QString, qint64>{{QStringLiteral("CDGoal"), 1}}));
}

// ---- Pending work and sync metadata -----------------------------------------------------------------

TEST(CoreDataManagerSyncMetadata, UnsyncedChangeCountAndAnyRow)
{
    StoreFixture f;
    EXPECT_EQ(f.manager->unsyncedChangeCount(f.context()), 0);
    auto goal = f.context().insert<CDGoal>();
    goal->setMarkedAsDeleted(true);
    goal->setNeedsSync(true);
    EXPECT_EQ(f.manager->unsyncedChangeCount(f.context()), 1);
    const Predicate neverSyncedTombstones = Predicate::equals(QStringLiteral("markedAsDeleted"), true)
        && Predicate::equals(QStringLiteral("needsSync"), true) && Predicate::equals(QStringLiteral("serverVersion"), 0);
    EXPECT_TRUE(f.manager->anyRow(neverSyncedTombstones, false));
    goal->setServerVersion(4);
    EXPECT_FALSE(f.manager->anyRow(neverSyncedTombstones, false));

    auto pendingOrder = f.context().insert<CDEventState>();
    pendingOrder->setSortOrderSync(1);
    EXPECT_EQ(f.manager->unsyncedChangeCount(f.context()), 2);
    pendingOrder->setNeedsSync(true);
    EXPECT_EQ(f.manager->unsyncedChangeCount(f.context()), 2) << "counted in the first group only";

    auto profile = f.context().insert<CDUserProfile>();
    profile->setProfileNeedsSync(true);
    profile->setProfilePhotoNeedsSync(true);
    EXPECT_EQ(f.manager->unsyncedChangeCount(f.context()), 4);
}

TEST(CoreDataManagerSyncMetadata, LocalSyncMetadataSplitsLiveAndSoftDeletedRows)
{
    StoreFixture f;
    const Uuid series = Uuid::create();
    auto live = insertTodo(f.context(), QStringLiteral("live"));
    live->setServerVersion(7);
    auto gone = insertTodo(f.context(), QStringLiteral("gone"));
    gone->setMarkedAsDeleted(true);
    gone->setRepeatSeries(series);
    auto undated = insertTodo(f.context(), QStringLiteral("undated"));
    undated->setLastModified(std::nullopt);
    const std::vector<Uuid> ids{*live->id(), *gone->id(), *undated->id(), Uuid::create()};

    EXPECT_TRUE(f.manager->localSyncMetadata(QStringLiteral("todo"), {}).live.isEmpty());
    EXPECT_TRUE(f.manager->localSyncMetadata(QStringLiteral("unknownKind"), ids).live.isEmpty());
    auto maps = f.manager->localSyncMetadata(QStringLiteral("todo"), ids);
    ASSERT_EQ(maps.live.size(), 1);
    EXPECT_EQ(maps.live.value(*live->id()).serverVersion, 7);
    EXPECT_TRUE(maps.live.value(*live->id()).needsSync);
    ASSERT_EQ(maps.softDeleted.size(), 1);
    EXPECT_TRUE(maps.softDeleted.value(*gone->id()).isInRepeatSeries);
    EXPECT_TRUE(f.manager->localSyncMetadata(QStringLiteral("goal"), ids).live.isEmpty());
}

TEST(CoreDataManagerSyncMetadata, ServerVersionStampsAndSeriesLookups)
{
    StoreFixture f;
    HookCounts counts;
    installHooks(*f.manager, counts);
    auto todo = insertTodo(f.context(), QStringLiteral("t"));
    ASSERT_TRUE(f.manager->save(SaveOrigin::cloud));
    counts = {};
    f.manager->setServerVersion(3, Uuid::create(), CDTodo::entityName(), false);
    EXPECT_EQ(counts.willSave, 0) << "no row: nothing saved";
    f.manager->setServerVersion(9, *todo->id(), CDTodo::entityName(), false);
    EXPECT_EQ(todo->serverVersion(), 9);
    EXPECT_FALSE(todo->hasChanges());
    EXPECT_TRUE(todo->needsSync()) << "left as it was";

    const Uuid series = Uuid::create();
    auto member = insertTodo(f.context(), QStringLiteral("member"));
    member->setRepeatSeries(series);
    member->setMarkedAsDeleted(true);
    EXPECT_TRUE(f.manager->isSeriesIdTaken(series).value()) << "soft-deleted rows count";
    EXPECT_TRUE(f.manager->isSeriesIdTaken(*todo->id()).value());
    EXPECT_FALSE(f.manager->isSeriesIdTaken(Uuid::create()).value());
    f.manager->setSeriesRuleLookup([](const Uuid&) { return true; });
    EXPECT_FALSE(f.manager->isLiveSeries(series)) << "only soft-deleted rows";
    member->setMarkedAsDeleted(false);
    EXPECT_TRUE(f.manager->isLiveSeries(series));
    f.manager->setSeriesRuleLookup([](const Uuid&) { return false; }); // rule repeats never
    EXPECT_FALSE(f.manager->isLiveSeries(series));
}

// ---- Kept server-document extras -------------------------------------------------------------------

TEST(CoreDataManagerKeptBlob, WritesOnlyRealChanges)
{
    StoreFixture f;
    auto goal = f.context().insert<CDGoal>();
    ASSERT_TRUE(f.manager->save(SaveOrigin::cloud));
    CoreDataManager::updateKeptBlob(*goal, std::nullopt);
    EXPECT_FALSE(goal->hasChanges());
    CoreDataManager::updateKeptBlob(*goal, CoreDataManager::KeptBlob{"{\"a\":1}", "{}"});
    EXPECT_EQ(goal->blobRawJSON(), QByteArray("{\"a\":1}"));
    ASSERT_TRUE(f.manager->save(SaveOrigin::cloud));
    CoreDataManager::updateKeptBlob(*goal, CoreDataManager::KeptBlob{"{\"a\":1}", "{}"});
    EXPECT_FALSE(goal->hasChanges());
    CoreDataManager::updateKeptBlob(*goal, std::nullopt);
    EXPECT_FALSE(goal->blobRawJSON());
    EXPECT_FALSE(goal->blobRawKnownJSON());
}

TEST(CoreDataManagerKeptBlob, BackfillRunsOncePerBuildAndKeepsTheSyncClock)
{
    StoreFixture f;
    const Date clock = Date::fromSecondsSince2001(5000);
    auto edited = f.context().insert<CDGoal>();
    edited->setTitle(QStringLiteral("local edit"));
    edited->setNeedsSync(true);
    edited->setServerVersion(4);
    edited->setLastModified(clock);
    edited->setBlobRawJSON(QByteArray("{\"title\":\"x\",\"newField\":1}"));
    edited->setBlobRawKnownJSON(QByteArray("{\"title\":\"x\"}"));
    auto noKnown = f.context().insert<CDGoal>();
    noKnown->setBlobRawJSON(QByteArray("{}"));
    auto deleted = f.context().insert<CDGoal>();
    deleted->setMarkedAsDeleted(true);
    deleted->setBlobRawJSON(QByteArray("{}"));
    deleted->setBlobRawKnownJSON(QByteArray("{}"));
    ASSERT_TRUE(f.manager->save(SaveOrigin::cloud));

    int visits = 0;
    f.manager->setBlobBackfillPass(CDGoal::entityName(), [&](StoreObject& row, const QByteArray&, const QByteArray&) {
        ++visits;
        CoreDataManager::KeptBlobRederivation r;
        r.apply = [&row] {
            row.setValue(u"kind", QStringLiteral("countdown")); // the newly known member
            row.setValue(u"lastModified", Date::now());         // an apply may stamp: undone
            row.setValue(u"needsSync", false);
        };
        r.stillHasExtras = false;
        return std::optional<CoreDataManager::KeptBlobRederivation>(r);
    });
    f.manager->backfillBlobExtrasIfNewBuild();
    EXPECT_EQ(visits, 1) << "only live rows holding both kept forms";
    EXPECT_EQ(edited->kind(), QStringLiteral("countdown"));
    EXPECT_EQ(edited->title(), QStringLiteral("local edit"));
    EXPECT_TRUE(edited->needsSync());
    EXPECT_EQ(edited->serverVersion(), 4);
    EXPECT_EQ(edited->lastModified(), clock);
    EXPECT_FALSE(edited->blobRawJSON()) << "no extras left";
    EXPECT_FALSE(edited->hasChanges()) << "saved";
    EXPECT_EQ(f.defaults->string(CoreDataManager::blobBackfillBuildKey), CoreDataManager::currentBuildStamp());

    f.manager->backfillBlobExtrasIfNewBuild();
    EXPECT_EQ(visits, 1) << "same build: nothing runs";
}

// ---- Lock settings --------------------------------------------------------------------------------

TEST(LockSettings, ModeAndSectionsReadAndWriteTheirStoredForms)
{
    StoreFixture f;
    auto profile = f.manager->userProfile();
    struct ModeCase {
        std::optional<QString> stored;
        LockMode expected;
    };
    for (const auto& c : {ModeCase{std::nullopt, LockMode::none}, ModeCase{QStringLiteral("App"), LockMode::none},
                          ModeCase{QStringLiteral("whatever"), LockMode::none}, ModeCase{QStringLiteral("app"), LockMode::app},
                          ModeCase{QStringLiteral("tabs"), LockMode::tabs}}) {
        profile->setLockMode(c.stored);
        EXPECT_EQ(profile->appLockMode(), c.expected) << c.stored.value_or(QStringLiteral("<absent>")).toStdString();
    }

    profile->setLockedTabs(QStringLiteral(" notes ,,today\t, calendar,notes"));
    EXPECT_EQ(profile->appLockedTabs(), (QSet<LockableTab>{LockableTab::notes, LockableTab::today}));
    profile->setLockedTabs(QStringLiteral("notes\n"));
    EXPECT_TRUE(profile->appLockedTabs().isEmpty()) << "line breaks are not trimmed";

    profile->setAppLockedTabs({LockableTab::today, LockableTab::habits, LockableTab::goals});
    EXPECT_EQ(profile->lockedTabs(), QStringLiteral("goals,habits,today"));
    profile->setAppLockMode(LockMode::tabs);
    EXPECT_EQ(profile->lockedTabs(), QStringLiteral("goals,habits,today")) << "tabs keeps the sections";
    profile->setAppLockMode(LockMode::app);
    EXPECT_FALSE(profile->lockedTabs());
    profile->setAppLockedTabs({});
    EXPECT_FALSE(profile->lockedTabs());
    EXPECT_TRUE(profile->appLockedTabs().isEmpty());
    EXPECT_EQ(displayName(LockableTab::today), QStringLiteral("Calendar"));
    EXPECT_FALSE(lockModeFromRaw(QStringLiteral("Tabs")));
}

// ---- Calendar choice ---------------------------------------------------------------------------------

TEST(AccountCalendarChoice, FindsTheKeptCalendarByTitleAndAccount)
{
    using C = AccountCalendarChoice::Candidate;
    const AccountCalendarChoice choice{QStringLiteral("Work"), QStringLiteral("iCloud")};
    struct Case {
        const char* name;
        std::vector<C> candidates;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"empty", {}, std::nullopt},
        {"exact beats title-only", {{"1", "Work", "Google"}, {"2", "Work", "iCloud"}}, QStringLiteral("2")},
        {"first exact wins", {{"1", "Work", "iCloud"}, {"2", "Work", "iCloud"}}, QStringLiteral("1")},
        {"moved account, unique title", {{"1", "Home", "iCloud"}, {"2", "Work", "Exchange"}}, QStringLiteral("2")},
        {"ambiguous title", {{"1", "Work", "Google"}, {"2", "Work", "Exchange"}}, std::nullopt},
        {"case matters", {{"1", "work", "iCloud"}}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccountCalendarChoice::calendarId(choice, c.candidates), c.expected) << c.name;
}

TEST(CoreDataModels, EachFetchRequestSeesOnlyItsOwnEntity)
{
    StoreFixture f;
    f.context().insert<CDTodo>();
    f.context().insert<CDNote>();
    f.context().insert<CDNote>();
    EXPECT_EQ(f.context().fetch<CDTodo>(CDTodo::fetchRequest()).value().size(), 1u);
    EXPECT_EQ(f.context().fetch<CDNote>(CDNote::fetchRequest()).value().size(), 2u);
    EXPECT_FALSE(f.context().fetch<CDNote>(CDTodo::fetchRequest()).ok()) << "typed fetch of another entity is refused";
    EXPECT_EQ(f.context().insert<CDJournalEntry>()->schemaVersion(), 1);
}
