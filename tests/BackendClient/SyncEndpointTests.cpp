#include "BackendTestSupport.h"

#include "BackendClient/Sha256Hex.h"
#include "Platform/Crypto/Digest.h"

using namespace tev;
using namespace tev::testing;
using testbackend::Fault;

namespace {

QString digestOf(const QByteArray& blob)
{
    return sha256Hex(Sha256::hash(blob));
}

SyncCommitRequest::Entity liveEntity(Uuid id, qint64 version, qint64 size, JSONValue metadata,
                                     SyncEntityKind kind = SyncEntityKind::Case::note)
{
    return SyncCommitRequest::Entity::live({kind, id, version, version - 1, size, std::move(metadata)});
}

} // namespace

class SyncEndpoints : public BackendFixture {
protected:
    void SetUp() override
    {
        BackendFixture::SetUp();
        session = signIn();
    }
    testbackend::TestBackend::Session session;
};

TEST_F(SyncEndpoints, UploadSendsTheBlobWithItsHeadersAndReadsTheServerDate)
{
    const Uuid id = *Uuid::fromString(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    const QByteArray blob(64, 'x');
    auto uploaded = run(client->uploadSyncBlob(blob, SyncEntityKind::Case::journalEntry, id, 7, digestOf(blob)));
    ASSERT_TRUE(uploaded) << uploaded.error().caseName().toStdString();
    EXPECT_EQ(uploaded->objectKey, QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f/7"));
    EXPECT_EQ(uploaded->stored, true);
    EXPECT_EQ(uploaded->contentSize, 64);
    ASSERT_TRUE(uploaded->serverDate);
    EXPECT_LT(std::abs(uploaded->serverDate->secondsSince(Date::now())), 5.0);

    const auto request = *server->lastRequest(QStringLiteral("/sync/upload"));
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, blob);
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/octet-stream"));
    EXPECT_EQ(request.header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(request.header("X-TEV-Entity-Type"), QByteArray("journal_entry"));
    EXPECT_EQ(request.header("X-TEV-Entity-Id"), QByteArray("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
    EXPECT_EQ(request.header("X-TEV-Entity-Version"), QByteArray("7"));
    EXPECT_EQ(request.header("X-TEV-Content-SHA256"), digestOf(blob).toLatin1());

    // The server's digest check, and an answer without a readable date.
    auto tampered = run(client->uploadSyncBlob(blob, SyncEntityKind::Case::note, id, 8, digestOf("other")));
    ASSERT_FALSE(tampered);
    EXPECT_TRUE(tampered.error().is(BackendError::Case::contentIntegrityFailed));
    EXPECT_EQ(tampered.error().serverCode(), QStringLiteral("content_integrity_failed"));
    server->injectFault(Fault::respond(QStringLiteral("/sync/upload"), 200, R"({"object_key":"k"})",
                                       {{"Date", "2024-03-01T12:00:00Z"}}));
    auto undated = run(client->uploadSyncBlob(blob, SyncEntityKind::Case::note, id, 8, digestOf(blob)));
    ASSERT_TRUE(undated);
    EXPECT_FALSE(undated->serverDate);
    EXPECT_FALSE(undated->stored);
    server->injectFault(Fault::respond(QStringLiteral("/sync/upload"), 200, R"({"stored":true,"content_size":10})"));
    auto keyless = run(client->uploadSyncBlob(blob, SyncEntityKind::Case::note, id, 8, digestOf(blob)));
    ASSERT_FALSE(keyless);
    EXPECT_TRUE(keyless.error().is(BackendError::Case::decoding));
    EXPECT_TRUE(telemetry->captured.size() == 1u) << "only the integrity failure is reported";
}

TEST_F(SyncEndpoints, UploadLimitsAreCheckedBeforeAnythingIsSent)
{
    const Uuid id = Uuid::create();
    struct Case {
        const char* name;
        qsizetype size;
        SyncEntityKind kind;
        qint64 version;
        bool upperDigest;
        std::optional<BackendError::Case> failure; // none: sent
    };
    const std::vector<Case> cases{
        {"note at its ceiling", 10485760, SyncEntityKind::Case::note, 1, false, std::nullopt},
        {"note one byte over", 10485761, SyncEntityKind::Case::note, 1, false, BackendError::Case::blobTooLarge},
        {"folder one byte over", 8193, SyncEntityKind::Case::noteFolder, 1, false, BackendError::Case::blobTooLarge},
        {"to-do one byte over", 1048577, SyncEntityKind::Case::todo, 1, false, BackendError::Case::blobTooLarge},
        {"28 bytes", 28, SyncEntityKind::Case::todo, 100000, false, std::nullopt},
        {"27 bytes", 27, SyncEntityKind::Case::todo, 1, false, BackendError::Case::invalidRequest},
        {"version 0", 64, SyncEntityKind::Case::todo, 0, false, BackendError::Case::invalidRequest},
        {"version 100001", 64, SyncEntityKind::Case::todo, 100001, false, BackendError::Case::invalidRequest},
        {"upper-case digest", 64, SyncEntityKind::Case::todo, 1, true, BackendError::Case::invalidRequest},
        {"unknown kind", 64, SyncEntityKind::unknown(QStringLiteral("countdown")), 1, false,
         BackendError::Case::invalidRequest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray blob(c.size, 'b');
        const QString digest = c.upperDigest ? digestOf(blob).toUpper() : digestOf(blob);
        const int before = server->requestCount(QStringLiteral("/sync/upload"));
        auto outcome = run(client->uploadSyncBlob(blob, c.kind, id, c.version, digest));
        EXPECT_EQ(server->requestCount(QStringLiteral("/sync/upload")) - before, c.failure ? 0 : 1);
        if (c.failure) {
            ASSERT_FALSE(outcome);
            EXPECT_EQ(outcome.error().kind(), *c.failure);
        } else {
            EXPECT_TRUE(outcome) << outcome.error().caseName().toStdString();
        }
        if (c.failure == BackendError::Case::blobTooLarge) {
            EXPECT_EQ(outcome.error().size(), c.size);
            EXPECT_EQ(outcome.error().ceiling(), c.kind.blobCeiling());
            EXPECT_EQ(outcome.error().entityKind(), c.kind);
        }
    }
    const QByteArray tooShortDigest(63, 'a');
    EXPECT_FALSE(run(client->uploadSyncBlob(QByteArray(64, 'b'), SyncEntityKind::Case::todo, id, 1,
                                            QString::fromLatin1(tooShortDigest))));
    EXPECT_TRUE(telemetry->captured.empty()) << "refusals and blobTooLarge are never reported";
}

TEST_F(SyncEndpoints, CommitWritesEntitiesAsTheyWereBuiltAndReadsEveryOutcome)
{
    const Uuid noteId = *Uuid::fromString(u"11111111-AAAA-4BBB-8CCC-DDDDDDDDDDDD");
    const Uuid goneId = *Uuid::fromString(u"22222222-AAAA-4BBB-8CCC-DDDDDDDDDDDD");
    const Uuid commitId = *Uuid::fromString(u"33333333-AAAA-4BBB-8CCC-DDDDDDDDDDDD");
    const Uuid todoId = *Uuid::fromString(u"44444444-AAAA-4BBB-8CCC-DDDDDDDDDDDD");
    const QByteArray blob(40, 'n');
    ASSERT_TRUE(run(client->uploadSyncBlob(blob, SyncEntityKind::Case::note, noteId, 1, digestOf(blob))));

    SyncCommitRequest request{commitId,
                              {liveEntity(noteId, 1, 40, JSONValue::parse("{\"pinned\":true}").value()),
                               SyncCommitRequest::Entity::tombstone(
                                   {SyncEntityKind::unknown(QStringLiteral("countdown")), goneId, 3, 2, std::nullopt}),
                               liveEntity(todoId, 1, 40, JSONValue(), SyncEntityKind::Case::todo)}};
    auto committed = run(client->commitSync(request));
    ASSERT_TRUE(committed) << committed.error().caseName().toStdString();
    EXPECT_EQ(server->lastRequest(QStringLiteral("/sync/commit"))->jsonObject(), golden(R"({
        "commit_id": "33333333-aaaa-4bbb-8ccc-dddddddddddd",
        "entities": [
            {"deleted": false, "entity_type": "note", "entity_id": "11111111-aaaa-4bbb-8ccc-dddddddddddd",
             "version": 1, "expected_previous_version": 0, "content_size": 40, "structural_metadata": {"pinned": true}},
            {"deleted": true, "entity_type": "countdown", "entity_id": "22222222-aaaa-4bbb-8ccc-dddddddddddd",
             "version": 3, "expected_previous_version": 2},
            {"deleted": false, "entity_type": "todo", "entity_id": "44444444-aaaa-4bbb-8ccc-dddddddddddd",
             "version": 1, "expected_previous_version": 0, "content_size": 40, "structural_metadata": null}
        ]})"));
    ASSERT_EQ(committed->results.size(), 3);
    EXPECT_EQ(committed->results[0].outcome, SyncCommitResult::Outcome(SyncCommitResult::Ok{1}));
    EXPECT_EQ(committed->results[1].outcome, SyncCommitResult::Outcome(SyncCommitResult::Conflict{}));
    EXPECT_TRUE(std::holds_alternative<SyncCommitResult::BlobMissing>(committed->results[2].outcome));
    EXPECT_EQ(committed->newCursor, 1);

    // The same commit again is answered as before; a stale writer meets a conflict.
    auto again = run(client->commitSync(request));
    ASSERT_TRUE(again);
    EXPECT_EQ(again.value(), committed.value());
    EXPECT_EQ(server->cursor(session.userId), 1);
    auto stale = run(client->commitSync({Uuid::create(), {liveEntity(noteId, 1, 40, JSONValue())}}));
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->results[0].outcome,
              SyncCommitResult::Outcome(
                  SyncCommitResult::Conflict{1, QStringLiteral("11111111-aaaa-4bbb-8ccc-dddddddddddd/1")}));
}

TEST_F(SyncEndpoints, CommitResultsDecodeByStatus)
{
    const char* id = "\"entity_id\":\"11111111-aaaa-4bbb-8ccc-dddddddddddd\"";
    struct Case {
        QByteArray result;
        std::optional<SyncCommitResult::Outcome> outcome; // none: the response fails
    };
    const std::vector<Case> cases{
        {QByteArray("{") + id + ",\"status\":\"ok\",\"sequence\":42,\"server_version\":\"x\"}",
         SyncCommitResult::Ok{42}},
        {QByteArray("{") + id + ",\"status\":\"ok\"}", std::nullopt},
        {QByteArray("{") + id + ",\"status\":\"OK\"}", SyncCommitResult::Unknown{QStringLiteral("OK")}},
        {QByteArray("{") + id + ",\"status\":\"\"}", SyncCommitResult::Unknown{QString()}},
        {QByteArray("{") + id + ",\"status\":\"conflict\",\"server_version\":null,\"server_object_key\":null}",
         SyncCommitResult::Conflict{}},
        {QByteArray("{") + id + ",\"status\":\"conflict\",\"server_version\":7,\"server_object_key\":\"k\"}",
         SyncCommitResult::Conflict{7, QStringLiteral("k")}},
        {QByteArray("{") + id + ",\"status\":\"conflict\",\"server_version\":\"7\"}", std::nullopt},
        {QByteArray("{") + id + ",\"status\":\"blob_missing\",\"sequence\":3}", SyncCommitResult::BlobMissing{}},
        {"{\"entity_id\":\"x\",\"status\":\"ok\",\"sequence\":1}", std::nullopt},
        {QByteArray("{") + id + "}", std::nullopt},
    };
    SyncCommitRequest request{Uuid::create(), {liveEntity(Uuid::create(), 1, 40, JSONValue())}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result.toStdString());
        server->injectFault(
            Fault::respond(QStringLiteral("/sync/commit"), 200, "{\"results\":[" + c.result + "],\"new_cursor\":5}"));
        auto outcome = run(client->commitSync(request));
        ASSERT_EQ(outcome.ok(), c.outcome.has_value());
        if (outcome) {
            EXPECT_EQ(outcome->results[0].outcome, *c.outcome);
        } else {
            EXPECT_TRUE(outcome.error().is(BackendError::Case::decoding));
        }
    }
    for (const QByteArray& body :
         {QByteArray(R"({"results":[]})"), QByteArray(R"({"results":[],"new_cursor":null})")}) {
        server->injectFault(Fault::respond(QStringLiteral("/sync/commit"), 200, body));
        EXPECT_TRUE(run(client->commitSync(request)).error().is(BackendError::Case::decoding));
    }
}

TEST_F(SyncEndpoints, CommitBatchesOutsideOneToAHundredAreRefused)
{
    for (const int size : {0, 101}) {
        SyncCommitRequest request{Uuid::create(), {}};
        for (int i = 0; i < size; ++i)
            request.entities.append(liveEntity(Uuid::create(), 1, 40, JSONValue()));
        EXPECT_TRUE(run(client->commitSync(request)).error().is(BackendError::Case::invalidRequest));
    }
    EXPECT_EQ(server->requestCount(QStringLiteral("/sync/commit")), 0);
    SyncCommitRequest full{Uuid::create(), {}};
    for (int i = 0; i < 100; ++i)
        full.entities.append(liveEntity(Uuid::create(), 1, 40, JSONValue()));
    EXPECT_TRUE(run(client->commitSync(full)));
    auto unencodable = run(client->commitSync(
        {Uuid::create(),
         {liveEntity(Uuid::create(), 1, 40, JSONValue::fromDouble(std::numeric_limits<double>::infinity()))}}));
    ASSERT_FALSE(unencodable);
    EXPECT_TRUE(unencodable.error().reason().startsWith(QStringLiteral("encoding body: ")));
}

TEST_F(SyncEndpoints, PullPagesTheFeedAndDownloadsCommittedBlobs)
{
    const Uuid id = Uuid::create();
    const QByteArray blob(48, 'p');
    ASSERT_TRUE(run(client->uploadSyncBlob(blob, SyncEntityKind::Case::habit, id, 1, digestOf(blob))));
    ASSERT_TRUE(run(client->commitSync(
        {Uuid::create(), {liveEntity(id, 1, 48, JSONValue::parse("[1,2.5]").value(), SyncEntityKind::Case::habit)}})));

    auto page = run(client->pullSync(0, 500));
    ASSERT_TRUE(page);
    EXPECT_EQ(server->lastRequest(QStringLiteral("/sync/pull"))->query, QStringLiteral("since=0&limit=500"));
    ASSERT_EQ(page->entities.size(), 1);
    const SyncEntityRow& row = page->entities[0];
    EXPECT_EQ(row.entityId, id);
    EXPECT_EQ(row.entityType, SyncEntityKind(SyncEntityKind::Case::habit));
    EXPECT_EQ(row.structuralMetadata, JSONValue::parse("[1,2.5]").value());
    EXPECT_EQ(row.contentSize, 48);
    EXPECT_EQ(page->nextSequence, 1);

    auto downloaded = run(client->downloadSyncBlob(id, 1));
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(downloaded.value(), blob);
    const auto request = server->lastRequest();
    EXPECT_EQ(request->path, QStringLiteral("/sync/download/") + id.lowercaseString() + QStringLiteral("/1"));
    EXPECT_FALSE(telemetry->withMessage(QStringLiteral("GET /sync/download/:id/:version")).empty());
    auto missing = run(client->downloadSyncBlob(id, 3));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().statusCode(), 404);
    for (const qint64 version : {0LL, 100001LL})
        EXPECT_TRUE(run(client->downloadSyncBlob(id, version)).error().is(BackendError::Case::invalidRequest));
    for (const int limit : {0, 1001})
        EXPECT_TRUE(run(client->pullSync(0, limit)).error().is(BackendError::Case::invalidRequest));
    EXPECT_TRUE(run(client->pullSync(0, 1000)));

    server->injectFault(Fault::respond(QStringLiteral("/sync/download/"), 200));
    EXPECT_TRUE(run(client->downloadSyncBlob(id, 1)).value().isEmpty());
}

TEST_F(SyncEndpoints, PullPagesFollowTheSequenceAndListARewrittenEntityOnceAtItsNewPlace)
{
    const Uuid first = Uuid::create();
    const Uuid second = Uuid::create();
    const QByteArray blob(48, 'q');
    const auto commit = [&](Uuid id, qint64 version) {
        ASSERT_TRUE(run(client->uploadSyncBlob(blob, SyncEntityKind::Case::habit, id, version, digestOf(blob))));
        ASSERT_TRUE(run(client->commitSync(
            {Uuid::create(), {liveEntity(id, version, 48, JSONValue(), SyncEntityKind::Case::habit)}})));
    };
    commit(first, 1);
    commit(second, 1);
    commit(first, 2); // takes sequence 3; its old place at 1 is gone

    const auto rows = [&](qint64 since, int limit) {
        auto page = run(client->pullSync(since, limit));
        EXPECT_TRUE(page);
        QList<std::pair<Uuid, qint64>> listed;
        for (const auto& row : page->entities)
            listed.append({row.entityId, row.version});
        return std::tuple{listed, page->nextSequence, page->hasMore};
    };
    using Rows = QList<std::pair<Uuid, qint64>>;
    EXPECT_EQ(rows(0, 500), std::tuple(Rows{{second, 1}, {first, 2}}, qint64(3), false));
    EXPECT_EQ(rows(0, 1), std::tuple(Rows{{second, 1}}, qint64(2), true));
    EXPECT_EQ(rows(2, 1), std::tuple(Rows{{first, 2}}, qint64(3), false));
    EXPECT_EQ(rows(3, 500), std::tuple(Rows{}, qint64(3), false));
}

TEST_F(SyncEndpoints, PullPagesDecodeStrictly)
{
    const QByteArray row
        = R"({"entity_id":"11111111-AAAA-4bbb-8ccc-dddddddddddd","entity_type":"Note","version":2,"sequence":9,)"
          R"("structural_metadata":null,"deleted":false,"server_updated_at":"2024-03-01T12:00:00.250Z","extra":1})";
    auto page = [&](const QByteArray& body) {
        server->injectFault(Fault::respond(QStringLiteral("/sync/pull"), 200, body));
        return run(client->pullSync(0, 10));
    };
    auto read = page(R"({"entities":[)" + row + R"(],"hasMore":true,"nextSequence":null,"other":[]})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->entities[0].entityType, SyncEntityKind::unknown(QStringLiteral("Note")));
    EXPECT_TRUE(read->entities[0].structuralMetadata.isNull());
    EXPECT_FALSE(read->entities[0].objectKey);
    EXPECT_FALSE(read->nextSequence);
    EXPECT_FALSE(read->total);
    EXPECT_EQ(read->entities[0].serverUpdatedAt, Date::fromSecondsSince1970(1709294400.25));
    EXPECT_TRUE(page(R"({"entities":[],"hasMore":false})"));

    for (const QByteArray& bad :
         {QByteArray(R"({"entities":[]})"),
          QByteArray(R"({"entities":[)") + QByteArray(row).replace("false", "0") + "],\"hasMore\":false}",
          QByteArray(R"({"entities":[)") + QByteArray(row).replace("\"structural_metadata\":null,", "")
              + "],\"hasMore\":false}",
          QByteArray(R"({"entities":[)") + QByteArray(row).replace("11111111-AAAA-4bbb-8ccc-dddddddddddd", "x")
              + "],\"hasMore\":false}",
          QByteArray(R"({"entities":[)") + QByteArray(row).replace("2024-03-01T12:00:00.250Z", "2024-03-01")
              + "],\"hasMore\":false}"}) {
        SCOPED_TRACE(bad.toStdString());
        auto failed = page(bad);
        ASSERT_FALSE(failed);
        EXPECT_TRUE(failed.error().is(BackendError::Case::decoding));
    }
}

TEST_F(SyncEndpoints, VersionListKeepsTheServersOrderAndText)
{
    server->injectFault(Fault::respond(
        QStringLiteral("/sync/versions/"), 200,
        R"({"entity_id":"ABC","versions":[{"version":3,"uploaded_at":"2024-03-01T12:00:00Z","size":5},)"
        R"({"version":1,"uploaded_at":"2024-03-01T12:00:00.5Z","size":6},{"version":2,"uploaded_at":"2024-03-02T00:00:00Z","size":7}]})"));
    auto versions = run(client->fetchEntityVersions(Uuid::create()));
    ASSERT_TRUE(versions);
    EXPECT_EQ(versions->entityId, QStringLiteral("ABC"));
    ASSERT_EQ(versions->versions.size(), 3);
    EXPECT_EQ(versions->versions[0].version, 3);
    EXPECT_EQ(versions->versions[1].version, 1);
    EXPECT_EQ(versions->versions[1].uploadedAt, Date::fromSecondsSince1970(1709294400.5));

    server->injectFault(
        Fault::respond(QStringLiteral("/sync/versions/"), 200,
                       R"({"entity_id":"ABC","versions":[{"version":1,"uploaded_at":"yesterday","size":5}]})"));
    EXPECT_TRUE(run(client->fetchEntityVersions(Uuid::create())).error().is(BackendError::Case::decoding));
}

TEST_F(SyncEndpoints, SideTracksCommitAndPullByTimestampCursor)
{
    EventStatesCommitRequest states{
        {EventStatesCommitRequest::Entry::completion(QStringLiteral("evt-1@100"), true),
         *EventStatesCommitRequest::Entry::make(QStringLiteral("evt-2@200"), std::nullopt, 4)}};
    ASSERT_TRUE(run(client->commitEventStates(states)));
    EXPECT_EQ(server->lastRequest(QStringLiteral("/sync/event-completion-states"))->jsonObject(), golden(R"({
        "states": [{"event_id": "evt-1@100", "completed": true}, {"event_id": "evt-2@200", "sort_order": 4}]})"));

    const Uuid habit = *Uuid::fromString(u"e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(run(client->commitHabitCompletions({{{habit, QStringLiteral("2024-03-01"), true}}})));
    EXPECT_EQ(server->lastRequest(QStringLiteral("/sync/habit-completions"))->jsonObject(), golden(R"({
        "completions": [{"habit_id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "completion_date": "2024-03-01", "completed": true}]})"));

    auto eventPage = run(client->pullEventStates(EventStatesPullResponse::initialCursor, 1));
    ASSERT_TRUE(eventPage);
    EXPECT_EQ(server->lastRequest()->query, QStringLiteral("since=1970-01-01T00:00:00.000Z&limit=1"));
    ASSERT_EQ(eventPage->states.size(), 1);
    EXPECT_TRUE(eventPage->hasMore);
    auto rest = run(client->pullEventStates(*eventPage->nextTimestamp, 1000));
    ASSERT_TRUE(rest);
    ASSERT_EQ(rest->states.size(), 1);
    EXPECT_EQ(rest->states[0].sortOrder, 4);
    EXPECT_FALSE(rest->hasMore);

    auto habits = run(client->pullHabitCompletions(QStringLiteral("2024-03-01T12:00:00+02:00"), 500));
    ASSERT_TRUE(habits);
    EXPECT_EQ(server->lastRequest()->query, QStringLiteral("since=2024-03-01T12:00:00%2B02:00&limit=500"));
    EXPECT_EQ(habits->completions.value(0).habitId, habit);

    EXPECT_FALSE(EventStatesCommitRequest::Entry::make(QStringLiteral("e"), std::nullopt, std::nullopt));
    EXPECT_TRUE(run(client->pullEventStates(QString(), 10)).error().is(BackendError::Case::invalidRequest));
    EventStatesCommitRequest tooMany;
    for (int i = 0; i < 501; ++i)
        tooMany.states.append(EventStatesCommitRequest::Entry::completion(QString::number(i), true));
    EXPECT_TRUE(run(client->commitEventStates(tooMany)).error().is(BackendError::Case::invalidRequest));
    tooMany.states.removeLast();
    EXPECT_TRUE(run(client->commitEventStates(tooMany)));
}

TEST_F(SyncEndpoints, SideTrackPagesDecodeStrictly)
{
    auto events = [&](const QByteArray& body) {
        server->injectFault(Fault::respond(QStringLiteral("/sync/event-completion-states"), 200, body));
        return run(client->pullEventStates(QStringLiteral("c"), 10));
    };
    auto read = events(
        R"({"states":[{"event_id":"e","completed":false,"sort_order":2147483647,"updated_at":"t","x":1}],"hasMore":false,"nextTimestamp":null})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->states[0].sortOrder, 2147483647);
    EXPECT_FALSE(read->nextTimestamp);
    for (const char* bad :
         {R"({"states":[]})",
          R"({"states":[{"event_id":"e","completed":false,"sort_order":2147483648,"updated_at":"t"}],"hasMore":false})",
          R"({"states":[{"event_id":"e","completed":1,"updated_at":"t"}],"hasMore":false})"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(events(bad).error().is(BackendError::Case::decoding));
    }
    server->injectFault(Fault::respond(
        QStringLiteral("/sync/habit-completions"), 200,
        R"({"completions":[{"habit_id":"nope","completion_date":"d","completed":true,"updated_at":"t"}],"hasMore":false})"));
    EXPECT_TRUE(run(client->pullHabitCompletions(QStringLiteral("c"), 10)).error().is(BackendError::Case::decoding));
    server->injectFault(Fault::respond(QStringLiteral("/sync/habit-completions"), 200, R"({"accepted":1})"));
    EXPECT_TRUE(run(client->commitHabitCompletions({{{Uuid::create(), QStringLiteral("2024-13-99"), false}}}))
                    .error()
                    .is(BackendError::Case::decoding));
}
