#include "AccountTestSupport.h"

#include "Platform/Async/Wake.h"
#include "TevMac/Account/AdoptedAccountHold.h"
#include "TevMac/Account/ProfileContentCounts.h"
#include "TevMac/Account/ProfileService.h"
#include "tests/Store/WriteRefusingVfs.h"

namespace ProfileServiceTests {
using namespace tev;
using namespace tev::accounttest;

// A call the test lets through when it chooses.
class Gate {
public:
    QCoro::Task<> pass()
    {
        if (!held)
            co_return;
        auto wake = std::make_shared<detail::WakeState>();
        m_waiting.push_back(wake);
        co_await detail::WakeAwaiter(wake);
    }
    void open()
    {
        held = false;
        for (auto& wake : m_waiting)
            wake->fire();
        m_waiting.clear();
    }
    int waiting() const { return int(m_waiting.size()); }
    bool held = false;

private:
    std::vector<std::shared_ptr<detail::WakeState>> m_waiting;
};

// A server profile in memory behind gates, recording what it was sent.
struct FakeProfileServer {
    UserProfileResponse profile;
    Gate getGate;
    Gate patchGate;
    int gets = 0;
    QList<QJsonObject> patches;
    int failPatches = 0;
    std::optional<Uuid> answerAsUser;

    ProfileTransport transport()
    {
        ProfileTransport t;
        t.getUserProfile = [this]() -> QCoro::Task<BackendResult<UserProfileResponse>> {
            ++gets;
            auto passing = getGate.pass();
            co_await std::move(passing);
            UserProfileResponse answer = profile;
            if (answerAsUser)
                answer.id = *answerAsUser;
            co_return answer;
        };
        t.patchUserProfile = [this](UserProfilePatchRequest patch,
                                    ProfileTransport::Subject) -> QCoro::Task<BackendResult<UserProfileResponse>> {
            patches << patch.toJson();
            auto passing = patchGate.pass();
            co_await std::move(passing);
            if (failPatches > 0) {
                --failPatches;
                co_return BackendError::serverError(503, std::nullopt);
            }
            if (const QString* v = patch.firstName.value())
                profile.firstName = *v;
            else if (patch.firstName.isClear())
                profile.firstName.reset();
            if (const QString* v = patch.theme.value())
                profile.theme = *v;
            if (const bool* v = patch.hasSeenRecoveryKey.value())
                profile.hasSeenRecoveryKey = *v;
            profile.updatedAt = profile.updatedAt.addingSeconds(1);
            co_return profile;
        };
        return t;
    }
};

class Profile : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        run(session().restoreSessionAtLaunch());
        account = createServerAccount(QStringLiteral("pat@example.com"));
        userId = signIn(account);
        fake.profile.id = userId;
        fake.profile.email = account.email;
        fake.profile.theme = QStringLiteral("none");
        fake.profile.createdAt = Date::fromSecondsSince1970(1.7e9);
        fake.profile.updatedAt = Date::fromSecondsSince1970(1.7e9);
        ProfileService::Environment env;
        env.session = &session();
        env.store = &store();
        env.defaults = defaults.get();
        env.transport = fake.transport();
        // Each settle wait ends when the test settles them all, or when it is cancelled.
        env.sleeper = [this](quint64, CancellationToken token) -> QCoro::Task<bool> {
            auto wake = std::make_shared<detail::WakeState>();
            token.onCancel([wake] { wake->fire(); });
            if (holdSettles)
                settles.push_back(wake);
            else
                wake->fire();
            co_await detail::WakeAwaiter(wake);
            co_return !token.isCancelled();
        };
        service = std::make_unique<ProfileService>(std::move(env));
    }
    void TearDown() override
    {
        service.reset();
        AccountFixture::TearDown();
    }

    // Starts a coroutine without waiting for it; `finished` tells when it ended.
    template <class T>
    std::shared_ptr<std::optional<T>> start(QCoro::Task<T>&& task)
    {
        auto result = std::make_shared<std::optional<T>>();
        [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> {
            out->emplace(co_await std::move(t));
        }(std::move(task), result);
        return result;
    }
    std::shared_ptr<bool> startVoid(QCoro::Task<>&& task)
    {
        auto done = std::make_shared<bool>(false);
        [](QCoro::Task<> t, std::shared_ptr<bool> out) -> QCoro::Task<> {
            co_await std::move(t);
            *out = true;
        }(std::move(task), done);
        return done;
    }

    ServerAccount account;
    Uuid userId;
    FakeProfileServer fake;
    bool holdSettles = true;
    std::vector<std::shared_ptr<detail::WakeState>> settles;
    void settleAll()
    {
        holdSettles = false;
        for (auto& wake : settles)
            wake->fire();
        settles.clear();
    }
    std::unique_ptr<ProfileService> service;
};

