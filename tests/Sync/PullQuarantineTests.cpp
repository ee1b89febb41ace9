#include "PullTestSupport.h"

namespace PullQuarantineTests {
using namespace tev;
using namespace tev::synctest;

using PullQuarantine = SyncFixture;

// A row whose blob keeps failing stops the pull twice, is quarantined on its third strike,
// is skipped without download while the server offers that version, and is fetched again
// once a newer version arrives.
TEST_F(PullQuarantine, ARowThatKeepsFailingIsQuarantinedAfterThreeStrikes)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        bool stuckReport; // a decrypt failure names the stuck row; a download failure does not
    };
    const Case cases[] = {{"missing blob", 404, R"({"error":{"code":"not_found","message":"gone"}})", false},
                          {"undecryptable blob", 200, QByteArray(64, 'x'), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = device(QStringLiteral("a"));
        auto b = device(QStringLiteral("b"));
        auto todo = addTodo(*a, QStringLiteral("stuck"));
        ASSERT_TRUE(a->cycle().ok());
        const Uuid id = *todo->id();
        const QString path = QStringLiteral("/sync/download/") + id.uuidString().toLower();
        auto fault = testbackend::Fault::respond(path, c.status, c.body);
        fault.remaining = 3;
        server->injectFault(fault);

        const qint64 before = cursorOf(*b);
        for (int strike = 1; strike <= 2; ++strike) {
            ASSERT_FALSE(runPull(*b).ok()) << strike;
            EXPECT_EQ(cursorOf(*b), before);
            ASSERT_TRUE(pullOf(*b).quarantineEntry(id));
            EXPECT_EQ(pullOf(*b).quarantineEntry(id)->strikes, strike);
        }
        const QString stuck = QStringLiteral("Stuck row blocking pull cycle");
        ASSERT_EQ(b->telemetry->withMessage(stuck).size(), c.stuckReport ? 2u : 0u);
        if (c.stuckReport) {
            const auto crumb = b->telemetry->withMessage(stuck).front();
            EXPECT_EQ(crumb.level, CrashLevel::Error);
            EXPECT_EQ(crumb.category, QStringLiteral("sync.pull"));
            EXPECT_EQ(crumb.data.value(QStringLiteral("entityId")).toString(), id.uuidString());
            EXPECT_EQ(crumb.data.value(QStringLiteral("kind")).toString(), QStringLiteral("<unknown_at_decrypt_stage>"));
            EXPECT_EQ(crumb.data.value(QStringLiteral("stage")).toString(), QStringLiteral("decrypt"));
            const auto grouped = std::count_if(b->telemetry->records.begin(), b->telemetry->records.end(), [](const auto& r) {
                return r.fingerprint == QStringList{QStringLiteral("sync_pull_stuck_row"),
                                                    QStringLiteral("<unknown_at_decrypt_stage>"), QStringLiteral("decrypt")};
            });
            EXPECT_EQ(grouped, 2);
        }
        auto third = runPull(*b);
        ASSERT_TRUE(third.ok()) << third.error().message.toStdString();
        EXPECT_EQ(pullOf(*b).quarantineEntry(id)->strikes, 3);
        const auto quarantined = b->telemetry->withMessage(
            QStringLiteral("Row quarantined after 3 consecutive failures — skipped until a newer version or a new build"));
        ASSERT_EQ(quarantined.size(), 1u);
        EXPECT_EQ(quarantined[0].level, CrashLevel::Warning);
        EXPECT_EQ(quarantined[0].data.value(QStringLiteral("failureCount")).toString(), QStringLiteral("3"));
        EXPECT_TRUE(std::any_of(b->telemetry->records.begin(), b->telemetry->records.end(), [&](const auto& r) {
            return r.fingerprint == QStringList{QStringLiteral("sync_pull_quarantined"), id.uuidString()}
                && r.data.value(QStringLiteral("failureCount")).toString() == QStringLiteral("3");
        }));
        const auto completed = b->telemetry->withMessage(QStringLiteral("pullIfNeeded completed"));
        ASSERT_EQ(completed.size(), 1u); // only the pull that reached the end of the feed
        EXPECT_EQ(completed[0].data.value(QStringLiteral("finalCursor")).toLongLong(), server->cursor(account.userId));
        EXPECT_EQ(completed[0].data.value(QStringLiteral("pageCount")).toInt(), 1);
        EXPECT_EQ(cursorOf(*b), server->cursor(account.userId));
        EXPECT_FALSE(b->services->todos().todoRowIncludingDeleted(id).value());

        // Offered again (a rewind), the quarantined version is skipped without download.
        b->store().userProfile()->setSyncCursor(0);
        server->clearRequests();
        ASSERT_TRUE(runPull(*b).ok());
        EXPECT_EQ(requestsUnder(*server, path), 0);
        const auto routing = b->telemetry->withMessage(QStringLiteral("live row routing"));
        ASSERT_FALSE(routing.empty());
        // The quarantined row, and the rows of earlier cases that are already here.
        EXPECT_GE(routing.back().data.value(QStringLiteral("skippedAlreadyHave")).toInt(), 1);
        EXPECT_EQ(routing.back().data.value(QStringLiteral("fetchAndApply")).toInt(), 0);

        // A newer version is fetched, lands, and clears the entry.
        editTodo(*a, *todo, QStringLiteral("unstuck"));
        ASSERT_TRUE(a->cycle().ok());
        ASSERT_TRUE(runPull(*b).ok());
        auto landed = b->services->todos().todoRowIncludingDeleted(id).value();
        ASSERT_TRUE(landed);
        EXPECT_EQ(landed->title(), QStringLiteral("unstuck"));
        EXPECT_FALSE(pullOf(*b).quarantineEntry(id));
        server->clearFaults();
    }
}

