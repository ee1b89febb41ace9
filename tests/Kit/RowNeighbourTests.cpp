// Which row takes the place of rows that leave a list.
#include "TevMac/Kit/MacRowSelection.h"

#include <QString>
#include <gtest/gtest.h>
#include <set>

using namespace tev;

TEST(RowNeighbours, OneRowAndSeveralRowsLeaving)
{
    const std::vector<QString> rows {"a", "b", "c", "d", "e"};
    EXPECT_EQ(macNeighbour(QString("b"), rows), QString("c"));
    EXPECT_EQ(macNeighbour(QString("e"), rows), QString("d"));
    EXPECT_EQ(macNeighbour(QString("a"), rows), QString("b"));
    EXPECT_EQ(macNeighbour(QString("a"), std::vector<QString> {"a"}), std::nullopt);
    EXPECT_EQ(macNeighbour(QString("z"), rows), std::nullopt);

    const struct {
        std::set<QString> leaving;
        std::optional<QString> expected;
    } cases[] {
        {{"b", "c"}, QString("d")},
        {{"d", "e"}, QString("c")},
        {{"b", "d"}, QString("e")},
        {{"a", "b", "c", "d", "e"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(macNeighbourLeaving(c.leaving, rows), c.expected);
}