TEST_F(Profile, ARefreshMadeWhileOneRunsJoinsIt)
{
    fake.getGate.held = true;
    fake.profile.firstName = QStringLiteral("Pat");
    auto first = start(service->refresh());
    auto second = start(service->refresh());
    ASSERT_TRUE(spinUntil([&] { return fake.getGate.waiting() == 1; }));
    fake.getGate.open();
    ASSERT_TRUE(spinUntil([&] { return first->has_value() && second->has_value(); }));
    EXPECT_EQ(fake.gets, 1);
    ASSERT_TRUE((*first)->ok() && (*second)->ok());
    EXPECT_EQ((*first)->value(), (*second)->value());
    EXPECT_EQ(service->snapshot(), (*first)->value());
    EXPECT_EQ(profile()->firstName(), QStringLiteral("Pat"));
}

TEST_F(Profile, LocalEditsMadeDuringAFetchWinOverItsReply)
{
    fake.profile.firstName = QStringLiteral("Server");
    fake.profile.theme = QStringLiteral("ocean");
    fake.profile.birthday = QStringLiteral("1990-04-01");
    fake.profile.gender = QStringLiteral("female");
    fake.profile.hasSeenRecoveryKey = false;
    Row<CDUserProfile> row = profile();
    row->setHasSeenRecoveryKey(true);
    store().save(SaveOrigin::local);

    fake.getGate.held = true;
    auto refreshing = start(service->refresh());
    ASSERT_TRUE(spinUntil([&] { return fake.getGate.waiting() == 1; }));
    auto renaming = startVoid(service->updateFirstName(QStringLiteral("  Local \n")));
    auto theming = startVoid(service->updateTheme(QStringLiteral("forest")));
    fake.getGate.open();
    ASSERT_TRUE(spinUntil([&] { return refreshing->has_value(); }));
    EXPECT_EQ(profile()->firstName(), QStringLiteral("Local"));
    EXPECT_EQ(profile()->theme(), QStringLiteral("forest"));
    EXPECT_EQ(profile()->birthday(), ProfileService::profileDay(QStringLiteral("1990-04-01")));
    EXPECT_EQ(profile()->gender(), QStringLiteral("female"));
    EXPECT_TRUE(profile()->hasSeenRecoveryKey());

    // The settled theme goes out once; a GET begun before it landed cannot bring "ocean" back.
    fake.getGate.held = true;
    auto second = start(service->refresh());
    ASSERT_TRUE(spinUntil([&] { return fake.getGate.waiting() == 1; }));
    fake.profile.theme = QStringLiteral("ocean");
    settleAll();
    ASSERT_TRUE(spinUntil([&] { return *theming; }));
    EXPECT_EQ(fake.patches.last().value(QStringLiteral("theme")).toString(), QStringLiteral("forest"));
    fake.profile.theme = QStringLiteral("ocean"); // the GET's older view
    fake.getGate.open();
    ASSERT_TRUE(spinUntil([&] { return second->has_value(); }));
    EXPECT_EQ(profile()->theme(), QStringLiteral("forest"));
    EXPECT_TRUE(*renaming);
}

TEST_F(Profile, EmptyServerValuesNeverClearLocalOnes)
{
    Row<CDUserProfile> row = profile();
    row->setFirstName(QStringLiteral("Pat"));
    row->setTheme(QStringLiteral("forest"));
    store().save(SaveOrigin::local);
    for (const QString& theme : {QStringLiteral("none"), QString()}) {
        fake.profile.theme = theme;
        fake.profile.firstName = QStringLiteral("  ");
        ASSERT_TRUE(run(service->refresh()).ok());
        EXPECT_EQ(profile()->firstName(), QStringLiteral("Pat"));
        EXPECT_EQ(profile()->theme(), QStringLiteral("forest"));
    }
}

