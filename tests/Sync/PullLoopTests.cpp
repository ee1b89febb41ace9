#include "PullTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <map>
#include <set>

namespace PullLoopTests {
using namespace tev;
using namespace tev::synctest;

using PullLoop = SyncFixture;

TEST_F(PullLoop, AnEditOnOneDeviceLandsOnTheOtherAndASecondPullDownloadsNothing)
{
    auto a = device(QStringLiteral("a"));
    auto b = device(QStringLiteral("b"));
    auto todo = addTodo(*a, QStringLiteral("Buy milk"));
    ASSERT_TRUE(a->cycle().ok());
    editTodo(*a, *todo, QStringLiteral("Buy oat milk"));
    ASSERT_TRUE(a->cycle().ok());

    auto pulled = runPull(*b);
    ASSERT_TRUE(pulled.ok()) << pulled.error().message.toStdString();
    EXPECT_TRUE(pulled.value());
    auto landed = b->services->todos().todoRowIncludingDeleted(*todo->id()).value();
    ASSERT_TRUE(landed);
    EXPECT_EQ(landed->title(), QStringLiteral("Buy oat milk"));
    EXPECT_EQ(landed->serverVersion(), 2);
    EXPECT_FALSE(landed->needsSync());
    EXPECT_EQ(cursorOf(*b), server->cursor(account.userId));
    auto& pull = pullOf(*b);
    EXPECT_FALSE(pull.walkIsPartial());
    EXPECT_TRUE(pull.lastCleanPullConclusionAt().has_value());
    EXPECT_FALSE(b->services->sync().progress().isActive());

    // Rewinding to the start offers the same version again: it is known and not downloaded.
    b->store().userProfile()->setSyncCursor(0);
    server->clearRequests();
    ASSERT_TRUE(runPull(*b).ok());
    EXPECT_EQ(requestsUnder(*server, QStringLiteral("/sync/download/")), 0);
}

TEST_F(PullLoop, LastWriterWinsBetweenADirtyLocalRowAndThePulledVersion)
{
    auto a = device(QStringLiteral("a"));
    auto b = device(QStringLiteral("b"));
    auto older = addTodo(*a, QStringLiteral("older on a"));
    auto newer = addTodo(*a, QStringLiteral("newer on a"));
    ASSERT_TRUE(a->cycle().ok());
    ASSERT_TRUE(runPull(*b).ok());

    // b edits both; a then edits the second again, later than b.
    auto bOlder = b->services->todos().todoRowIncludingDeleted(*older->id()).value();
    auto bNewer = b->services->todos().todoRowIncludingDeleted(*newer->id()).value();
    bOlder->setTitle(QStringLiteral("b wins"));
    bOlder->setLastModified(Date::fromSecondsSince2001(Date::now().secondsSince2001() + 3600));
    bOlder->setNeedsSync(true);
    bNewer->setTitle(QStringLiteral("b loses"));
    bNewer->setLastModified(Date::fromSecondsSince2001(Date::now().secondsSince2001() - 3600));
    bNewer->setNeedsSync(true);
    b->store().save(SaveOrigin::local);
    editTodo(*a, *older, QStringLiteral("a loses"));
    editTodo(*a, *newer, QStringLiteral("a wins"));
    ASSERT_TRUE(a->cycle().ok());

    ASSERT_TRUE(runPull(*b).ok());
    EXPECT_EQ(bOlder->title(), QStringLiteral("b wins"));
    EXPECT_TRUE(bOlder->needsSync());
    EXPECT_EQ(bOlder->serverVersion(), 2); // adopted, so the edit commits against it
    EXPECT_EQ(bNewer->title(), QStringLiteral("a wins"));
    EXPECT_FALSE(bNewer->needsSync());

    // Both rows were dirty an hour from the server's clock; only the kept edit is a downgrade.
    const auto crossClock = b->telemetry->withMessage(QStringLiteral("LWW resolver: cross-clock delta > 60s"));
    ASSERT_EQ(crossClock.size(), 2u);
    std::map<QString, QString> directions;
    for (const auto& r : crossClock)
        directions[r.data.value(QStringLiteral("entityId")).toString()] = r.data.value(QStringLiteral("direction")).toString();
    EXPECT_EQ(directions[older->id()->uuidString()], QStringLiteral("server_behind"));
    EXPECT_EQ(directions[newer->id()->uuidString()], QStringLiteral("server_ahead"));
    const auto downgrade = b->telemetry->withMessage(
        QStringLiteral("D4-P0-3 late LWW downgrade: user edited during decrypt await; acknowledge-only"));
    ASSERT_EQ(downgrade.size(), 1u);
    EXPECT_EQ(downgrade[0].data.value(QStringLiteral("entityId")).toString(), older->id()->uuidString());
    EXPECT_EQ(downgrade[0].data.value(QStringLiteral("version")).toString(), QStringLiteral("2"));
}

TEST_F(PullLoop, ANoteEditedOnBothDevicesForksAConflictedCopy)
{
    auto a = device(QStringLiteral("a"));
    auto b = device(QStringLiteral("b"));
    auto note = addNote(*a, QStringLiteral("Trip"));
    ASSERT_TRUE(a->cycle().ok());
    ASSERT_TRUE(runPull(*b).ok());
    auto bNote = b->services->notes().noteRowIncludingDeleted(*note->id()).value();
    ASSERT_TRUE(bNote);

    note->setTitle(QStringLiteral("Trip to Oslo"));
    note->setLastModified(Date::now());
    note->setNeedsSync(true);
    a->store().save(SaveOrigin::local);
    ASSERT_TRUE(a->cycle().ok());
    bNote->setTitle(QStringLiteral("Trip to Bergen"));
    bNote->setLastModified(Date::now());
    bNote->setNeedsSync(true);
    b->store().save(SaveOrigin::local);

    ASSERT_TRUE(runPull(*b).ok());
    EXPECT_EQ(bNote->title(), QStringLiteral("Trip to Oslo"));
    EXPECT_EQ(pullOf(*b).lastCounters().conflictsForked, 1);
    const auto titles = [&] {
        QStringList all;
        for (const auto& row : b->services->notes().activeNoteRowsByTitle().valueOr({}))
            all << row->title().value_or(QString());
        return all;
    }();
    EXPECT_TRUE(titles.contains(QStringLiteral("Trip to Bergen (Conflicted copy)"))) << titles.join(u',').toStdString();
    const auto forked = b->telemetry->withMessage(
        QStringLiteral("Multi-device note conflict: forked local edit into a Conflicted copy; cloud wins original"));
    ASSERT_EQ(forked.size(), 1u);
    EXPECT_EQ(forked[0].category, QStringLiteral("sync.pull"));
    EXPECT_EQ(forked[0].data.value(QStringLiteral("entityId")).toString(), note->id()->uuidString());
    EXPECT_EQ(forked[0].data.value(QStringLiteral("version")).toString(), QStringLiteral("2"));
}

TEST_F(PullLoop, ARemoteDeleteRemovesCleanRowsAndKeepsUnsentEdits)
{
    auto a = device(QStringLiteral("a"));
    auto b = device(QStringLiteral("b"));
    auto clean = addTodo(*a, QStringLiteral("clean"));
    auto edited = addTodo(*a, QStringLiteral("edited"));
    auto note = addNote(*a, QStringLiteral("Words"));
    ASSERT_TRUE(a->cycle().ok());
    ASSERT_TRUE(runPull(*b).ok());

    auto bEdited = b->services->todos().todoRowIncludingDeleted(*edited->id()).value();
    editTodo(*b, *bEdited, QStringLiteral("edited on b"));
    auto bNote = b->services->notes().noteRowIncludingDeleted(*note->id()).value();
    bNote->setTitle(QStringLiteral("Words kept"));
    bNote->setLastModified(Date::now());
    bNote->setNeedsSync(true);
    b->store().save(SaveOrigin::local);
    for (StoreObject* row : {static_cast<StoreObject*>(clean.get()), static_cast<StoreObject*>(edited.get()),
                             static_cast<StoreObject*>(note.get())})
        deleteLocally(*a, *row);
    ASSERT_TRUE(a->cycle().ok());

    ASSERT_TRUE(runPull(*b).ok());
    EXPECT_FALSE(b->services->todos().todoRowIncludingDeleted(*clean->id()).value());
    EXPECT_FALSE(b->services->todos().todoRowIncludingDeleted(*edited->id()).value());
    EXPECT_FALSE(b->services->notes().noteRowIncludingDeleted(*note->id()).value());
    // The unsent to-do edit lives on as a new document; the note's words as a copy.
    EXPECT_EQ(bEdited->title(), QStringLiteral("edited on b"));
    EXPECT_NE(*bEdited->id(), *edited->id());
    EXPECT_EQ(bEdited->serverVersion(), 0);
    EXPECT_TRUE(bEdited->needsSync());
    QStringList titles;
    for (const auto& row : b->services->notes().activeNoteRowsByTitle().valueOr({}))
        titles << row->title().value_or(QString());
    EXPECT_TRUE(titles.contains(QStringLiteral("Words kept (Conflicted copy)"))) << titles.join(u',').toStdString();
}

TEST_F(PullLoop, ConcurrentCallersShareOnePullAndSignOutResetsItsState)
{
    auto a = device(QStringLiteral("a"));
    auto b = device(QStringLiteral("b"));
    addTodo(*a, QStringLiteral("one"));
    ASSERT_TRUE(a->cycle().ok());
    auto& pull = pullOf(*b);
    std::optional<Result<bool>> first, second;
    auto run = [&](std::optional<Result<bool>>& into) -> QCoro::Task<> {
        auto task = pull.runPull(false);
        into = co_await std::move(task);
    };
    auto one = run(first);
    auto two = run(second);
    blockingWait(std::move(one));
    blockingWait(std::move(two));
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->ok() && second->ok());
    EXPECT_TRUE(first->value());
    EXPECT_FALSE(second->value());
    EXPECT_EQ(server->requestCount(QStringLiteral("/sync/pull")), 1);

