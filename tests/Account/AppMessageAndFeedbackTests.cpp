#include "AccountTestSupport.h"

#include "TevMac/Account/AppMessageManager.h"
#include "TevMac/Account/FeedbackService.h"
#include "TevMac/Account/PasskeyWording.h"

namespace AppMessageAndFeedbackTests {
using namespace tev;
using namespace tev::accounttest;
using testbackend::Fault;

class AppMessages : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        run(session().restoreSessionAtLaunch());
        signIn(createServerAccount(QStringLiteral("msg@example.com")));
        AppMessageManager::Environment env;
        env.fetch = [this] { return session().client().fetchAppMessages(); };
        env.defaults = defaults.get();
        env.record = [this](const QString& event, const QString& id) { events << event + QLatin1Char(':') + id; };
        manager = std::make_unique<AppMessageManager>(std::move(env));
    }
    static QJsonObject message(const QString& id, const QString& expires = QStringLiteral("2020-01-01T00:00:00Z"))
    {
        return {{QStringLiteral("id"), id},         {QStringLiteral("icon"), QStringLiteral("star")},
                {QStringLiteral("title"), id},      {QStringLiteral("body"), QStringLiteral("b")},
                {QStringLiteral("expires_at"), expires}};
    }
    QStringList events;
    std::unique_ptr<AppMessageManager> manager;
};

TEST_F(AppMessages, TheFirstUnseenMessageShowsUntilDismissed)
{
    server->setAppMessages({message(QStringLiteral("m1")), message(QStringLiteral("m2"))});
    run(manager->refresh());
    ASSERT_TRUE(manager->currentMessage());
    EXPECT_EQ(manager->currentMessage()->id, QStringLiteral("m1")); // expired, first and unseen: shown
    EXPECT_TRUE(manager->showingMessage());

    const int fetches = server->requestCount(QStringLiteral("/app-messages"));
    run(manager->refresh());
    EXPECT_EQ(server->requestCount(QStringLiteral("/app-messages")), fetches);

    manager->reportView(QStringLiteral("m1"));
    manager->reportView(QStringLiteral("m1"));
    manager->dismiss(QStringLiteral("other"));
    EXPECT_EQ(events, QStringList{QStringLiteral("app_message_viewed:m1")});
    EXPECT_FALSE(manager->currentMessage());

    // m1 is not seen yet ("other" was dismissed), so it comes back; dismissing it records once.
    run(manager->refresh());
    manager->dismiss(QStringLiteral("m1"));
    EXPECT_EQ(events.last(), QStringLiteral("app_message_dismissed:m1"));
    EXPECT_EQ(defaults->stringArray(AppMessageManager::seenMessagesKey),
              (QStringList{QStringLiteral("other"), QStringLiteral("m1")}));

    // A seen first message hides the new second one.
    run(manager->refresh());
    EXPECT_FALSE(manager->currentMessage());
}

TEST_F(AppMessages, FetchFailuresChangeNothing)
{
    for (int status : {404, 500}) {
        Fault fault = Fault::respond(QStringLiteral("/app-messages"), status);
        fault.remaining = 10;
        server->injectFault(fault);
        run(manager->refresh());
        server->clearFaults();
        EXPECT_FALSE(manager->currentMessage());
        EXPECT_FALSE(manager->showingMessage());
    }
}

TEST_F(AppMessages, FeedbackSendsTrimmedWordsAndTheClientDescription)
{
    QStringList recorded;
    auto sent = run(FeedbackService::submit(session().client(), QStringLiteral("bug"), QStringLiteral("  it broke\n"),
                                            QStringLiteral(" me@example.com "),
                                            [&](const QString& category) { recorded << category; }));
    ASSERT_TRUE(sent.ok());
    const QJsonObject body = server->lastRequest(QStringLiteral("/feedback"))->jsonObject();
    EXPECT_EQ(body.value(QStringLiteral("category")).toString(), QStringLiteral("bug"));
    EXPECT_EQ(body.value(QStringLiteral("message")).toString(), QStringLiteral("it broke"));
    EXPECT_EQ(body.value(QStringLiteral("follow_up_email")).toString(), QStringLiteral(" me@example.com "));
    EXPECT_TRUE(body.contains(QStringLiteral("device_model")));
    EXPECT_EQ(recorded, QStringList{QStringLiteral("bug")});

    Fault down = Fault::respond(QStringLiteral("/feedback"), 500);
    down.remaining = 10;
    server->injectFault(down);
    auto failed = run(FeedbackService::submit(session().client(), QStringLiteral("idea"), QStringLiteral("x"),
                                              std::nullopt, [&](const QString& category) { recorded << category; }));
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(recorded.size(), 1);
}

TEST(FeedbackMetadata, VersionsAndBlankValues)
{
    EXPECT_EQ(FeedbackService::ClientMetadata::osVersionText(QStringLiteral("12")), QStringLiteral("12.0.0"));
    EXPECT_EQ(FeedbackService::ClientMetadata::osVersionText(QStringLiteral("14.2")), QStringLiteral("14.2.0"));
    EXPECT_EQ(FeedbackService::ClientMetadata::osVersionText(QStringLiteral("6.1.4")), QStringLiteral("6.1.4"));
    EXPECT_FALSE(FeedbackService::ClientMetadata::cleaned(QStringLiteral(" \n")));
    const QJsonObject none = FeedbackService::Submission{QStringLiteral("praise"), QString(), std::nullopt, {}}.toJson();
    EXPECT_EQ(none, (QJsonObject{{QStringLiteral("category"), QStringLiteral("praise")}, {QStringLiteral("message"), QString()}}));
}

TEST(PasskeyWords, BiometryIsNamedWhenThereIsOne)
{
    EXPECT_EQ(PasskeyWording::signInTitle(QStringLiteral("Touch ID")), QStringLiteral("Sign in with Touch ID"));
    EXPECT_EQ(PasskeyWording::signInTitle(std::nullopt), QStringLiteral("Sign in with a passkey"));
    EXPECT_TRUE(PasskeyWording::settingsExplanation(std::nullopt).contains(u"with it instead"));
    EXPECT_EQ(PasskeyWording::signInFailureMessage(std::nullopt),
              QStringLiteral("Passkey sign-in didn’t work. Try again, or use your password."));
}

} // namespace AppMessageAndFeedbackTests