TEST_F(Profile, RepliesOfAnotherAccountOrAnEndedSessionAreDropped)
{
    ASSERT_TRUE(run(service->drainPending(QStringLiteral("profile"))).ok()); // the counts went up once
    fake.profile.firstName = QStringLiteral("Mallory");
    fake.answerAsUser = Uuid::create();
    auto other = run(service->refresh());
    ASSERT_FALSE(other.ok());
    EXPECT_EQ(other.error().kind(), BackendError::Case::cancelled);
    EXPECT_NE(profile()->firstName(), QStringLiteral("Mallory"));

    // A sign-out while the GET is out: its reply changes nothing.
    fake.answerAsUser.reset();
    fake.getGate.held = true;
    auto refreshing = start(service->refresh());
    ASSERT_TRUE(spinUntil([&] { return fake.getGate.waiting() == 1; }));
    run(service->resetForSignOut());
    fake.getGate.open();
    ASSERT_TRUE(spinUntil([&] { return refreshing->has_value(); }));
    EXPECT_FALSE((*refreshing)->ok());
    EXPECT_FALSE(service->snapshot());
    EXPECT_NE(profile()->firstName(), QStringLiteral("Mallory"));
}

TEST_F(Profile, ThemePicksSettleIntoOnePatchAndAnInstallLeavesThemOwed)
{
    auto a = startVoid(service->updateTheme(QStringLiteral("a")));
    auto b = startVoid(service->updateTheme(QStringLiteral("b")));
    auto c = startVoid(service->updateTheme(QStringLiteral("c")));
    settleAll();
    ASSERT_TRUE(spinUntil([&] { return *a && *b && *c; }));
    ASSERT_EQ(fake.patches.size(), 1);
    EXPECT_EQ(fake.patches.first(), (QJsonObject{{QStringLiteral("theme"), QStringLiteral("c")}}));

    holdSettles = true;
    auto d = startVoid(service->updateTheme(QStringLiteral("d")));
    service->cancelPendingWork(); // a session install begins
    ASSERT_TRUE(spinUntil([&] { return *d; }));
    EXPECT_EQ(fake.patches.size(), 1);
    EXPECT_TRUE(profile()->profileNeedsSync());
    ASSERT_TRUE(run(service->drainPending(QStringLiteral("profile"))).ok());
    EXPECT_EQ(fake.patches.last().value(QStringLiteral("theme")).toString(), QStringLiteral("d"));
    EXPECT_FALSE(profile()->profileNeedsSync());
}

TEST_F(Profile, TheDrainSendsWhatFailedWritesOwed)
{
    const QString resetKey = ProfileService::resetPendingPrefix + userId.uuidString();
    // A rotated recovery key whose PATCH fails: the reset stays owed.
    fake.failPatches = 1;
    run(service->markRecoveryKeyUnseen());
    EXPECT_TRUE(defaults->boolValue(resetKey));
    EXPECT_TRUE(profile()->profileNeedsSync());
    ASSERT_TRUE(run(service->drainPending(QStringLiteral("profile"))).ok());
    EXPECT_EQ(fake.patches.last().value(QStringLiteral("has_seen_recovery_key")), QJsonValue(false));
    EXPECT_FALSE(defaults->boolValue(resetKey));
    EXPECT_FALSE(profile()->profileNeedsSync());

    // Renaming to nothing clears the name on the server.
    run(service->updateFirstName(QStringLiteral("   ")));
    EXPECT_EQ(fake.patches.last(), (QJsonObject{{QStringLiteral("first_name"), QJsonValue::Null}}));

    // An adopted account's hold keeps fields not chosen here out of the drain.
    AdoptedAccountHold::save({false, {}}, userId, *defaults);
    Row<CDUserProfile> row = profile();
    row->setTheme(QStringLiteral("held"));
    row->setHasSeenRecoveryKey(true);
    row->setProfileNeedsSync(true);
    store().save(SaveOrigin::local);
    const qsizetype sent = fake.patches.size();
    ASSERT_TRUE(run(service->drainPending(QStringLiteral("profile"))).ok());
    EXPECT_EQ(fake.patches.size(), sent); // nothing sendable: no PATCH
    EXPECT_FALSE(profile()->profileNeedsSync());

    auto picking = startVoid(service->updateTheme(QStringLiteral("mine")));
    settleAll();
    ASSERT_TRUE(spinUntil([&] { return *picking; }));
    EXPECT_EQ(fake.patches.last(), (QJsonObject{{QStringLiteral("theme"), QStringLiteral("mine")}}));
}

