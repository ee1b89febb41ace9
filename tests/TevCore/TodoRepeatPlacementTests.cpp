#include "TevCore/TodoRepeatPlacement.h"

#include <gtest/gtest.h>
#include <limits>

using namespace tev;
using namespace tev::TodoRepeatPlacement;

namespace {

Arrival arrival(std::int32_t source, const char* id, std::optional<std::int32_t> wanted = std::nullopt,
                std::vector<std::int32_t> after = {}, std::vector<std::int32_t> before = {})
{
    return Arrival{source, QString::fromUtf8(id), std::move(after), std::move(before), wanted};
}

constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();

} // namespace

TEST(TodoRepeatPlacement, CommonShiftCases)
{
    struct Case {
        const char* name;
        std::vector<Arrival> arrivals;
        std::vector<std::int32_t> taken;
        std::vector<std::int32_t> expected;
    };
    const Case cases[] = {
        {"empty", {}, {1, 2}, {}},
        {"equal source orders break ties by id", {arrival(5, "b"), arrival(5, "a")}, {}, {6, 5}},
        {"shift +2 after +1 and -1 are blocked", {arrival(0, "a", 2), arrival(0, "b", 3)}, {2, 3}, {4, 5}},
        {"shift -2 after +1, -1 and +2", {arrival(0, "a", 2), arrival(0, "b", 3)}, {2, 4, 5}, {0, 1}},
        {"+2 before -2", {arrival(0, "a", 3)}, {2, 3, 4}, {5}},
        {"equal ideals step apart", {arrival(4, "a"), arrival(4, "b", 4)}, {}, {4, 5}},
        {"wanted below an earlier ideal is raised", {arrival(1, "a", 9), arrival(2, "b", 3)}, {}, {9, 10}},
        {"near the top of the range", {arrival(MAX, "a"), arrival(MAX, "b")}, {}, {MAX - 1, MAX}},
        {"near the bottom of the range", {arrival(MIN, "a")}, {MIN}, {MIN + 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(place(c.arrivals, Day{c.taken}), c.expected) << c.name;
}

TEST(TodoRepeatPlacement, SidesMoveTheWholeGroup)
{
    // after [10] lifts both ideals (0, 1) by the least shift that clears it.
    EXPECT_EQ(place({arrival(0, "a", {}, {10}), arrival(1, "b")}, Day{}), (std::vector<std::int32_t>{11, 12}));
    // before [-5] lowers them.
    EXPECT_EQ(place({arrival(0, "a"), arrival(1, "b", {}, {}, {-5})}, Day{}), (std::vector<std::int32_t>{-7, -6}));
}

TEST(TodoRepeatPlacement, ArrivalByArrivalWhenNoShiftFits)
{
    // No order between 10 and 12 is free: the sides give way and the ideal stands.
    EXPECT_EQ(place({arrival(0, "a", {}, {10}, {12})}, Day{{11}}), std::vector<std::int32_t>{0});
    // a fits at 12 under its own ceiling; b has no room below 12 and goes on above a.
    EXPECT_EQ(place({arrival(0, "a", {}, {10}, {20}), arrival(0, "b", {}, {10}, {12})}, Day{{11}}),
              (std::vector<std::int32_t>{12, 13}));
    // The answer keeps input order even though the arrivals are placed sorted.
    EXPECT_EQ(place({arrival(0, "b", {}, {10}, {12}), arrival(0, "a", {}, {10}, {20})}, Day{{11}}),
              (std::vector<std::int32_t>{13, 12}));
}

TEST(TodoRepeatPlacement, AlwaysAnswersStrictlyIncreasingWhenCrowded)
{
    // Every order above MAX - 3 is taken and the arrivals must come after MAX - 1.
    std::vector<Arrival> arrivals;
    for (int i = 0; i < 4; ++i)
        arrivals.push_back(arrival(MAX - 3 + i, QByteArray::number(i).constData(), {}, {MAX - 1}));
    const auto orders = place(arrivals, Day{{MAX - 3, MAX - 2, MAX - 1, MAX}});
    // The first takes the nearest free order; the rest step up from it, taken or not.
    EXPECT_EQ(orders, (std::vector<std::int32_t>{MAX - 4, MAX - 3, MAX - 2, MAX - 1}));
}

TEST(TodoRepeatPlacement, IdsCompareAsCanonicalText)
{
    // "é" precomposed and decomposed are the same id: input order decides between them.
    const QString composed = QString::fromUtf8("\xC3\xA9");
    const QString decomposed = QString::fromUtf8("e\xCC\x81");
    const std::vector<Arrival> arrivals{Arrival{3, decomposed, {}, {}, {}}, Arrival{3, composed, {}, {}, {}}};
    EXPECT_EQ(place(arrivals, Day{}), (std::vector<std::int32_t>{3, 4}));
}

TEST(TodoRepeatPlacement, Edges)
{
    struct Case {
        std::int64_t position;
        std::vector<bool> passOver;
        std::optional<std::vector<bool>> mayHold;
        Edge expected;
    };
    const Case cases[] = {
        {0, {false, false}, std::nullopt, Edge::top},
        {1, {false, false}, std::nullopt, Edge::bottom},
        {1, {false, false, false}, std::nullopt, Edge::none},
        {1, {true, false, true}, std::nullopt, Edge::none},
        {0, {false, true}, std::vector<bool>{false, true}, Edge::none},
        {5, {false, false, false}, std::nullopt, Edge::none},
        {-1, {false}, std::nullopt, Edge::none},
        {0, {false}, std::nullopt, Edge::top},
        {1, {true, false, false}, std::nullopt, Edge::top},
        {2, {true, true, false}, std::vector<bool>{true, false, true}, Edge::bottom},
        {1, {true, false, true}, std::vector<bool>{false, true, false}, Edge::top},
    };
    for (const Case& c : cases)
        EXPECT_EQ(edge(c.position, c.passOver, c.mayHold), c.expected) << "position " << c.position;
}
