// What survives a reinstall, a copied installation or a lost store: the install decision table,
// the store-recovery decisions and refill pass, with both keychain faults.

#include "tests/App/CoordTestSupport.h"

#include "tests/Store/StoreTestSupport.h"

#include <QFile>

namespace LaunchContinuityTests {
using namespace tev;
using namespace tev::coordtest;

struct LaunchContinuity : CoordFixture {
    const QString storedId = QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001");
    QString marker(const QString& account)
    {
        const auto read = InstallContinuitySettler::readInstallMarker(*keychain, KeychainNamespace::installMarkerService(), account);
        return read.value() ? *read.value() : QStringLiteral("<absent>");
    }
    QString plain() { return marker(InstallContinuitySettler::plainMarkerAccount); }
    QString minted() { return marker(InstallContinuitySettler::mintedMarkerAccount); }
    QString installId() { return settings->string(InstallContinuitySettler::installationIdKey).value_or(QStringLiteral("<none>")); }
    InstallContinuity::Decision settle()
    {
        make();
        return blockingWait(coordinator->installSettler().settleInstallAtLaunch());
    }
    void unsyncedRow()
    {
        storetest::insertTodo(store().viewContext(), QStringLiteral("Unsent"), true);
        store().save(SaveOrigin::local);
    }
    void anyCredentials() { storeCredentials({{QStringLiteral("sub"), Uuid::create().uuidString()}}); }
};

TEST_F(LaunchContinuity, FirstLaunchIsANewInstall)
{
    forgetInstall();
    EXPECT_EQ(settle(), InstallContinuity::Decision::fresh);
    const QString id = installId();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(plain(), id);
    EXPECT_EQ(minted(), id);
    EXPECT_EQ(settings->string(QStringLiteral("TevAnalyticsInstallKind")), QStringLiteral("new"));
    EXPECT_FALSE(InstallContinuitySettler::installHadAccount(*settings).has_value());
    const auto* opened = lastEvent(QStringLiteral("app_first_opened"));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->properties, (QVariantMap{{QStringLiteral("install"), QStringLiteral("new")}}));
}

TEST_F(LaunchContinuity, ReinstallClearsWhatThePreviousInstallLeft)
{
    const Uuid profileId = signIn(QStringLiteral("a@example.com"));
    forgetInstall();
    writeMarker(InstallContinuitySettler::plainMarkerAccount, storedId);
    storeKey();
    anyCredentials();
    ASSERT_TRUE(services->encryption().stashRecoveryKey(QStringLiteral("KEY"), QStringLiteral("a@example.com")));

    EXPECT_EQ(settle(), InstallContinuity::Decision::fresh);
    EXPECT_EQ(settings->string(QStringLiteral("TevAnalyticsInstallKind")), QStringLiteral("reinstall"));
    EXPECT_EQ(InstallContinuitySettler::installHadAccount(*settings), true);
    EXPECT_EQ(lastEvent(QStringLiteral("app_first_opened"))->properties.value(QStringLiteral("had_account")), true);
    EXPECT_FALSE(services->encryption().hasMEK());
    EXPECT_TRUE(std::holds_alternative<BackendCredentialsStore::Absent>(services->account().credentialsStore().load()));
    EXPECT_FALSE(services->encryption().stashedRecoveryKey(QStringLiteral("a@example.com")).has_value());
    EXPECT_FALSE(profile()->isSignedIn());
    EXPECT_EQ(profile()->id(), profileId);
}

