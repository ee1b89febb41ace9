// Links of the app's scheme: which texts move the window, and what they leave for it.

#include "tests/App/CoordTestSupport.h"

#include <QSignalSpy>

namespace DeepLinkTests {
using namespace tev;
using namespace tev::coordtest;

struct DeepLinks : CoordFixture {
    AppCoordinator& ready(bool onboarded = true)
    {
        signIn(QStringLiteral("a@example.com"), onboarded);
        AppCoordinator& c = make();
        c.setIsCheckingSession(false);
        c.setSelectedTab(3);
        return c;
    }
    // The requests as one text, for the table.
    static QString requests(const AppCoordinator& c)
    {
        QStringList on;
        if (c.requestNewTodoModal())
            on << QStringLiteral("newTodo");
        if (c.requestShowGoals())
            on << QStringLiteral("goals");
        if (c.requestShowCountdowns())
            on << QStringLiteral("countdowns");
        if (c.requestNewNote())
            on << QStringLiteral("newNote");
        if (c.requestOpenNoteId())
            on << QStringLiteral("note:") + c.requestOpenNoteId()->uuidString();
        if (c.requestJournalWrite())
            on << QStringLiteral("journal");
        return on.join(QLatin1Char(','));
    }
};

TEST_F(DeepLinks, LinkTexts)
{
    const QString note = QStringLiteral("0F0E0D0C-0B0A-4908-8706-050403020100");
    struct Case {
        const char* link;
        int tab;
        QString requests;
    };
    const std::vector<Case> cases{
        {"tev://todos/new", 0, QStringLiteral("newTodo")},
        {"TEV://todos/new", 0, QStringLiteral("newTodo")},   // a capital scheme is kept
        {"tevdev://journal", 4, QStringLiteral("journal")},  // the configured scheme
        {"tev://TODOS/new", 3, QString()},                   // a capital host is dropped
        {"tev://todos", 0, QString()},
        {"tev://habits?habit=abc", 1, QString()},
        {"tev://goals", 2, QStringLiteral("goals")},
        {"tev://countdowns", 2, QStringLiteral("countdowns")},
        {"tev://goal/not-a-uuid", 2, QString()},
        {"tev://notes/new", 3, QStringLiteral("newNote")},
        {"tev://note/", 3, QString()},                        // "/" is a component, no id
        {"tev://note", 3, QString()},
        {"tev://note/0F0E0D0C-0B0A-4908-8706-050403020100", 3, QStringLiteral("note:") + note},
        {"tev://weather", 3, QString()},
        {"https://todos/new", 3, QString()},                  // a foreign scheme
        {"todos/new", 3, QString()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.link);
        AppCoordinator& c = ready();
        c.handleDeepLink(QString::fromLatin1(k.link));
        EXPECT_EQ(c.selectedTab(), k.tab);
        EXPECT_EQ(requests(c), k.requests);
        coordinator.reset();
    }
}

TEST_F(DeepLinks, RequestsNotifyOnlyOnChangeAndSectionOnlyWhenItMoves)
{
    AppCoordinator& c = ready();
    c.setSelectedTab(0);
    QSignalSpy tab(&c, &AppCoordinator::selectedTabChanged);
    QSignalSpy newTodo(&c, &AppCoordinator::requestNewTodoModalChanged);
    c.handleDeepLink(QStringLiteral("tev://todos"));
    c.handleDeepLink(QStringLiteral("tev://todos/new"));
    c.handleDeepLink(QStringLiteral("tev://todos/new"));
    EXPECT_EQ(tab.count(), 0);
    EXPECT_EQ(newTodo.count(), 1);
    c.clearDeepLinkRequests();
    EXPECT_FALSE(c.requestNewTodoModal());
}

TEST_F(DeepLinks, BeforeOnboardingEveryLinkIsDroppedAlsoAfterItsReplay)
{
    signIn(QStringLiteral("a@example.com"), false);
    AppCoordinator& c = make();
    c.handleDeepLink(QStringLiteral("tev://goals"));
    ASSERT_TRUE(c.pendingDeepLink().has_value());
    c.bootstrap();
    spinUntil([&] { return c.launchPassFinished(); });
    spin();
    EXPECT_EQ(c.selectedTab(), 0);
    EXPECT_FALSE(c.requestShowGoals());
}

TEST(DeepLinkHost, IsReadAsWritten)
{
    EXPECT_EQ(AppCoordinator::linkHost(QStringLiteral("tev://TODOS/new")), QStringLiteral("TODOS"));
    EXPECT_EQ(AppCoordinator::linkHost(QStringLiteral("tev://user@notes:80/x")), QStringLiteral("notes"));
    EXPECT_EQ(AppCoordinator::linkHost(QStringLiteral("tev:notes")), std::nullopt);
    EXPECT_EQ(AppCoordinator::linkHost(QStringLiteral("tev:///new")), std::nullopt);
}

} // namespace DeepLinkTests
