#include "PullTestSupport.h"

#include "BackendClient/AuthRecords.h"
#include "TevMac/Store/GoalRepository.h"
#include "TevMac/Store/HabitRepository.h"
#include "TevMac/Store/JournalEntryRepository.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>
#include <map>
#include <set>

namespace SoakTests {
using namespace tev;
using namespace tev::synctest;

// The field each kind's edits change, and the column that dates a folder name.
struct KindField {
    SyncEntityKind kind;
    const char16_t* field;
};
const KindField soakKinds[] = {{SyncEntityKind::Case::todo, u"title"},        {SyncEntityKind::Case::goal, u"title"},
                               {SyncEntityKind::Case::habit, u"title"},       {SyncEntityKind::Case::journalEntry, u"promptKind"},
                               {SyncEntityKind::Case::noteFolder, u"name"},   {SyncEntityKind::Case::note, u"title"}};

struct Edit {
    Uuid id;
    SyncEntityKind kind;
    QString text;
    QString base; // what the device held before (notes)
    Date at;
};

// Two devices on one account edit the same documents of every kind while the backend
// misbehaves; once it behaves and both drain, they hold the same content and no edit is lost.
// Run against both kinds of blob store: one that refuses an upload under a version another
// device already committed, and one that keeps the first blob uploaded under a version key.
class Soak : public SyncFixture {
protected:
    void SetUp() override { }
    void converge(bool keepsFirstUpload);
};

TEST_F(Soak, TwoDevicesConvergeUnderFaults)
{
    converge(false);
}

TEST_F(Soak, TwoDevicesConvergeWhenTheBackendKeepsFirstUploads)
{
    converge(true);
}

void Soak::converge(bool keepsFirstUpload)
{
    testbackend::TestBackend::Options options;
    options.keepsFirstUpload = keepsFirstUpload;
    server = std::make_unique<testbackend::TestBackend>(tev::testing::testAuthority(), options);
    ASSERT_TRUE(server->listen());
    account = server->createAccount(QStringLiteral("ada@example.com"), QByteArray("auth-key-bytes"));
    mek = EncryptionManager::generateMEK();
    const int documentsPerKind = qEnvironmentVariableIntValue("TEV_SOAK_DOCS") > 0 ? qEnvironmentVariableIntValue("TEV_SOAK_DOCS") : 200;
    const int maxRounds = qEnvironmentVariableIntValue("TEV_SOAK_ROUNDS") > 0 ? qEnvironmentVariableIntValue("TEV_SOAK_ROUNDS") : 300;
    const qint64 budgetMs = 35000;
    QRandomGenerator random(20261217);

    std::unique_ptr<Device> devices[2] = {device(QStringLiteral("a")), device(QStringLiteral("b"))};
    const auto wire = [&](Device& d) {
        pullOf(d);
        BackendClient* client = d.client.get();
        client->setRefreshHandler([client](BackendCredentials current, CancellationToken)
                                      -> QCoro::Task<BackendClient::RefreshOutcome> {
            auto refreshing = client->refreshSession(current.refreshToken);
            auto session = co_await std::move(refreshing);
            if (!session)
                co_return AnyError::backend(session.error());
            co_return credentialsFromTokens(session->accessToken, session->refreshToken, Date::now()).value();
        });
    };
    wire(*devices[0]);
    wire(*devices[1]);

    // The documents, made on the first device.
    Device& a = *devices[0];
    std::map<int, std::vector<Uuid>> ids;
    const Date start = Date::now();
    for (int k = 0; k < 6; ++k) {
        for (int i = 0; i < documentsPerKind; ++i) {
            const Uuid id = Uuid::create();
            const QString text = QStringLiteral("k%1 d%2 v0").arg(k).arg(i);
            switch (soakKinds[k].kind.value()) {
            case SyncEntityKind::Case::todo: {
                auto row = addTodo(a, text);
                ids[k].push_back(*row->id());
                continue;
            }
            case SyncEntityKind::Case::goal: {
                Goal goal;
                goal.id = id;
                goal.title = text;
                goal.eventDate = goal.createdAt = goal.lastModified = start;
                a.services->goals().insertGoal(goal);
                break;
            }
            case SyncEntityKind::Case::habit: {
                Habit habit;
                habit.id = id;
                habit.title = text;
                habit.createdAt = habit.lastModified = start;
                a.services->habits().insertHabit(habit);
                break;
            }
            case SyncEntityKind::Case::journalEntry: {
                JournalEntry entry;
                entry.id = id;
                entry.date = entry.createdAt = entry.lastModified = start;
                entry.promptKind = text;
                a.services->journalEntries().insertJournalEntry(entry, false);
                break;
            }
            case SyncEntityKind::Case::noteFolder: {
                NoteFolder folder;
                folder.id = id;
                folder.name = text;
                folder.createdAt = folder.lastModified = folder.nameSet = folder.pinSet = folder.stateSet = start;
                a.services->notes().insertNoteFolderRow(folder);
                break;
            }
            default:
                addNote(a, text, id);
                break;
            }
            ids[k].push_back(id);
        }
    }
    a.store().save(SaveOrigin::local);

    int faults = 0, crashes = 0, lostInvalidations = 0, delayedInvalidations = 0;
    std::vector<Edit> edits;
    const auto textOf = [](Device& d, const SyncEntityKind& kind, const Uuid& id) -> QString {
        auto row = d.commit().rowIncludingDeleted(kind, id);
        if (!row)
            return {};
        const auto k = std::find_if(std::begin(soakKinds), std::end(soakKinds), [&](const auto& s) { return s.kind == kind; });
        return row->value(QStringView(k->field)).toString().value_or(QString());
    };
    const auto edit = [&](Device& d, int k, const Uuid& id, const QString& text) {
        auto row = d.commit().rowIncludingDeleted(soakKinds[k].kind, id);
        if (!row)
            return;
        const QString base = textOf(d, soakKinds[k].kind, id);
        const Date at = Date::now();
        row->setValue(QStringView(soakKinds[k].field), StoreValue(text));
        row->setValue(u"lastModified", StoreValue(at));
        if (soakKinds[k].kind.value() == SyncEntityKind::Case::noteFolder)
            row->setValue(u"nameSetAt", StoreValue(at));
        row->setValue(u"needsSync", StoreValue(true));
        d.store().save(SaveOrigin::local);
        edits.push_back(Edit{id, soakKinds[k].kind, text, base, at});
    };
    const auto inject = [&](testbackend::Fault fault) {
        server->injectFault(std::move(fault));
        ++faults;
    };
    const QStringList faultPaths{QStringLiteral("/sync/commit"), QStringLiteral("/sync/pull"),
                                 QStringLiteral("/sync/upload"), QStringLiteral("/sync/download/")};

    // The first device's documents reach the server (several cycles: batches and a fault-free start).
    for (int i = 0; i < 20 && !a.cycle().ok(); ++i) { }
    std::vector<int> pendingInvalidation(2, -1); // the round a delayed invalidation arrives
    QElapsedTimer timer;
    timer.start();
    int rounds = 0;
    for (; rounds < maxRounds && timer.elapsed() < budgetMs; ++rounds) {
        const int who = int(random.bounded(2));
        Device& d = *devices[who];
        const int editsThisRound = 1 + int(random.bounded(3));
        for (int e = 0; e < editsThisRound; ++e) {
            const int k = int(random.bounded(6));
            // Half the edits go to a few hot documents, so both devices meet on them.
            const quint32 span = random.bounded(2) ? std::min<quint32>(4, quint32(ids[k].size())) : quint32(ids[k].size());
            const Uuid id = ids[k][random.bounded(span)];
            edit(d, k, id, QStringLiteral("k%1 r%2 %3%4").arg(k).arg(rounds).arg(QChar(u'a' + who)).arg(e));
            // Now and then the other device edits the same document before hearing of it.
            if (random.bounded(6) == 0)
                edit(*devices[1 - who], k, id, QStringLiteral("k%1 r%2 %3%4 meanwhile").arg(k).arg(rounds).arg(QChar(u'a' + 1 - who)).arg(e));
        }
        // Faults: 10% server errors, dropped connections mid-commit and mid-pull.
        if (random.bounded(10) == 0)
            inject(testbackend::Fault::respond(faultPaths[random.bounded(faultPaths.size())], 503));
        if (random.bounded(25) == 0)
            inject(testbackend::Fault::drop(random.bounded(2) ? QStringLiteral("/sync/commit") : QStringLiteral("/sync/pull")));
        if (random.bounded(40) == 0) {
            // The access token expires: the client refreshes it.
            inject(testbackend::Fault{});
            server->clearFaults();
            d.client->setCredentials(credentialsFromTokens(server->accessToken(account.userId, -60),
                                                           d.client->currentCredentials()->refreshToken, Date::now())
                                         .value());
        }
        if (random.bounded(60) == 0) {
            // The process dies between a commit and its answer: the answer is lost and the
            // device starts again from its store and settings.
            server->injectFault(testbackend::Fault::loseAnswer(QStringLiteral("/sync/commit")));
            ++faults;
            ++crashes;
            (void)d.cycle();
            d.restart();
            wire(d);
        } else {
            (void)d.cycle();
        }
        // The other device hears of it through the push channel: at once, a round late, or never.
        const int other = 1 - who;
        const quint32 push = random.bounded(10);
        if (push == 0) {
            ++lostInvalidations;
        } else if (push == 1) {
            ++delayedInvalidations;
            pendingInvalidation[other] = rounds + 1;
        } else {
            (void)runPull(*devices[other]);
        }
        for (int i = 0; i < 2; ++i)
            if (pendingInvalidation[i] == rounds) {
                (void)runPull(*devices[i]);
                pendingInvalidation[i] = -1;
            }
    }
    faults += lostInvalidations + delayedInvalidations;

    // The faults stop; both drain until nothing is left to send and both hold the feed's end.
    server->clearFaults();
    for (int pass = 0; pass < 8; ++pass) {
        for (auto& d : devices) {
            (void)d->cycle();
            (void)runPull(*d);
        }
    }
    int conflicts = 0;
    for (auto& d : devices)
        conflicts += pullOf(*d).lastCounters().conflictsForked;
    (void)conflicts;

    // Same content on both.
    const auto snapshot = [&](Device& d) {
        std::map<QString, QString> all;
        for (int k = 0; k < 5; ++k)
            for (const Uuid& id : ids[k])
                all[id.uuidString()] = textOf(d, soakKinds[k].kind, id);
        for (const auto& row : d.services->notes().activeNoteRowsByTitle().valueOr({}))
            all[row->id()->uuidString()] = row->title().value_or(QString());
        return all;
    };
    const auto onA = snapshot(*devices[0]);
    const auto onB = snapshot(*devices[1]);
    EXPECT_EQ(onA.size(), onB.size());
    int differing = 0;
    for (const auto& [id, text] : onA)
        differing += onB.count(id) && onB.at(id) == text ? 0 : 1;
    EXPECT_EQ(differing, 0);

    // Last writer wins: no edit is newer than the server's time of the version that stands.
    std::map<Uuid, Date> serverTimes;
    for (qint64 cursor = 0;;) {
        auto feed = blockingWait(devices[0]->client->pullSync(cursor, 500));
        ASSERT_TRUE(feed.ok());
        for (const auto& row : feed->entities) {
            serverTimes[row.entityId] = row.serverUpdatedAt;
            cursor = std::max(cursor, row.sequence);
        }
        if (!feed->hasMore || feed->entities.isEmpty())
            break;
    }
    int lost = 0;
    int forked = 0;
    std::set<QString> superseded;
    for (const auto& e : edits)
        if (e.kind.value() == SyncEntityKind::Case::note)
            superseded.insert(e.base);
    for (const auto& e : edits) {
        if (e.kind.value() == SyncEntityKind::Case::note) {
            if (superseded.count(e.text))
                continue;
            // An edit nobody built on is the note's words, or kept in a conflicted copy.
            const bool present = std::any_of(onA.begin(), onA.end(), [&](const auto& entry) {
                return entry.second == e.text || entry.second.startsWith(e.text + QStringLiteral(" ("));
            });
            lost += present ? 0 : 1;
            if (!present) {
                std::string history;
                for (const auto& h : edits)
                    if (h.id == e.id)
                        history += "\n  " + h.text.toStdString() + " <- " + h.base.toStdString();
                ADD_FAILURE() << "note edit lost: " << e.text.toStdString() << " (base " << e.base.toStdString()
                              << ") now " << textOf(*devices[0], e.kind, e.id).toStdString() << history;
            }
        } else if (e.at > serverTimes[e.id] && textOf(*devices[0], e.kind, e.id) != e.text) {
            ++lost;
            ADD_FAILURE() << e.kind.rawValue().toStdString() << " edit lost: " << e.text.toStdString() << " now "
                          << textOf(*devices[0], e.kind, e.id).toStdString();
        }
    }
    for (const auto& [id, text] : onA)
        forked += text.contains(QStringLiteral("(Conflicted copy)")) ? 1 : 0;
    std::printf("[soak %s] rounds=%d edits=%zu faults injected=%d (crashes=%d lost invalidations=%d delayed=%d) "
                "conflicts forked=%d edits lost=%d\n",
                keepsFirstUpload ? "keeps first upload" : "replaces uploads", rounds, edits.size(), faults, crashes, lostInvalidations, delayedInvalidations, forked, lost);
    EXPECT_EQ(lost, 0);
    EXPECT_GT(rounds, 50);
}

} // namespace SoakTests
