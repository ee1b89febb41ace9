#include "TodoStoreTestSupport.h"

#include "TevMac/Store/EventRowsBelowTheRoutine.h"
#include "TevMac/Store/TodoRepeatLayDown.h"

namespace tev::storetest {
namespace {

using EventRowsBelowTheRoutine::Event;

Event movable(std::int32_t place, double start, const char* id = "e")
{
    return Event{Date::fromSecondsSince2001(start), QString::fromLatin1(id), place, true, true};
}

TEST(EventsBelowTheRoutine, OnlyEventsAboveOrOnTheRoutineMove)
{
    using EventRowsBelowTheRoutine::places;
    const std::vector<std::int32_t> routine{5, 6, 7, 8, 9};
    EXPECT_EQ(places({movable(3, 100)}, {}, {1}), (std::vector<std::int32_t>{3}));
    EXPECT_EQ(places({movable(3, 100)}, routine, {5, 6, 7, 8, 9}), (std::vector<std::int32_t>{10}));
    EXPECT_EQ(places({movable(3, 100)}, routine, {5, 6, 7, 8, 9, 10}), (std::vector<std::int32_t>{11}));
    EXPECT_EQ(places({movable(7, 100)}, {5, 9}, {5, 9}), (std::vector<std::int32_t>{7}));
    EXPECT_EQ(places({movable(9, 100)}, {5, 9}, {5, 9}), (std::vector<std::int32_t>{10}));
    EXPECT_EQ(places({movable(12, 100)}, routine, routine), (std::vector<std::int32_t>{12}));
    Event held = movable(3, 100);
    held.moves = false;
    EXPECT_EQ(places({held}, routine, routine), (std::vector<std::int32_t>{3}));
}

TEST(EventsBelowTheRoutine, MovedEventsSlotAmongOpenTimedEventsByStart)
{
    using EventRowsBelowTheRoutine::places;
    // An open timed event below the routine at 20 starting at 500: an earlier event goes above
    // it, a later one below it; the latest-starting candidate is placed first.
    Event below{Date::fromSecondsSince2001(500), QStringLiteral("below"), 20, false, true};
    const auto result = places({movable(1, 100, "early"), below, movable(2, 900, "late")}, {5, 9}, {5, 9});
    EXPECT_EQ(result, (std::vector<std::int32_t>{19, 20, 21}));
}

TEST(EventsHeldBeforeTheRoutine, AnEventAboveTheCarrierYesterdayStaysAbove)
{
    using EventHeldBeforeTheRoutine::Carrier;
    using EventHeldBeforeTheRoutine::heldIds;
    using HeldRow = EventHeldBeforeTheRoutine::Row;
    const auto row = [](std::int32_t place, double timeOfDay, bool placedByNobody = true) {
        HeldRow r;
        r.rowId = Uuid::create();
        r.identifier = QStringLiteral("standup");
        r.place = place;
        r.start = Date::fromSecondsSince2001(timeOfDay);
        r.timeOfDay = timeOfDay;
        r.isTimed = true;
        r.placedByNobody = placedByNobody;
        return r;
    };
    const HeldRow today = row(1, 8 * 3600 + 900);
    EXPECT_EQ(heldIds({today}, {Carrier{4, {}, {row(2, 8 * 3600)}}}), QSet<Uuid>{today.rowId});
    EXPECT_TRUE(heldIds({today}, {Carrier{4, {}, {row(4, 8 * 3600)}}}).isEmpty());
    // The nearest twin in time of day decides: 17:30 compares with the 18:00 occurrence.
    const HeldRow evening = row(1, 17.5 * 3600);
    const Carrier twoTwins{5, {}, {row(1, 8 * 3600), row(9, 18 * 3600)}};
    EXPECT_TRUE(heldIds({evening}, {twoTwins}).isEmpty());
    EXPECT_EQ(heldIds({today}, {twoTwins}), QSet<Uuid>{today.rowId});
    EXPECT_TRUE(heldIds({row(1, 8 * 3600, false)}, {twoTwins}).isEmpty());
}

TEST(LayDownSides, PlainTodosFollowTheCarriersEdge)
{
    using TodoRepeatLayDown::Arrival;
    using TodoRepeatLayDown::sides;
    using Row = TodoRepeatLayDown::Row;
    const Uuid series = Uuid::create();
    const Uuid other = Uuid::create();
    const Row carrier{QStringLiteral("B"), series, 1};
    const Row plainBelow{QStringLiteral("C"), std::nullopt, 5};
    const Row plainAbove{QStringLiteral("A"), std::nullopt, 0};
    const Row newPlain{QStringLiteral("D"), std::nullopt, 3};
    const Row otherSeries{QStringLiteral("E"), other, 7};
    // Only a plain to-do below the carrier: every plain to-do of the new day goes below it.
    Arrival top{series, carrier, std::vector<Row>{carrier, plainBelow}};
    auto s = sides(top, {newPlain, otherSeries}, {otherSeries}, {series, other});
    EXPECT_EQ(s.before, (std::vector<Row>{newPlain, otherSeries}));
    EXPECT_TRUE(s.after.empty());
    // Plain to-dos on both sides: no edge, and a series absent from the carrier day adds nothing.
    Arrival middle{series, carrier, std::vector<Row>{plainAbove, carrier, plainBelow}};
    s = sides(middle, {newPlain, otherSeries}, {otherSeries}, {series, other});
    EXPECT_TRUE(s.before.empty() && s.after.empty());
    // No carrier day: no sides.
    s = sides(Arrival{series, carrier, std::nullopt}, {newPlain}, {}, {series});
    EXPECT_TRUE(s.before.empty() && s.after.empty());
}

using Thinning = TodoStoreTest;

TEST_F(Thinning, KeepsFourteenPastCopiesOfTheLeadRule)
{
    const Uuid series = Uuid::create();
    std::vector<TodoStore::RuleRow> pairs;
    const auto addRuleRow = [&](const TodoRepeatDay& d, qint64 stamp, bool copy) {
        auto row = context().insert<CDTodo>();
        row->setId(Uuid::create());
        row->setRepeatSeries(series);
        row->setIsRecurrenceCopy(copy);
        row->setServerVersion(1);
        row->setDueDate(*startDateOfDay(d, Calendar::current()));
        row->setCreatedAt(clock.now());
        row->setLastModified(clock.now().addingSeconds(-1));
        const TodoRepeat rule = weekly({1, 2, 3, 4, 5, 6, 7}).restarting(d, stamp);
        row->setRepeatJSON(TodoStore::ruleText(rule));
        pairs.push_back({row, rule});
        return row;
    };
    addRuleRow(day(2025, 3, 10), 7, false); // the lead rule, starting after every past copy
    for (int i = 0; i < 20; ++i)
        addRuleRow(*day(2025, 2, 1).adding(i), 7, true);
    EXPECT_TRUE(store.thinPastRuleRows(pairs, day(2025, 3, 5)));
    int kept = 0;
    for (size_t i = 1; i < pairs.size(); ++i)
        kept += pairs[i].row->repeatJSON().has_value();
    EXPECT_EQ(kept, 14);
    // The latest fourteen days keep their rule.
    EXPECT_TRUE(pairs.back().row->repeatJSON());
    EXPECT_FALSE(pairs[1].row->repeatJSON());
    EXPECT_FALSE(store.thinPastRuleRows(pairs, day(2025, 3, 5)));

    // Every past row with a stamp of its own is the first of its stamp: nothing thins.
    std::vector<TodoStore::RuleRow> own;
    for (int i = 0; i < 5; ++i) {
        pairs.clear();
        addRuleRow(*day(2025, 1, 1).adding(i), 100 + i, true);
        own.push_back(pairs.front());
    }
    EXPECT_FALSE(store.thinPastRuleRows(own, day(2025, 3, 5)));
}

} // namespace
} // namespace tev::storetest
