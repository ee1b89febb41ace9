#include "TevMac/Models/DayComplete.h"
#include "TevMac/Models/TimelineSearchIdentity.h"

#include <gtest/gtest.h>

using namespace tev;
using DayComplete::Row;

TEST(DayComplete, FinishesOnlyWhenTheLastOpenItemOfTheOpenDayIsCompleted)
{
    struct Case { const char* name; const char* key; std::vector<Row> rows; bool openDay; bool expected; };
    const Case cases[] = {
        {"last of three", "c", {{"a", true}, {"b", true}, {"c", false}}, true, true},
        {"another still open", "c", {{"a", true}, {"b", false}, {"c", false}}, true, false},
        {"single item", "a", {{"a", false}}, true, false},
        {"second of two", "b", {{"a", true}, {"b", false}}, true, true},
        {"already done", "b", {{"a", true}, {"b", true}}, true, false},
        {"not among the rows", "x", {{"a", true}, {"b", true}}, true, false},
        {"another day", "b", {{"a", true}, {"b", false}}, false, false},
        {"the key listed twice", "b", {{"b", false}, {"a", true}, {"b", false}}, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayComplete::finishesDay(QString::fromLatin1(c.key), c.rows, c.openDay), c.expected) << c.name;
}

TEST(TimelineSearchIdentity, KeysMatchDayListKeys)
{
    using Occ = TimelineSearchIdentity::Occurrence;
    const Occ standup{"E1", Date::fromSecondsSince1970(100.7), false};
    const Occ later{"E1", Date::fromSecondsSince1970(200), false};
    const Occ detached{"E1", Date::fromSecondsSince1970(100), true};
    const Occ early{"E2", Date::fromSecondsSince1970(-0.5), false};
    EXPECT_EQ(TimelineSearchIdentity::keys({standup, later, standup, detached, early, standup}),
              (QStringList{"event-E1@100", "event-E1@200", "event-E1@100#1", "event-E1@100-d", "event-E2@-1",
                           "event-E1@100#2"}));
    EXPECT_EQ(TimelineSearchIdentity::key(detached, 3), "event-E1@100-d#3");
}