    blockingWait(pull.resetForSignOut());
    EXPECT_EQ(cursorOf(*b), 0);
    EXPECT_FALSE(pull.lastCleanPullConclusionAt());
    EXPECT_TRUE(b->defaults->keys(SyncPullService::knownKindsPrefix).isEmpty());
}

TEST_F(PullLoop, WithoutASessionItFailsAndTouchesNothing)
{
    auto b = device(QStringLiteral("b"));
    auto& pull = pullOf(*b);
    pull.setSession(nullptr);
    auto result = blockingWait(pull.runPull(true));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, QStringLiteral("Not signed in"));
    EXPECT_FALSE(pull.walkIsPartial());
    EXPECT_EQ(server->requestCount(QStringLiteral("/sync/pull")), 0);
}

TEST_F(PullLoop, AnEmptyPageThatPromisesMoreDoesNotHoldThePullOnOneCursor)
{
    auto b = device(QStringLiteral("b"));
    const QByteArray empty = R"({"entities":[],"hasMore":true,"nextSequence":null,"total":null})";
    auto fault = testbackend::Fault::respond(QStringLiteral("/sync/pull"), 200, empty);
    fault.remaining = 1000;
    server->injectFault(fault);
    auto result = runPull(*b);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, QStringLiteral("feed_stalled"));
    EXPECT_EQ(server->requestCount(QStringLiteral("/sync/pull")), 2);
    EXPECT_TRUE(pullOf(*b).walkIsPartial());
}

