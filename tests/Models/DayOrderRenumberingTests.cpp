#include "TevMac/Models/DayOrderManager.h"

#include <gtest/gtest.h>
#include <limits>

using namespace tev;

namespace {

using Orders = QHash<QString, std::int32_t>;

} // namespace

TEST(DayOrderRenumbering, Cases)
{
    struct Case {
        const char* name;
        QStringList keys;
        Orders current;
        QSet<QString> events;
        Orders expected;
    };
    const Case cases[] = {
        {"distinct values are redistributed", {"d", "a", "b", "c"}, {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}}, {},
         {{"d", 0}, {"a", 1}, {"b", 2}, {"c", 3}}},
        {"a new key anchors the rest", {"a", "n", "b", "c"}, {{"a", 0}, {"b", 1}, {"c", 2}}, {},
         {{"a", -1}, {"n", 0}, {"b", 1}, {"c", 2}}},
        {"anchoring changes fewer to-dos than reuse", {"c", "a", "e", "b"}, {{"a", 0}, {"b", 2}, {"c", 3}, {"e", 1}},
         {"e"}, {{"c", -1}, {"a", 0}, {"e", 1}, {"b", 2}}},
        {"equal values force anchoring", {"c", "a", "b"}, {{"a", 5}, {"b", 5}, {"c", 6}}, {},
         {{"c", 4}, {"a", 5}, {"b", 6}}},
        {"no stored values count from zero", {"x", "y", "z"}, {}, {"y"}, {{"x", 0}, {"y", 1}, {"z", 2}}},
        {"empty", {}, {{"a", 1}}, {}, {}},
        {"values are clamped to 32 bits", {"a", "b", "c"},
         {{"b", std::numeric_limits<std::int32_t>::max()}, {"a", std::numeric_limits<std::int32_t>::min()}}, {},
         {{"a", std::numeric_limits<std::int32_t>::min()}, {"b", std::numeric_limits<std::int32_t>::max()},
          {"c", std::numeric_limits<std::int32_t>::max()}}},
        {"a repeated key takes its later position's value", {"a", "b", "a"}, {{"a", 0}, {"b", 1}}, {},
         {{"a", 2}, {"b", 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayOrderManager::renumberedSortOrders(c.keys, c.current, c.events), c.expected) << c.name;
}

TEST(DayOrderRenumbering, EventsGiveWayToToDos)
{
    // The event e moves into the room between a and b; every to-do keeps its value.
    const Orders current{{"a", 0}, {"b", 5}, {"c", 6}, {"e", 10}};
    EXPECT_EQ(DayOrderManager::renumberedSortOrders({"a", "e", "b", "c"}, current, {"e"}),
              (Orders{{"a", 0}, {"e", 1}, {"b", 5}, {"c", 6}}));
    // Without room the chain keeps the most to-dos: b and c stay, a steps down.
    const Orders tight{{"a", 0}, {"b", 1}, {"c", 2}, {"e", 10}};
    EXPECT_EQ(DayOrderManager::renumberedSortOrders({"a", "e", "b", "c"}, tight, {"e"}),
              (Orders{{"a", -1}, {"e", 0}, {"b", 1}, {"c", 2}}));
}

TEST(DayOrderRenumbering, NewOrderSortsAsTheKeys)
{
    // Whatever the stored values, sorting by the result gives the new order (ties: to-dos first).
    const QStringList moved{"f", "b", "e", "a", "d", "c"};
    const Orders current{{"a", 3}, {"b", 3}, {"c", 9}, {"d", -4}, {"e", 7}};
    const QSet<QString> events{"e", "b"};
    const Orders result = DayOrderManager::renumberedSortOrders(moved, current, events);
    for (qsizetype i = 1; i < moved.size(); ++i)
        EXPECT_LT(result.value(moved[i - 1]), result.value(moved[i])) << moved[i].toStdString();
}

TEST(DayOrderRenumbering, KeptPositionsIsALongestCommonSubsequence)
{
    EXPECT_EQ(DayOrderManager::keptPositions({1, 2, 3, 0}, {0, 1, 2, 3}), (std::set<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(DayOrderManager::keptPositions({}, {0, 1}), std::set<std::int64_t>{});
    EXPECT_EQ(DayOrderManager::keptPositions({3, 2, 1, 0}, {0, 1, 2, 3}).size(), 1u);
}