TEST_F(LaunchContinuity, StoredIdDecisionTable)
{
    using D = InstallContinuity::Decision;
    struct Case {
        const char* name;
        bool mintedConfirms;
        bool plainPresent;
        bool credentials;
        std::optional<QString> signedInEmail; // none: not signed in
        bool unsynced;
        D decision;
        bool keepsId;
        QString plainAfter;  // "id": the id in force; "stored"; "<absent>"
        QString mintedAfter;
    };
    const QString none;
    const std::vector<Case> cases{
        {"minted confirms", true, true, false, none, false, D::steady, true, "stored", "stored"},
        {"re-minted", false, true, false, none, false, D::steady, false, "id", "id"},
        {"kept while unsynced", false, true, false, none, true, D::steady, true, "stored", "<absent>"},
        {"adopt with unsynced rows", false, false, true, none, true, D::adoptMarker, true, "stored", "<absent>"},
        {"adopt re-minted", false, false, true, none, false, D::adoptMarker, false, "id", "id"},
        {"migrated full", false, false, false, QStringLiteral("a@example.com"), true, D::migratedFull, false, "id", "id"},
        {"migrated anonymous", false, false, false, QStringLiteral(""), true, D::migratedAnonymous, false, "id", "id"},
        {"not signed in", false, false, false, std::nullopt, false, D::steady, false, "id", "id"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        freshWorld();
        breadcrumbs.clear();
        migrations.clear();
        settings->set(InstallContinuitySettler::installationIdKey, storedId);
        if (k.mintedConfirms)
            writeMarker(InstallContinuitySettler::mintedMarkerAccount, storedId);
        if (k.plainPresent)
            writeMarker(InstallContinuitySettler::plainMarkerAccount, storedId);
        if (k.credentials)
            anyCredentials();
        if (k.signedInEmail)
            signIn(k.signedInEmail->isEmpty() ? std::nullopt : k.signedInEmail);
        if (k.unsynced)
            unsyncedRow();

        EXPECT_EQ(settle(), k.decision);
        const QString id = installId();
        EXPECT_EQ(id == storedId, k.keepsId);
        const auto expected = [&](const QString& what) { return what == QLatin1String("stored") ? storedId : what == QLatin1String("id") ? id : what; };
        EXPECT_EQ(plain(), expected(k.plainAfter));
        EXPECT_EQ(minted(), expected(k.mintedAfter));
        const bool reminted = !k.keepsId && k.decision != D::migratedFull && k.decision != D::migratedAnonymous;
        EXPECT_EQ(breadcrumbs.contains(QStringLiteral("Installation id re-minted on this device")), reminted);
        if (k.decision == D::migratedFull || k.decision == D::migratedAnonymous) {
            EXPECT_EQ(migrations, QStringList{k.decision == D::migratedFull ? QStringLiteral("full") : QStringLiteral("anonymous")});
            EXPECT_EQ(settings->string(QStringLiteral("TevAnalyticsInstallKind")), QStringLiteral("restored"));
            EXPECT_EQ(settings->boolValue(QStringLiteral("TevNeedsAnonymousSignup")), k.decision == D::migratedAnonymous);
        }
    }
}

TEST_F(LaunchContinuity, AStoredEmptyIdIsNoFreshInstall)
{
    settings->set(InstallContinuitySettler::installationIdKey, QString());
    storeKey();
    EXPECT_NE(settle(), InstallContinuity::Decision::fresh);
    EXPECT_TRUE(services->encryption().hasMEK());
}

TEST_F(LaunchContinuity, UnreadableSettingsKeepTheInstallAndDeleteNothing)
{
    // The settings file exists but cannot be decoded: it reads as empty.
    const QString path = dir.filePath(QStringLiteral("broken.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ this is not json");
    file.close();
    settings = UserDefaults::atPath(path);
    openServicesWithKeychain();
    ASSERT_TRUE(settings->fileWasUnreadable());
    storeKey();
    anyCredentials();
    writeMarker(InstallContinuitySettler::mintedMarkerAccount, storedId);

    EXPECT_EQ(settle(), InstallContinuity::Decision::steady);
    EXPECT_EQ(installId(), storedId);
    EXPECT_TRUE(services->encryption().hasMEK());
    EXPECT_TRUE(std::holds_alternative<BackendCredentialsStore::Present>(services->account().credentialsStore().load()));
    EXPECT_EQ(lastEvent(QStringLiteral("app_first_opened")), nullptr);
}

TEST_F(LaunchContinuity, LaterRunsOfTheLaunchOnceGetTheirOwnValue)
{
    forgetInstall();
    make();
    LaunchOnce<InstallContinuity::Decision>& once = coordinator->launchOnce();
    InstallContinuitySettler* settler = &coordinator->installSettler();
    auto first = once.run(InstallContinuity::Decision::steady, [settler] { return settler->settleInstallAtLaunch(); });
    auto second = once.run(InstallContinuity::Decision::steady, [settler] { return settler->settleInstallAtLaunch(); });
    EXPECT_EQ(blockingWait(std::move(first)), InstallContinuity::Decision::fresh);
    EXPECT_EQ(blockingWait(std::move(second)), InstallContinuity::Decision::steady);
    EXPECT_EQ(eventNames().count(QStringLiteral("app_first_opened")), 1);
}

TEST(StoreRecoveryDecision, Table)
{
    using Kind = StoreRecoveryContinuity::Decision::Kind;
    const Uuid user = Uuid::fromString(u"0F0E0D0C-0B0A-4908-8706-050403020100").value();
    const QString sub = user.uuidString();
    auto present = [](QJsonObject access, QJsonObject refresh = {}) {
        BackendCredentials credentials;
        credentials.accessToken = coordToken(access);
        credentials.refreshToken = coordToken(refresh);
        return BackendCredentialsStore::LoadResult(BackendCredentialsStore::Present{credentials});
    };
    struct Case {
        const char* name;
        BackendCredentialsStore::LoadResult credentials;
        bool keyPresent;
        Kind kind;
    };
    const std::vector<Case> cases{
        {"full by claims, no key", present({{"sub", sub}, {"anon", false}}), false, Kind::refillFullAccount},
        {"anonymous, key present", present({{"sub", sub}, {"anon", true}}), true, Kind::startAnonymousClean},
        {"refresh token decides", present({}, {{"sub", sub}, {"anon", false}}), false, Kind::refillFullAccount},
        {"no anon claim, key present", present({{"sub", sub}}), true, Kind::refillFullAccount},
        {"no anon claim, no key", present({{"sub", sub}}), false, Kind::startAnonymousClean},
        {"subject not a UUID", present({{"sub", ""}, {"anon", false}}), true, Kind::startAnonymousClean},
        {"no credentials", BackendCredentialsStore::Absent{}, true, Kind::none},
        {"unreadable credentials", BackendCredentialsStore::Unreadable{-25308}, true, Kind::none},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto decision = StoreRecoveryContinuity::decide(StoreRecoveryContinuity::readSession(k.credentials), k.keyPresent);
        EXPECT_EQ(decision.kind, k.kind);
        EXPECT_EQ(decision.userId.has_value(), k.kind == Kind::refillFullAccount);
    }

    QTemporaryDir dir;
    auto settings = UserDefaults::atPath(dir.filePath(QStringLiteral("d.json")));
    settings->set(StoreRecoveryContinuity::refilledFullAccountKey, sub.toLower());
    EXPECT_FALSE(StoreRecoveryContinuity::hasRefilledFullAccount(user, *settings));
    settings->set(StoreRecoveryContinuity::refilledFullAccountKey, sub);
    EXPECT_TRUE(StoreRecoveryContinuity::hasRefilledFullAccount(user, *settings));
    EXPECT_FALSE(StoreRecoveryContinuity::hasRefilledFullAccount(std::nullopt, *settings));
}

TEST_F(LaunchContinuity, RefillPass)
{
    const Uuid user = Uuid::create();
    struct Case {
        const char* name;
        std::optional<QJsonObject> claims;
        bool key;
        bool probeInconclusive;
        QString decision;
    };
    const std::vector<Case> cases{
        {"no credentials", std::nullopt, false, false, "none"},
        {"full account", QJsonObject{{"sub", user.uuidString()}, {"anon", false}}, false, false, "refill_full_account"},
        {"anonymous", QJsonObject{{"sub", user.uuidString()}, {"anon", true}}, true, false, "start_anonymous_clean"},
        // The key's presence cannot be told: a full account without an "anon" claim is not wiped.
        {"inconclusive key probe", QJsonObject{{"sub", user.uuidString()}}, true, true, "none"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        freshWorld();
        recoveryDecisions.clear();
        links.calls.clear();
        const Uuid previous = signIn(std::nullopt, false);
        settings->set(QStringLiteral("TevOnboardingCurrentStep"), 3);
        if (k.claims)
            storeCredentials(*k.claims);
        if (k.key)
            storeKey();
        links.lockMirror = [&](const Uuid& id, CDUserProfile& row) {
            row.setLockMode(QStringLiteral("planner"));
            return id == user;
        };
        make();
        if (k.probeInconclusive)
            keychain->scriptStatus(InMemoryKeychainStore::Operation::exists, KeychainStatusCode::interactionNotAllowed);
        blockingWait(coordinator->runStoreRecoveryRefill());
        EXPECT_EQ(recoveryDecisions, std::vector<QString>{k.decision});
        const QString decision = k.decision;
        if (decision == QLatin1String("refill_full_account")) {
            EXPECT_EQ(profile()->id(), user);
            EXPECT_TRUE(profile()->isSignedIn() && profile()->hasCompletedOnboarding());
            EXPECT_EQ(settings->string(StoreRecoveryContinuity::refilledFullAccountKey), user.uuidString());
            EXPECT_TRUE(isFullAccount(*profile(), *settings));
            EXPECT_EQ(links.count("resetProfileForNewOwner"), 1);
            EXPECT_EQ(profile()->lockMode(), QStringLiteral("planner"));
            EXPECT_EQ(links.count("reloadLockConfiguration"), 1);
        } else if (decision == QLatin1String("start_anonymous_clean")) {
            EXPECT_FALSE(services->encryption().hasMEK());
            EXPECT_TRUE(std::holds_alternative<BackendCredentialsStore::Absent>(services->account().credentialsStore().load()));
            EXPECT_FALSE(settings->object(QStringLiteral("TevOnboardingCurrentStep")).isValid());
            EXPECT_EQ(links.count("clearTourProgress"), 1);
        } else {
            EXPECT_EQ(profile()->id(), previous);
            EXPECT_EQ(settings->integer(QStringLiteral("TevOnboardingCurrentStep")), 3);
            EXPECT_FALSE(settings->object(StoreRecoveryContinuity::refilledFullAccountKey).isValid());
            EXPECT_EQ(links.count("applyLockMirror"), 0);
            if (k.claims) {
                EXPECT_TRUE(std::holds_alternative<BackendCredentialsStore::Present>(services->account().credentialsStore().load()));
            }
        }
        coordinator.reset();
    }
}

TEST_F(LaunchContinuity, FullAccountIsSignedInWithAnEmailOrTheRefillMarker)
{
    CDUserProfile& row = *profile();
    const Uuid id = Uuid::create();
    row.setId(id);
    row.setIsSignedIn(false);
    row.setEmail(QStringLiteral("a@example.com"));
    EXPECT_FALSE(isFullAccount(row, *settings)); // signed out
    row.setIsSignedIn(true);
    EXPECT_TRUE(isFullAccount(row, *settings));
    row.setEmail(QStringLiteral(" "));
    EXPECT_TRUE(isFullAccount(row, *settings)); // spaces count
    row.setEmail(QString());
    EXPECT_FALSE(isFullAccount(row, *settings));
    settings->set(StoreRecoveryContinuity::refilledFullAccountKey, id.uuidString());
    EXPECT_TRUE(isFullAccount(row, *settings));
}

} // namespace LaunchContinuityTests