TEST_F(Profile, OnboardingAnswersOfABurstGoOutOnce)
{
    fake.patchGate.held = true;
    Row<CDUserProfile> row = profile();
    row->setFirstName(QStringLiteral("Sam"));
    store().save(SaveOrigin::local);
    defaults->set(ProfileService::collegeKey, QString(130, QLatin1Char('x')));
    auto first = startVoid(service->queueOnboardingAnswers());
    auto second = startVoid(service->queueOnboardingAnswers());
    ASSERT_TRUE(spinUntil([&] { return fake.patchGate.waiting() == 1; }));
    fake.patchGate.open();
    ASSERT_TRUE(spinUntil([&] { return *first && *second; }));
    ASSERT_EQ(fake.patches.size(), 1);
    EXPECT_EQ(fake.patches.first().value(QStringLiteral("college")).toString(), QString(120, QLatin1Char('x')));
    EXPECT_EQ(fake.patches.first().value(QStringLiteral("first_name")).toString(), QStringLiteral("Sam"));
    EXPECT_FALSE(profile()->onboardingProfileNeedsSync());
    EXPECT_FALSE(defaults->string(ProfileService::collegeKey));
}

// Every store of these tests opens over the file system that can refuse reads.
const bool refusingDisk = (storetest::WriteRefusingVfs::instance(), true);

TEST_F(Profile, ContentCountsGoUpOnlyWhenTheyChanged)
{
    auto drain = [&] {
        const qsizetype before = fake.patches.size();
        EXPECT_TRUE(run(service->drainPending(QStringLiteral("profile"))).ok());
        return fake.patches.size() > before ? std::optional(fake.patches.last()) : std::nullopt;
    };
    // The first drain for an account always sends them.
    auto first = drain();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value(QStringLiteral("todos_completed_count")).toInteger(-1), 0);
    EXPECT_FALSE(drain());

    // A to-do completed and un-completed between drains changes nothing; a trashed note is not counted.
    auto todo = store().viewContext().insert<CDTodo>();
    todo->setId(Uuid::create());
    todo->setCompletedAt(Date::now());
    auto note = store().viewContext().insert<CDNote>();
    note->setId(Uuid::create());
    note->setDeletedAt(Date::now());
    store().save(SaveOrigin::local);
    todo->setCompletedAt(std::nullopt);
    store().save(SaveOrigin::local);
    EXPECT_FALSE(drain());
    note->setDeletedAt(std::nullopt);
    store().save(SaveOrigin::local);
    auto restored = drain();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->value(QStringLiteral("notes_count")).toInteger(-1), 1);

    // A record that no longer reads is as good as none.
    defaults->set(ProfileContentCounts::syncedPrefix + userId.uuidString(), QByteArray("{\"notes\": 1}"));
    EXPECT_TRUE(drain());

    // Counts that cannot be read are never sent as 0: the server keeps the last good figures
    // until they read again.
    ASSERT_TRUE(refusingDisk);
    todo->setCompletedAt(Date::now());
    store().save(SaveOrigin::local);
    {
        storetest::WriteRefusingVfs::ReadScope failing;
        const auto unread = drain();
        EXPECT_FALSE(unread && unread->contains(QStringLiteral("notes_count")));
    }
    auto reread = drain();
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->value(QStringLiteral("todos_completed_count")).toInteger(-1), 1);
    EXPECT_EQ(reread->value(QStringLiteral("notes_count")).toInteger(-1), 1);
}

TEST_F(Profile, ASessionChangeEndsQueuedOnboardingAnswersUnsent)
{
    fake.patchGate.held = true;
    Row<CDUserProfile> row = profile();
    row->setFirstName(QStringLiteral("Sam"));
    store().save(SaveOrigin::local);
    auto first = startVoid(service->queueOnboardingAnswers());
    ASSERT_TRUE(spinUntil([&] { return fake.patchGate.waiting() == 1; }));
    service->scheduleOnboardingAnswers();
    service->invalidateSession();
    fake.patchGate.open();
    ASSERT_TRUE(spinUntil([&] { return *first; }));
    for (int turn = 0; turn < 20; ++turn) // let anything still queued run
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(fake.patches.size(), 1);
    EXPECT_TRUE(profile()->onboardingProfileNeedsSync()); // still owed to the next session

    service->scheduleOnboardingAnswers();
    ASSERT_TRUE(spinUntil([&] { return fake.patches.size() == 2; }));
    EXPECT_TRUE(spinUntil([&] { return !profile()->onboardingProfileNeedsSync(); }));
}

