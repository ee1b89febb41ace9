#pragma once

#include "BackendClient/BackendCredentials.h"
#include "Platform/Async/BlockingWait.h"
#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Security/InMemoryKeychainStore.h"
#include "TevCore/EncryptionManager.h"
#include "TevCore/KeychainNamespace.h"
#include "TevMac/Account/AccountSession.h"
#include "TevMac/App/AnalyticsCapture.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppCoordinatorLinks.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Store/CoreDataManager.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "TevMac/Store/LateCheckoutHour.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tev::coordtest {

// The coordinator's neighbours, faked: every call is noted by name; answers are fields.
struct FakeLinks : AppCoordinatorLinks {
    QStringList calls;
    int widgetMutations = 0;
    bool locked = false;
    bool offline = false;
    bool pulledCleanly = false;
    std::optional<Date> lastCleanPull;
    std::pair<qint64, qint64> progress{0, 0};
    bool finishesSignIn = false;
    int mintFailures = 0; // mints that fail before one works (-1: all fail)
    std::optional<std::vector<PlacedWidget>> widgets;
    bool appMessage = false;
    // Runs while the sync request is made (tests move pulls and clocks here).
    std::function<QCoro::Task<>()> onSync;
    std::function<bool(const Uuid&, CDUserProfile&)> lockMirror;
    // A window still to paint its first page: work for after that paint waits here.
    bool firstPagePending = false;
    std::vector<std::function<void()>> afterPaint;

    void note(const char* name) { calls << QString::fromLatin1(name); }
    int count(const char* name) const { return int(calls.count(QString::fromLatin1(name))); }

    void scheduleWidgetUpdate() override { note("scheduleWidgetUpdate"); }
    void clearWidgetProjections() override { note("clearWidgetProjections"); }
    int drainWidgetMutations() override { note("drainWidgetMutations"); return std::exchange(widgetMutations, 0); }
    void discardPendingWidgetMutations() override { note("discardPendingWidgetMutations"); }
    std::optional<std::vector<PlacedWidget>> placedWidgets() override { return widgets; }
    void warmUpCalendar() override { note("warmUpCalendar"); }
    bool isAppLocked() const override { return locked; }
    void reloadLockConfiguration() override { note("reloadLockConfiguration"); }
    void recordLockMirror(const CDUserProfile&) override { note("recordLockMirror"); }
    bool applyLockMirror(const Uuid& id, CDUserProfile& profile) override
    {
        note("applyLockMirror");
        return lockMirror && lockMirror(id, profile);
    }
    void afterFirstPaint(std::function<void()> work) override
    {
        if (firstPagePending)
            afterPaint.push_back(std::move(work));
        else
            work();
    }
    bool waitsForFirstPaint() const override { return firstPagePending; }
    void startNetworkMonitor() override { note("startNetworkMonitor"); }
    bool isOffline() const override { return offline; }
    void startSyncWatches() override { note("startSyncWatches"); }
    QCoro::Task<> syncNow() override
    {
        note("syncNow");
        if (onSync) {
            auto syncing = onSync();
            co_await std::move(syncing);
        }
    }
    void advanceResumeEpoch() override { note("advanceResumeEpoch"); }
    bool pulledCleanlyThisEpoch() const override { return pulledCleanly; }
    std::optional<Date> lastCleanPullConclusionAt() const override { return lastCleanPull; }
    std::pair<qint64, qint64> syncProgress() const override { return progress; }
    QCoro::Task<> refreshProfile() override { note("refreshProfile"); co_return; }
    void updateTheme(const QString&) override { note("updateTheme"); }
    QCoro::Task<> refreshAppMessages() override { note("refreshAppMessages"); co_return; }
    bool showsAppMessage() const override { return appMessage; }
    QCoro::Task<bool> finishInterruptedSignIn() override { note("finishInterruptedSignIn"); co_return finishesSignIn; }
    QCoro::Task<bool> mintAnonymousAccount() override
    {
        note("mint");
        if (mintFailures < 0)
            co_return false;
        if (mintFailures > 0) {
            --mintFailures;
            co_return false;
        }
        co_return true;
    }
    QCoro::Task<> signOut() override { note("signOut"); co_return; }
    void resetProfileForNewOwner(const std::optional<Uuid>&, const Uuid&) override { note("resetProfileForNewOwner"); }
    void clearTourProgress() override { note("clearTourProgress"); }
    bool startServicesOnce() override { note("startServicesOnce"); return true; }
};

// A token whose payload carries `claims` (no signature check happens on this side).
inline QString coordToken(const QJsonObject& claims)
{
    const QByteArray payload = QJsonDocument(claims).toJson(QJsonDocument::Compact);
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.")
           + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
           + QStringLiteral(".sig");
}

// Runs the event loop until `done` holds; detached keychain work answers from the thread pool,
// so this waits for events rather than only draining them (a bound, not a timing assertion).
inline bool spinUntil(const std::function<bool()>& done, int rounds = 5000)
{
    for (int i = 0; i < rounds && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::usleep(200);
    }
    return done();
}

inline void spin(int turns = 50)
{
    for (int i = 0; i < turns; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::usleep(200);
    }
}

