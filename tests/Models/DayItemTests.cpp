#include "TevMac/Models/DayItem.h"
#include "TevMac/Models/DayOrderManager.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tev;

namespace {

CalendarEvent event(const char* id, double secondsSince1970, bool detached = false, const char* title = "Standup")
{
    CalendarEvent e;
    e.id = QString::fromUtf8(id);
    e.title = QString::fromUtf8(title);
    e.startDate = Date::fromSecondsSince1970(secondsSince1970);
    e.endDate = e.startDate.addingSeconds(1800);
    e.isDetached = detached;
    return e;
}

Todo todo(const char* id, const char* title = "Walk")
{
    Todo t;
    t.id = *Uuid::fromString(QString::fromLatin1(id));
    t.title = QString::fromUtf8(title);
    return t;
}

QStringList keys(const std::vector<DayItem>& items)
{
    QStringList out;
    for (const DayItem& item : items)
        out << item.id();
    return out;
}

} // namespace

TEST(DayItem, Keys)
{
    EXPECT_EQ(DayItem::todo(todo("9f3c2a10-5b7e-4d21-8c6a-1e2f3a4b5c6d")).id(),
              "todo-9F3C2A10-5B7E-4D21-8C6A-1E2F3A4B5C6D");
    struct Case { double start; bool detached; std::int64_t ordinal; const char* key; };
    const Case cases[] = {
        {100.7, false, 0, "event-ABC:123@100"},
        {100.7, true, 0, "event-ABC:123@100-d"},
        {100.7, true, 1, "event-ABC:123@100-d#1"},
        {100.0, false, 2, "event-ABC:123@100#2"},
        {-0.5, false, 0, "event-ABC:123@-1"},
        {1700000000.9, false, 0, "event-ABC:123@1700000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayItem::event(event("ABC:123", c.start, c.detached), c.ordinal).id(), c.key);

    // An identifier holding "@" still ends in a tail a reader can split off at the last "@".
    const QString key = DayItem::event(event("a@b@c", 5, true), 3).id();
    const QString tail = key.mid(key.lastIndexOf('@') + 1);
    EXPECT_TRUE(QRegularExpression("^-?[0-9]+(-d)?(#[0-9]+)?$").match(tail).hasMatch()) << tail.toStdString();
    EXPECT_EQ(key.mid(6, key.lastIndexOf('@') - 6), "a@b@c");
}

TEST(DayItem, KeySecondsUseTheirOwnEpochs)
{
    const Date start = Date::fromSecondsSince2001(-0.5);  // half a second before 2001
    EXPECT_EQ(dayItemKeySecond(start), 978307199);
    EXPECT_EQ(eventStateKeySecond(start), -1);
    EXPECT_EQ(eventStateKeySecond(Date::fromSecondsSince2001(726000000.9)), 726000000);
    EXPECT_EQ(dayItemKeySecond(Date::fromSecondsSince2001(726000000.9)), 1704307200);
}

TEST(DayItem, EqualityIsKeyEquality)
{
    EXPECT_EQ(DayItem::event(event("E", 100, false, "One")), DayItem::event(event("E", 100.4, false, "Two")));
    EXPECT_NE(DayItem::event(event("E", 100)), DayItem::event(event("E", 100, true)));
    EXPECT_EQ(DayItem::todo(todo("9f3c2a10-5b7e-4d21-8c6a-1e2f3a4b5c6d", "a")),
              DayItem::todo(todo("9f3c2a10-5b7e-4d21-8c6a-1e2f3a4b5c6d", "b")));
}

TEST(DayItem, OccurrenceOrdinalsCountEarlierEqualTexts)
{
    EXPECT_EQ(occurrenceOrdinals({"a", "b", "a", "a", "b"}), (std::vector<std::int64_t>{0, 0, 1, 2, 1}));
    EXPECT_TRUE(occurrenceOrdinals({}).empty());
}

TEST(DayOrderManager, DisambiguatedNumbersRepeatedEventsOnly)
{
    const DayItem e = DayItem::event(event("E", 100));
    const DayItem t = DayItem::todo(todo("9f3c2a10-5b7e-4d21-8c6a-1e2f3a4b5c6d"));
    const auto numbered = DayOrderManager::disambiguated({e, t, e, e});
    EXPECT_EQ(keys(numbered), (QStringList{"event-E@100", t.id(), "event-E@100#1", "event-E@100#2"}));
    EXPECT_EQ(keys(DayOrderManager::disambiguated({t, t})), (QStringList{t.id(), t.id()}));
    EXPECT_TRUE(DayOrderManager::disambiguated({}).empty());
    const DayItem other = DayItem::event(event("E", 200));
    EXPECT_EQ(keys(DayOrderManager::disambiguated({e, other, t})), keys({e, other, t}));
}

TEST(DayOrderManager, ApplyingOrdinalsPairsToTheShorterList)
{
    const DayItem numbered = DayItem::event(event("E", 100), 4);
    const DayItem t = DayItem::todo(todo("9f3c2a10-5b7e-4d21-8c6a-1e2f3a4b5c6d"));
    const auto result = DayOrderManager::applyingOrdinals({numbered, t, numbered}, {0, 3});
    EXPECT_EQ(keys(result), (QStringList{"event-E@100#4", t.id()}));
}