TEST(ProfileRules, OnboardingPatchTrimsCutsAndClears)
{
    using Answers = ProfileService::OnboardingAnswers;
    const QString x119(119, QLatin1Char('x'));
    struct Case {
        const char* name;
        Answers answers;
        QJsonObject expected;
    };
    const std::vector<Case> cases{
        {"nothing given", Answers{}, QJsonObject{}},
        {"first name trimmed", Answers{QStringLiteral(" Sam \n"), {}, {}, {}, false},
         {{QStringLiteral("first_name"), QStringLiteral("Sam")}}},
        {"long college cut", Answers{{}, {}, {}, QString(150, QLatin1Char('a')), false},
         {{QStringLiteral("college"), QString(120, QLatin1Char('a'))}}},
        {"cut never splits a pair", Answers{{}, {}, {}, x119 + QString::fromUtf8("\U0001F393") + QStringLiteral("tail"), false},
         {{QStringLiteral("college"), x119}}},
        {"cut never strips a mark", Answers{{}, {}, {}, x119 + QString::fromUtf8("e\u0301") + QStringLiteral("tail"), false},
         {{QStringLiteral("college"), x119}}},
        {"blank college clears when owed", Answers{{}, {}, {}, QStringLiteral("   "), true},
         {{QStringLiteral("college"), QJsonValue(QJsonValue::Null)}}},
        {"blank college left alone", Answers{{}, {}, {}, QStringLiteral("   "), false}, QJsonObject{}},
        {"birthday as a local day", Answers{{}, Date::fromQDateTime(QDate(1990, 7, 4).startOfDay()), {}, {}, false},
         {{QStringLiteral("birthday"), QStringLiteral("1990-07-04")}}},
    };
    for (const Case& c : cases) {
        const UserProfilePatchRequest patch = ProfileService::onboardingPatch(c.answers);
        EXPECT_EQ(patch.toJson(), c.expected) << c.name;
        EXPECT_EQ(patch.hasChanges(), !c.expected.isEmpty()) << c.name;
    }

    UserProfileResponse server;
    server.firstName = QString();
    server.theme = QStringLiteral("none");
    server.birthday = QStringLiteral("not a day");
    server.gender = QStringLiteral("female");
    ProfileService::AdoptableValues values = ProfileService::adoptableValues(server);
    EXPECT_FALSE(values.firstName);
    EXPECT_FALSE(values.theme);
    EXPECT_FALSE(values.birthday);
    EXPECT_EQ(values.gender, QStringLiteral("female"));
    server.firstName = QStringLiteral("Ada");
    server.theme = QStringLiteral("ocean");
    server.birthday = QStringLiteral("1990-07-04");
    values = ProfileService::adoptableValues(server);
    EXPECT_EQ(values.firstName, QStringLiteral("Ada"));
    EXPECT_EQ(values.theme, QStringLiteral("ocean"));
    EXPECT_EQ(values.birthday, Date::fromQDateTime(QDate(1990, 7, 4).startOfDay()));
    EXPECT_FALSE(ProfileService::profileDay(std::nullopt));
}

TEST(ProfileRules, OnboardingPatchAndBirthdays)
{
    ProfileService::OnboardingAnswers answers;
    answers.firstName = QStringLiteral(" \n");
    answers.clearsCollege = true;
    answers.gender = ProfileService::Gender::preferNot;
    answers.birthday = ProfileService::profileDay(QStringLiteral("2001-02-03"));
    const QJsonObject patch = ProfileService::onboardingPatch(answers).toJson();
    EXPECT_FALSE(patch.contains(QStringLiteral("first_name")));
    EXPECT_EQ(patch.value(QStringLiteral("college")), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(patch.value(QStringLiteral("gender")).toString(), QStringLiteral("prefer_not"));
    EXPECT_EQ(patch.value(QStringLiteral("birthday")).toString(), QStringLiteral("2001-02-03"));
    for (const char* bad : {"", "2001-2-3", "2001-02-30", "tomorrow"})
        EXPECT_FALSE(ProfileService::profileDay(QString::fromLatin1(bad))) << bad;
}

} // namespace ProfileServiceTests