// A page is one save: its rows and the cursor past it land together. A page with a row that
// fails is not saved by the pull and keeps the cursor before it; the next pull saves it whole.
TEST_F(PullLoop, APulledPageIsSavedWholeOrNotAtAll)
{
    auto a = device(QStringLiteral("a"));
    auto b = device(QStringLiteral("b"));
    std::vector<Uuid> ids;
    for (const char* title : {"one", "two", "three"})
        ids.push_back(*addTodo(*a, QString::fromLatin1(title))->id());
    ASSERT_TRUE(a->cycle().ok());

    std::vector<StoreChangeSet> saves;
    QObject::connect(&b->context(), &StoreContext::didSave, &b->context(),
                     [&](const StoreChangeSet& saved) { saves.push_back(saved); });
    const auto savedTodos = [&] {
        std::set<Uuid> landed;
        for (const auto& saved : saves)
            for (const auto& ref : saved.inserted)
                if (ref.entityName == CDTodo::entityName() && ref.id)
                    landed.insert(*ref.id);
        return landed;
    };
    const qint64 before = cursorOf(*b);
    auto fault = testbackend::Fault::respond(QStringLiteral("/sync/download/") + ids[1].uuidString().toLower(), 404,
                                             R"({"error":{"code":"not_found","message":"gone"}})");
    fault.remaining = 1;
    server->injectFault(fault);
    ASSERT_FALSE(runPull(*b).ok());
    EXPECT_TRUE(savedTodos().empty()) << "nothing of the failed page was saved";
    EXPECT_EQ(b->store().userProfile()->committedValue(u"syncCursor").toInteger(), before);

    ASSERT_TRUE(runPull(*b).ok());
    EXPECT_EQ(savedTodos(), std::set<Uuid>(ids.begin(), ids.end()));
    const auto withTodos = std::count_if(saves.begin(), saves.end(), [](const StoreChangeSet& saved) {
        return std::any_of(saved.inserted.begin(), saved.inserted.end(),
                           [](const StoreObjectRef& ref) { return ref.entityName == CDTodo::entityName(); });
    });
    EXPECT_EQ(withTodos, 1) << "the page and its cursor in one save";
    EXPECT_EQ(b->store().userProfile()->committedValue(u"syncCursor").toInteger(), server->cursor(account.userId));
    for (const auto& id : ids)
        EXPECT_TRUE(b->services->todos().todoRowIncludingDeleted(id).value());
}

} // namespace PullLoopTests
