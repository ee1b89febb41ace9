#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Models/MacWeekStartSignal.h"
#include "TevMac/Models/WeekStart.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tev;

TEST(WeekStart, RawValuesAreExactLowerCaseWords)
{
    EXPECT_EQ(WeekStarts::fromRawValue("monday"), WeekStart::monday);
    EXPECT_EQ(WeekStarts::fromRawValue("sunday"), WeekStart::sunday);
    for (const char* other : {"Monday", "MONDAY", " monday", "monday ", "", "tuesday"})
        EXPECT_FALSE(WeekStarts::fromRawValue(QString::fromLatin1(other))) << other;
    EXPECT_EQ(WeekStarts::rawValue(WeekStart::monday), "monday");
    EXPECT_EQ(WeekStarts::firstWeekday(WeekStart::monday), 2);
    EXPECT_EQ(WeekStarts::firstWeekday(WeekStart::sunday), 1);
}

TEST(WeekStart, StoredSettingReadsMondayOnlyForTheExactWord)
{
    QTemporaryDir folder;
    auto defaults = UserDefaults::atPath(folder.filePath("defaults"));
    ASSERT_TRUE(defaults);
    EXPECT_EQ(WeekStarts::read(*defaults), WeekStart::sunday); // absent
    struct Case { QVariant stored; WeekStart expected; };
    const Case cases[] = {
        {"monday", WeekStart::monday}, {"sunday", WeekStart::sunday}, {"Monday", WeekStart::sunday},
        {" monday", WeekStart::sunday}, {"monday ", WeekStart::sunday}, {"", WeekStart::sunday},
        {2, WeekStart::sunday},
    };
    for (const Case& c : cases) {
        defaults->set(WeekStarts::defaultsKey, c.stored);
        EXPECT_EQ(WeekStarts::read(*defaults), c.expected) << c.stored.toString().toStdString();
    }
}

TEST(WeekStart, CurrentReadsAppDefaults)
{
    // The test run's private suite, never the real settings.
    EXPECT_EQ(WeekStarts::current(), MacWeekStartSignal::shared().weekStart());
}

TEST(WeekStart, SignalTellsReadersOfEveryChange)
{
    QTemporaryDir folder;
    auto defaults = UserDefaults::atPath(folder.filePath("signal"));
    MacWeekStartSignal signal(*defaults);
    int changes = 0;
    QObject::connect(&signal, &MacWeekStartSignal::weekStartChanged, [&] { ++changes; });

    defaults->set(WeekStarts::defaultsKey, "monday");
    defaults->set("SomethingElse", 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(signal.weekStart(), WeekStart::monday);

    defaults->removeObject(WeekStarts::defaultsKey);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(signal.weekStart(), WeekStart::sunday);
}