TEST_F(PullQuarantine, NetworkFailuresAndChunkWideDecryptFailuresCountNoStrikes)
{
    std::vector<PullRowFailure> dropped(2);
    for (auto& f : dropped)
        f.entityId = Uuid::create();
    PullQuarantineLedger::Entries entries;
    auto verdict = PullQuarantineLedger::recordFailures(entries, {dropped[0]}, 3, QStringLiteral("1.0+1"));
    EXPECT_TRUE(verdict.stillBlocking);
    EXPECT_TRUE(entries.isEmpty());

    for (auto& f : dropped)
        f.stage = PullRowError::Stage::decrypt;
    verdict = PullQuarantineLedger::recordFailures(entries, dropped, 2, QStringLiteral("1.0+1"));
    EXPECT_TRUE(verdict.chunkWide);
    EXPECT_TRUE(entries.isEmpty());
    // One row of one is the row's own problem.
    verdict = PullQuarantineLedger::recordFailures(entries, {dropped[0]}, 1, QStringLiteral("1.0+1"));
    EXPECT_EQ(entries.size(), 1);
    // A failure of another version starts again at one strike.
    PullRowFailure newer = dropped[0];
    newer.version = 7;
    entries[dropped[0].entityId.uuidString()].strikes = 3;
    EXPECT_EQ(PullQuarantineLedger::recordFailure(entries, newer, QStringLiteral("1.0+1")), 1);
}

