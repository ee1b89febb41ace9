#include "NotesTestSupport.h"

#include "BackendClient/BackendTestSupport.h"
#include "BackendClient/Sha256Hex.h"
#include "BackendClient/SyncCommitRecords.h"
#include "Platform/Async/BlockingWait.h"
#include "Platform/Crypto/Digest.h"
#include "TevCore/EncryptionManager.h"
#include "TevMac/Notes/NoteVersionHistoryModel.h"

#include <QJsonDocument>

namespace NoteVersionHistoryTests {
using namespace tev;
using namespace tev::notestest;
using Model = NoteVersionHistoryModel;

SyncEntityVersionInfo versionAt(qint64 version, Date at)
{
    return {version, at, 10};
}

TEST(NoteVersionHistory, VersionsGroupIntoSittingsByTheGapBetweenThem)
{
    const Date ten = Date::fromSecondsSince1970(1'800'000'000);
    const auto at = [&](double minutes) { return ten.addingSeconds(minutes * 60); };
    const auto groups = [](const std::vector<NoteVersionSitting>& sittings) {
        std::vector<std::vector<qint64>> out;
        for (const auto& s : sittings) {
            out.emplace_back();
            for (const auto& v : s.versions)
                out.back().push_back(v.version);
        }
        return out;
    };
    const QList<SyncEntityVersionInfo> day{versionAt(2, at(10)), versionAt(4, at(40)), versionAt(1, at(0)), versionAt(3, at(20))};
    EXPECT_EQ(groups(Model::sittings(day, 900)), (std::vector<std::vector<qint64>>{{4}, {3, 2, 1}}));
    EXPECT_EQ(groups(Model::sittings({versionAt(1, at(0)), versionAt(2, at(15))}, 900)),
              (std::vector<std::vector<qint64>>{{2}, {1}}))
        << "a gap of exactly 900 seconds starts a sitting";
    EXPECT_TRUE(Model::sittings({}, 900).empty());
}

TEST(NoteVersionHistory, LoadingKeepsTheLastListingWhenARetryFails)
{
    bool fail = false;
    const Date at = Date::fromSecondsSince1970(1'800'000'000);
    Model model(
        Uuid::create(), 0,
        [&]() -> QCoro::Task<Model::Outcome<QList<SyncEntityVersionInfo>>> {
            if (fail)
                co_return AnyError::other(Error{QStringLiteral("offline"), QStringLiteral("offline")});
            co_return QList<SyncEntityVersionInfo>{versionAt(1, at)};
        },
        [](qint64) -> QCoro::Task<Model::Outcome<Note>> { co_return AnyError::cancellation(); });
    EXPECT_EQ(model.phase(), Model::Phase::loading);
    blockingWait(model.load());
    EXPECT_EQ(model.phase(), Model::Phase::loaded);
    ASSERT_EQ(model.sittings().size(), 1u);
    fail = true;
    QSignalSpy sittings(&model, &Model::sittingsChanged);
    blockingWait(model.load());
    EXPECT_EQ(model.phase(), Model::Phase::failed);
    EXPECT_EQ(model.sittings().size(), 1u);
    EXPECT_EQ(sittings.count(), 0);
}

TEST(NoteVersionHistory, LabelsSayTodayYesterdayOrTheDate)
{
    Calendar calendar(TimeZone::utc(), Locale(QStringLiteral("en_US")));
    const Date now = *calendar.date(2026, 12, 17, 15, 0);
    const auto today = Model::dateText(*calendar.date(2026, 12, 17, 9, 5), now, calendar);
    EXPECT_EQ(today.day, Model::DayKind::today);
    EXPECT_TRUE(today.text.contains(QStringLiteral("9:05"))) << today.text.toStdString();
    EXPECT_EQ(Model::sittingTitle(today.text, today.day), QStringLiteral("Today at ") + today.text);
    const auto yesterday = Model::dateText(*calendar.date(2026, 12, 16, 23, 30), now, calendar);
    EXPECT_EQ(yesterday.day, Model::DayKind::yesterday);
    EXPECT_EQ(Model::sittingTitle(yesterday.text, yesterday.day), QStringLiteral("Yesterday at ") + yesterday.text);

    const auto lastMonth = Model::dateText(*calendar.date(2026, 11, 3, 8, 15), now, calendar);
    EXPECT_EQ(lastMonth.day, Model::DayKind::earlier);
    EXPECT_TRUE(lastMonth.text.contains(QStringLiteral("November 3"))) << lastMonth.text.toStdString();
    EXPECT_FALSE(lastMonth.text.contains(QStringLiteral("2026")));
    EXPECT_TRUE(Model::dateText(*calendar.date(2025, 11, 3, 8, 15), now, calendar).text.contains(QStringLiteral("2025")));
    EXPECT_EQ(Model::sittingTitle(lastMonth.text, lastMonth.day), lastMonth.text);
    EXPECT_EQ(Model::restoreConfirmationText(lastMonth.text, lastMonth.day),
              QStringLiteral("Your note will go back to how it was on ") + lastMonth.text
                  + QStringLiteral(". What it looks like right now stays in the version history."));
}

class NoteVersionHistoryOnBackend : public tev::testing::BackendFixture {
protected:
    NotesFixture notes;
    SecureBytes mek = EncryptionManager::generateMEK();

    void commitVersion(const Note& note, qint64 version)
    {
        const QByteArray plain = QJsonDocument(note.toJson(Json::DateEncoding::iso8601)).toJson(QJsonDocument::Compact);
        const QByteArray blob = *EncryptionManager::encryptForSync(plain, mek, note.id, QStringLiteral("note"), version);
        ASSERT_TRUE(run(client->uploadSyncBlob(blob, SyncEntityKind::Case::note, note.id, version,
                                               sha256Hex(Sha256::hash(blob)))));
        SyncCommitRequest request{Uuid::create(),
                                  {SyncCommitRequest::Entity::live(
                                      {SyncEntityKind::Case::note, note.id, version, version - 1, blob.size(), JSONValue()})}};
        ASSERT_TRUE(run(client->commitSync(request)));
    }
};

TEST_F(NoteVersionHistoryOnBackend, ListsAndFetchesTheSavedVersions)
{
    signIn();
    ASSERT_TRUE(notes.store.services->encryption().storeMEK(mek));
    Note note = makeNote(QStringLiteral("Trip"), QStringLiteral("first"), notes.now());
    ASSERT_TRUE(notes.notes.createNote(note, false, false, std::nullopt));
    notes.row(note.id)->setServerVersion(2);
    commitVersion(note, 1);
    Note second = note;
    second.document = paragraphs({QStringLiteral("second")});
    commitVersion(second, 2);

    Model model(note.id, notes.repo, *client, notes.store.services->encryption());
    EXPECT_EQ(model.currentServerVersion(), 2);
    blockingWait(model.load());
    ASSERT_EQ(model.phase(), Model::Phase::loaded);
    ASSERT_EQ(model.sittings().size(), 1u);
    EXPECT_EQ(model.sittings()[0].versions.size(), 2);

    auto first = blockingWait(model.fetchVersion()(1));
    ASSERT_TRUE(std::holds_alternative<Note>(first));
    EXPECT_EQ(std::get<Note>(first), note);
    auto fetched = blockingWait(model.fetchVersion()(2));
    ASSERT_TRUE(std::holds_alternative<Note>(fetched));
    EXPECT_EQ(std::get<Note>(fetched).document, second.document);

    EXPECT_TRUE(std::holds_alternative<AnyError>(blockingWait(model.fetchVersion()(7))));
    const int downloads = server->requestCount();
    EXPECT_TRUE(std::holds_alternative<AnyError>(blockingWait(model.fetchVersion()(0))));
    EXPECT_EQ(server->requestCount(), downloads) << "refused before sending";

    Model unknown(Uuid::create(), notes.repo, *client, notes.store.services->encryption());
    EXPECT_EQ(unknown.currentServerVersion(), 0);
}

TEST_F(NoteVersionHistoryOnBackend, ListingFailsWithoutASession)
{
    Model model(Uuid::create(), notes.repo, *client, notes.store.services->encryption());
    blockingWait(model.load());
    EXPECT_EQ(model.phase(), Model::Phase::failed);
}

} // namespace NoteVersionHistoryTests