// The real services over a fresh folder and an in-memory keychain, the wall clock pinned to
// Wednesday 2025-03-05 10:00 in Berlin, sleeps on a virtual clock, analytics recorded, and a
// coordinator made on demand with faked neighbours.
struct CoordFixture : ::testing::Test {
    TestClock clock{Date::fromSecondsSince1970(1741165200)};
    ScopedCurrentOverride pinned{clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US")};
    TestSleepClock sleeps;
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> settings = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
    std::shared_ptr<InMemoryKeychainStore> keychain = std::make_shared<InMemoryKeychainStore>();
    std::unique_ptr<AppServices> services;
    FakeLinks links;
    std::unique_ptr<AppCoordinator> coordinator;
    std::vector<ScopedAnalyticsCapture::Captured> events;
    ScopedAnalyticsCapture capture{[this](const ScopedAnalyticsCapture::Captured& e) { events.push_back(e); }};
    QStringList breadcrumbs;
    QStringList migrations;
    int chromeRuns = 0;
    int unrecoverableReports = 0;
    std::vector<QString> recoveryDecisions;
    std::vector<QVariantMap> registered;
    QString distinctId;
    QString anonymousId = QStringLiteral("anon-1");
    int identifies = 0;
    int resets = 0;

    CoordFixture()
    {
        setLateCheckoutHour(0);
        openServices();
        markInstalled(QStringLiteral("11111111-2222-3333-4444-555555555555"));
    }

    // An installation settled on an earlier launch: the id stored and confirmed by both markers.
    void markInstalled(const QString& id)
    {
        settings->set(InstallContinuitySettler::installationIdKey, id);
        writeMarker(InstallContinuitySettler::plainMarkerAccount, id);
        writeMarker(InstallContinuitySettler::mintedMarkerAccount, id);
    }
    void writeMarker(const QString& account, const QString& id)
    {
        InstallContinuitySettler::writeInstallMarker(*keychain, KeychainNamespace::installMarkerService(), id, account);
    }
    void forgetInstall()
    {
        settings->removeObject(InstallContinuitySettler::installationIdKey);
        keychain->removeAll(KeychainNamespace::installMarkerService());
    }
    ~CoordFixture() override
    {
        coordinator.reset();
        spin(5);
        services.reset();
    }

    // The services again over the same folder, with the current `keychain` and `settings`.
    void openServicesWithKeychain() { openServices(); }
    // Everything afresh for one case of a table: a new store, settings and keychain.
    void freshWorld()
    {
        ++worlds;
        coordinator.reset();
        storeName = QStringLiteral("store-%1").arg(worlds);
        settings = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults-%1.json").arg(worlds)));
        keychain = std::make_shared<InMemoryKeychainStore>();
        openServices();
    }
    int worlds = 0;
    QString storeName = QStringLiteral("store");

    void openServices()
    {
        coordinator.reset();
        services.reset();
        AppServices::Options options;
        options.store.storeFolder = dir.filePath(storeName);
        options.store.defaults = settings.get();
        options.keychain = keychain;
        options.keychainService = QStringLiteral("tev.coord.test");
        services = std::make_unique<AppServices>(std::move(options));
    }

    AnalyticsIdentity::Client recordingClient()
    {
        AnalyticsIdentity::Client client;
        client.registerProperties = [this](const QVariantMap& p) { registered.push_back(p); };
        client.unregisterProperty = [this](const QString& key) { registered.push_back({{QStringLiteral("-") + key, true}}); };
        client.identify = [this](const QString& id) { ++identifies; distinctId = id; };
        client.reset = [this] { ++resets; distinctId = anonymousId; };
        client.distinctId = [this] { return distinctId; };
        client.anonymousId = [this] { return anonymousId; };
        return client;
    }

    AppCoordinator& make()
    {
        AppCoordinator::Options options;
        options.sleepClock = &sleeps;
        options.applyThemeChrome = [this](const AppTheme&) { ++chromeRuns; };
        options.customURLScheme = QStringLiteral("tevdev");
        options.analyticsClient = recordingClient();
        options.installBreadcrumb = [this](const QString& m, const QVariantMap&) { breadcrumbs << m; };
        options.migrationMessage = [this](const QString& kind) { migrations << kind; };
        options.recoveryKeyUnrecoverable = [this] { ++unrecoverableReports; };
        options.reportRecoveryDecision = [this](const StoreRecoveryContinuity::Decision& d) {
            recoveryDecisions.push_back(d.name());
        };
        coordinator = std::make_unique<AppCoordinator>(*services, links, std::move(options));
        return *coordinator;
    }

    CoreDataManager& store() { return services->store(); }
    UserDefaults& defaults() { return *settings; }
    Row<CDUserProfile> profile() { return store().userProfile(); }

    // The profile of a person who finished onboarding; `email` none: anonymous.
    Uuid signIn(std::optional<QString> email, bool onboarded = true)
    {
        auto row = profile();
        const Uuid id = row->id().value_or(Uuid::create());
        row->setId(id);
        row->setIsSignedIn(true);
        row->setEmail(email);
        row->setHasCompletedOnboarding(onboarded);
        store().save(SaveOrigin::local);
        return id;
    }

    void storeCredentials(const QJsonObject& accessClaims, const QJsonObject& refreshClaims = {})
    {
        BackendCredentials credentials;
        credentials.accessToken = coordToken(accessClaims);
        credentials.refreshToken = coordToken(refreshClaims);
        credentials.accessTokenExpiresAt = clock.now().addingSeconds(3600);
        ASSERT_TRUE(services->account().credentialsStore().save(credentials));
    }

    void storeKey() { ASSERT_TRUE(services->encryption().storeMEK(QByteArray(32, 'k'))); }

    QStringList eventNames() const
    {
        QStringList names;
        for (const auto& e : events)
            names << e.name;
        return names;
    }
    const ScopedAnalyticsCapture::Captured* lastEvent(const QString& name) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->name == name)
                return &*it;
        return nullptr;
    }
};

} // namespace tev::coordtest
