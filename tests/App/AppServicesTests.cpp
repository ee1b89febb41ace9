// The app's services as the one owner of the store's wiring: built, every hook works; missing,
// every former quiet fallback is reported.

#include "Platform/Foundation/Clock.h"
#include "Platform/Security/KeychainStore.h"
#include "Platform/Telemetry/CrashReporter.h"
#include "TevCore/EncryptionManager.h"
#include "TevMac/Habits/QuitHabitActions.h"
#include "TevMac/Journal/JournalStore.h"
#include "TevMac/Store/NoteRepository.h"
#include "TevMac/Store/QuitHabitRecords.h"
#include "tests/Store/StoreTestSupport.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tev;

namespace {

// Crash reports go to a recording sink, as in a release build where nothing stops at an assert.
struct AppServicesTest : ::testing::Test {
    std::shared_ptr<RecordingSink> reports = std::make_shared<RecordingSink>();

    AppServicesTest()
    {
        CrashReporter& reporter = CrashReporter::shared();
        reporter.resetForTesting();
        reporter.setSink(reports);
        reporter.start([](CrashReporterOptions& o) { o.dsn = QStringLiteral("https://key@crash.invalid/1"); });
    }
    ~AppServicesTest() override
    {
        CrashReporter::shared().close();
        CrashReporter::shared().setSink(nullptr);
        CrashReporter::shared().resetForTesting();
    }

    // What the wiring reports name as missing, in order.
    QStringList missingWiring() const
    {
        QStringList names;
        for (const auto& event : reports->records(QStringLiteral("event"))) {
            const QJsonArray fingerprint = event.value(u"fingerprint").toArray();
            if (fingerprint.size() == 2 && fingerprint[0].toString() == QStringLiteral("store-wiring-missing"))
                names << fingerprint[1].toString();
        }
        return names;
    }

    // One of each write whose wiring used to be optional.
    static void exerciseWiring(CoreDataManager& manager, QuitHabitActions& actions)
    {
        StoreContext& context = manager.viewContext();
        const Uuid series = Uuid::create();
        auto todo = context.insert<CDTodo>();
        todo->setId(series);
        todo->setRepeatSeries(series);
        todo->setNeedsSync(true);
        (void)manager.isLiveSeries(series);
        (void)manager.save(SaveOrigin::local);
        manager.backfillBlobExtrasIfNewBuild();
        const Date now = Clock::current().now();
        const Habit habit = QuitHabitRecords(manager).createQuitHabit(
            QuitHabitDraft{QStringLiteral("Sugar"), now.addingSeconds(-86400), std::nullopt}, now);
        (void)actions.quitHabitEdit(habit, QuitHabitEdit{QStringLiteral("Salt"), std::nullopt, std::nullopt});
    }
};

} // namespace

TEST_F(AppServicesTest, AStoreUsedWithoutTheServicesReportsEachMissingHookOnce)
{
#ifndef QT_NO_DEBUG
    GTEST_SKIP() << "debug builds stop at the assert; the report is the release path";
#endif
    QTemporaryDir dir;
    auto defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
    CoreDataManager::Options options;
    options.storeFolder = dir.filePath(QStringLiteral("store"));
    options.defaults = defaults.get();
    CoreDataManager bare(options);
    QuitHabitActions actions(bare);

    exerciseWiring(bare, actions);
    exerciseWiring(bare, actions);

    QStringList expected{QStringLiteral("to-do series rule lookup"), QStringLiteral("note save hooks"),
                         QStringLiteral("sync request after local saves")};
    for (const QString& entity : CoreDataManager::blobBackfillEntities())
        expected << QStringLiteral("kept-blob back-fill pass of ") + entity;
    expected << QStringLiteral("widget update scheduler of the quit-habit actions");
    QStringList once = missingWiring();
    once.removeDuplicates();
    EXPECT_EQ(once, expected);
    EXPECT_FALSE(defaults->object(CoreDataManager::blobBackfillBuildKey).isValid())
        << "a back-fill that skipped kinds stays due";
}

TEST_F(AppServicesTest, TheServicesWireEveryHookAndAreTheSharedInstances)
{
    storetest::StoreFixture f;
    EXPECT_EQ(&CoreDataManager::shared(), f.manager);
    EXPECT_EQ(&JournalStore::shared(), &f.services->journal());
    EXPECT_EQ(KeychainStore::shared().get(), &f.services->keychain());
    EXPECT_EQ(&EncryptionManager::shared(), &f.services->encryption());

    QSignalSpy syncWanted(f.services.get(), &AppServices::localChangesWantSync);
    QSignalSpy widgets(f.services.get(), &AppServices::widgetsNeedRefresh);
    exerciseWiring(*f.manager, f.services->quitHabitActions());
    EXPECT_EQ(missingWiring(), QStringList());
    EXPECT_GE(syncWanted.count(), 1) << "local saves of dirty rows ask for a sync";
    EXPECT_EQ(widgets.count(), 1);
    EXPECT_TRUE(f.defaults->object(CoreDataManager::blobBackfillBuildKey).isValid());

    f.close();
    EXPECT_FALSE(CoreDataManager::hasShared()) << "no store outlives its services";
}

TEST(AppServicesDeathTest, TheSharedStoreBeforeTheServicesExistIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_FALSE(CoreDataManager::hasShared());
    EXPECT_DEATH(CoreDataManager::shared(), "before the app's services were built");
}
