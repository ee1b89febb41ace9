// The grocery list's Command+arrow ends and the item selected after a Delete.
#include "TevMac/Notes/GroceryListIds.h"

#include <gtest/gtest.h>

using namespace tev;

TEST(GroceryListIds, EndsAndTheNeighbourOfADeletedItem)
{
    const Uuid a = Uuid::create(), b = Uuid::create(), c = Uuid::create();
    EXPECT_EQ(groceryEndItemId(false, {a, b, c}), a);
    EXPECT_EQ(groceryEndItemId(true, {a, b, c}), c);
    EXPECT_EQ(groceryEndItemId(true, {a}), a);
    EXPECT_EQ(groceryEndItemId(false, {}), std::nullopt);
    EXPECT_EQ(groceryNeighbourId(a, {a, b, c}), b);
    EXPECT_EQ(groceryNeighbourId(c, {a, b, c}), b);
    EXPECT_EQ(groceryNeighbourId(a, {a}), std::nullopt);
    EXPECT_EQ(groceryNeighbourId(a, {}), std::nullopt);

    // p, q on the list and x crossed off, q selected: Delete selects x, then p, then nothing.
    const Uuid p = Uuid::create(), q = Uuid::create(), x = Uuid::create();
    EXPECT_EQ(groceryNeighbourId(q, {p, q, x}), x);
    EXPECT_EQ(groceryNeighbourId(x, {p, x}), p);
    EXPECT_EQ(groceryNeighbourId(p, {p}), std::nullopt);
}