TEST_F(PullQuarantine, ANewBuildDropsOldEntriesAndRewindsBehindTheEarliestQuarantinedRow)
{
    struct Case {
        std::vector<std::pair<qint64, qint64>> entries; // sequence, strikes (build "old")
        qint64 cursor;
        std::optional<qint64> target;
    };
    const Case cases[] = {{{{500, 3}}, 900, 499}, {{{500, 3}}, 400, std::nullopt}, {{{500, 2}}, 900, std::nullopt},
                          {{{0, 4}}, 10, 0}, {{{300, 3}, {120, 3}}, 900, 119}};
    for (const auto& c : cases) {
        PullQuarantineLedger::Entries entries;
        for (const auto& [sequence, strikes] : c.entries)
            entries.insert(Uuid::create().uuidString(),
                           PullQuarantineLedger::Entry{5, sequence, Date::now(), strikes, QStringLiteral("old"), {}});
        entries.insert(QStringLiteral("KEPT"), PullQuarantineLedger::Entry{5, 1, Date::now(), 3, QStringLiteral("new"), {}});
        EXPECT_EQ(PullQuarantineLedger::rewindTargetForNewBuild(entries, QStringLiteral("new"), c.cursor), c.target);
        EXPECT_EQ(entries.keys(), QStringList{QStringLiteral("KEPT")});
    }

    // On a device: the pull rewinds, fetches the row again and stores the known kinds once.
    auto a = device(QStringLiteral("a"));
    auto b = device(QStringLiteral("b"));
    auto todo = addTodo(*a, QStringLiteral("old build could not read me"));
    ASSERT_TRUE(a->cycle().ok());
    auto& pull = pullOf(*b);
    pull.setBuildIdentity(QStringLiteral("1.0+10"));
    auto fault = testbackend::Fault::respond(QStringLiteral("/sync/download/"), 404);
    fault.remaining = 3;
    server->injectFault(fault);
    for (int i = 0; i < 3; ++i)
        (void)runPull(*b);
    ASSERT_FALSE(b->services->todos().todoRowIncludingDeleted(*todo->id()).value());
    pull.setBuildIdentity(QStringLiteral("1.1+11"));
    const qint64 cursorBefore = cursorOf(*b);
    ASSERT_TRUE(runPull(*b).ok());
    const auto rewound = b->telemetry->withMessage(
        QStringLiteral("New build — rewinding the cursor to retry rows an older build quarantined"));
    ASSERT_EQ(rewound.size(), 1u);
    EXPECT_EQ(rewound[0].data.value(QStringLiteral("fromCursor")).toLongLong(), cursorBefore);
    EXPECT_LT(rewound[0].data.value(QStringLiteral("toCursor")).toLongLong(), cursorBefore);
    EXPECT_TRUE(b->services->todos().todoRowIncludingDeleted(*todo->id()).value());
    EXPECT_FALSE(pull.quarantineEntry(*todo->id()));
}

TEST_F(PullQuarantine, TheLedgerIsStoredPerUserAndLegacyCountsMigrateOnce)
{
    auto d = device();
    const auto ledger = d->services->sync().pull().ledger();
    const QString suffixKey = ledger.storageKey();
    const QString legacyKey = QString(suffixKey).replace(PullQuarantineLedger::keyPrefix, PullQuarantineLedger::legacyPrefix);
    d->defaults->set(legacyKey, QVariantMap{{QStringLiteral("A"), 2}, {QStringLiteral("B"), 4}});
    const auto loaded = ledger.load();
    ASSERT_EQ(loaded.keys(), QStringList{QStringLiteral("B")});
    EXPECT_EQ(loaded.value(QStringLiteral("B")).strikes, 4);
    EXPECT_EQ(loaded.value(QStringLiteral("B")).build, QStringLiteral("legacy"));
    EXPECT_EQ(loaded.value(QStringLiteral("B")).version, std::numeric_limits<qint64>::max());
    EXPECT_FALSE(d->defaults->object(legacyKey).isValid());
    EXPECT_EQ(ledger.load(), loaded); // now read from its own key

    EXPECT_TRUE(PullQuarantineLedger::holdsKind(loaded, QStringLiteral("todo"))); // no kind: every kind
    ledger.save({});
    EXPECT_FALSE(d->defaults->object(suffixKey).isValid());
    ledger.release(Uuid::create()); // nothing stored: nothing written
    EXPECT_FALSE(d->defaults->object(suffixKey).isValid());
}

} // namespace PullQuarantineTests
