#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/Telemetry/Analytics.h"
#include "TevMac/Habits/QuitHabitActions.h"
#include "TevMac/Store/HabitRepository.h"
#include "TevMac/Store/QuitHabitRecords.h"
#include "tests/Store/StoreTestSupport.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace tev;

namespace {

struct QuitActions : ::testing::Test {
    storetest::StoreFixture fixture;
    ScopedTimeZoneOverride zone{TimeZone::utc()};
    TestClock clock{Calendar(TimeZone::utc(), Locale::posix()).date(2026, 3, 10, 12).value()};
    ScopedClockOverride pinned{clock};
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    QuitHabitActions& actions = fixture.services->quitHabitActions();

    QuitActions()
    {
        AnalyticsConfiguration configuration;
        configuration.apiKey = QStringLiteral("test");
        Analytics::shared().setup(configuration);
        Analytics::shared().setSink(sink);
    }
    ~QuitActions() override { Analytics::shared().setSink(nullptr); }

    Habit quitHabit(const QString& name = QStringLiteral("Sugar"))
    {
        return QuitHabitRecords(*fixture.manager).createQuitHabit(QuitHabitDraft{name, clock.now().addingSeconds(-86400 * 3), std::nullopt},
                                                                   clock.now());
    }
    std::vector<QString> events()
    {
        std::vector<QString> out;
        for (const auto& r : sink->records())
            out.push_back(r.value(u"event").toString());
        return out;
    }
    QJsonObject lastProperties() { return sink->records().back().value(u"properties").toObject(); }
    Habit habit(const QString& title, bool quit, bool archived = false, std::optional<Date> archivedAt = std::nullopt)
    {
        Habit h;
        h.id = Uuid::create();
        h.title = title;
        h.createdAt = clock.now();
        if (quit)
            h.quit.emplace().since.emplace(QuitSince{clock.now(), clock.now(), {}});
        h.isArchived = archived;
        h.archivedAt = archivedAt;
        return h;
    }
};

} // namespace

TEST_F(QuitActions, WhyWordsRecordFirstReplacementAndClearing)
{
    Habit h = quitHabit();
    auto first = actions.quitHabitWriteWhy(h, QStringLiteral("health"));
    ASSERT_TRUE(first);
    EXPECT_EQ(events(), std::vector<QString>{"habit_why_written"});
    EXPECT_TRUE(lastProperties().value(u"first").toBool());

    clock.advance(5);
    auto same = actions.quitHabitWriteWhy(*first, QStringLiteral("health"));
    EXPECT_EQ(events().size(), 1u);
    auto replaced = actions.quitHabitWriteWhy(*same, QStringLiteral("energy"));
    EXPECT_FALSE(lastProperties().value(u"first").toBool());
    clock.advance(5);
    actions.quitHabitWriteWhy(*replaced, QString());
    EXPECT_EQ(events().back(), QStringLiteral("item_edited"));
    EXPECT_FALSE(actions.quitHabitWriteWhy(habit("old", false), QStringLiteral("x")));
}

TEST_F(QuitActions, EditsRecordRenamesAndEmptyEditsDoNothing)
{
    Habit h = quitHabit();
    EXPECT_FALSE(actions.quitHabitEdit(h, QuitHabitEdit{}));
    EXPECT_TRUE(events().empty());

    QuitHabitEdit edit;
    edit.name = QStringLiteral("No sugar");
    edit.why = std::optional<QString>(QStringLiteral("teeth"));
    auto stored = actions.quitHabitEdit(h, edit);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->title, QStringLiteral("No sugar"));
    EXPECT_EQ(events(), (std::vector<QString>{"item_edited", "habit_why_written"}));
}

TEST_F(QuitActions, StartOverAndLessons)
{
    Habit h = quitHabit();
    auto result = actions.quitHabitStartOver(h, QuitStartOver{clock.now().addingSeconds(-3600), std::nullopt, true});
    ASSERT_TRUE(result);
    ASSERT_EQ(events(), std::vector<QString>{"habit_started_over"});
    EXPECT_EQ(lastProperties().value(u"when").toString(), QStringLiteral("earlier"));
    EXPECT_EQ(lastProperties().value(u"try_number").toInt(), 1);
    EXPECT_FALSE(lastProperties().value(u"has_lesson").toBool());

    const Uuid slip = result->second.slip;
    clock.advance(5);
    auto lesson = actions.quitHabitWriteLesson(result->first, slip, QStringLiteral("no cake at night"));
    ASSERT_TRUE(lesson);
    EXPECT_EQ(events().back(), QStringLiteral("habit_lesson_written"));
    EXPECT_TRUE(lastProperties().value(u"first").toBool());
    clock.advance(5);
    actions.quitHabitWriteLesson(*lesson, slip, QString());
    EXPECT_EQ(events().back(), QStringLiteral("item_edited"));
}

TEST_F(QuitActions, HabitListsAndFacts)
{
    Habit a = habit("A", true), b = habit("B", true), unreadable = habit("U", false);
    unreadable.unreadableQuit = JSONValue::fromString(QStringLiteral("?"));
    b.createdAt = a.createdAt.addingSeconds(-10);
    const auto active = HabitLists::activeQuitHabits({unreadable, a, b});
    ASSERT_EQ(active.size(), 3u);
    EXPECT_EQ(active[0].id, b.id);
    EXPECT_EQ(active[2].id, unreadable.id);
    EXPECT_TRUE(HabitLists::quitRecordIsUnreadable(unreadable));

    Habit early = habit("E", true, true, clock.now().addingSeconds(-100)), late = habit("L", true, true, clock.now());
    const auto archived = HabitLists::archivedQuitHabits({early, late, a});
    ASSERT_EQ(archived.size(), 2u);
    EXPECT_EQ(archived[0].id, late.id);

    const auto old = HabitLists::oldHabits({habit("Run 10", false), habit("Run 2", false, true), a});
    ASSERT_EQ(old.size(), 2u);
    EXPECT_EQ(old[0].title, QStringLiteral("Run 2"));
    EXPECT_TRUE(HabitLists::showsOldHabitsCard({habit("x", false, true)}, false));
    EXPECT_FALSE(HabitLists::showsOldHabitsCard({habit("x", false)}, true));

    EXPECT_EQ(HabitLists::momentCappedAtArchive(early, clock.now()), *early.archivedAt);
    EXPECT_EQ(HabitLists::momentCappedAtArchive(early, clock.now().addingSeconds(-1000)), clock.now().addingSeconds(-1000));
}
