#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Day/MacDayPlanModel.h"
#include "TevMac/Day/MacEventStateLookups.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace DayPlanModelTests {
using namespace tev;

class DayPlanModel : public ::testing::Test {
protected:
    TestClock clock;
    ScopedCurrentOverride pinned{clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US")};
    MacDayPlanModel model{false, MacPlanActions::Dependencies{}};

    void SetUp() override { clock.set(at(2025, 3, 5, 10)); }

    static Date at(int y, int m, int d, int hour = 0, int minute = 0)
    {
        return *Calendar::current().date(y, m, d, hour, minute);
    }
    static DayItem todo(const QString& title, bool done = false)
    {
        Todo t;
        t.id = Uuid::create();
        t.title = title;
        t.isCompleted = done;
        return DayItem::todo(t);
    }
    static DayItem event(const QString& id, Date start)
    {
        CalendarEvent e;
        e.id = id;
        e.title = id;
        e.startDate = start;
        e.endDate = start.addingSeconds(3600);
        return DayItem::event(e);
    }
    static std::vector<QString> keys(const std::vector<DayItem>& items)
    {
        std::vector<QString> out;
        for (const auto& item : items)
            out.push_back(item.id());
        return out;
    }
    void select(std::initializer_list<DayItem> items)
    {
        MacDayPlanSelection s;
        for (const auto& item : items)
            s.ids.insert(item.id());
        s.anchor = s.lead = items.begin()->id();
        model.setSelection(s);
    }
};

TEST_F(DayPlanModel, EveryLoadRaisesRevisionButNotifiesChangesOnce)
{
    const auto a = todo("A"), b = todo("B");
    QSignalSpy rows(&model, &MacDayPlanModel::rowsChanged), revision(&model, &MacDayPlanModel::revisionChanged),
        day(&model, &MacDayPlanModel::dayChanged), dates(&model, &MacDayPlanModel::eventCompletionDatesChanged),
        selection(&model, &MacDayPlanModel::selectionChanged), derived(&model, &MacDayPlanModel::hasDerivedChanged);
    EXPECT_FALSE(model.showsDay(at(2025, 3, 5)));
    model.setSelection(MacDayPlanSelection::only(QStringLiteral("todo-gone")));
    model.load({a, b}, {}, at(2025, 3, 5, 9), false);
    model.load({a, b}, {}, at(2025, 3, 5, 9), false);
    EXPECT_EQ(model.revision(), 2);
    EXPECT_EQ(revision.count(), 2);
    EXPECT_EQ(rows.count(), 1);
    EXPECT_EQ(derived.count(), 1);
    EXPECT_EQ(day.count(), 1);
    EXPECT_EQ(dates.count(), 0);
    EXPECT_EQ(selection.count(), 1); // the setter only: loads leave a stale selection alone
    EXPECT_TRUE(model.selection().contains(QStringLiteral("todo-gone")));
    EXPECT_TRUE(model.showsDay(at(2025, 3, 5, 23, 59)));
    EXPECT_FALSE(model.showsDay(at(2025, 3, 6)));

    // Same key, new title: observers hear of it.
    Todo renamed = *a.asTodo();
    renamed.title = "A2";
    model.load({DayItem::todo(renamed), b}, {}, at(2025, 3, 5, 9), false);
    EXPECT_EQ(rows.count(), 2);
}

TEST_F(DayPlanModel, PendingSelectionsWaitForTheirDay)
{
    const auto a = todo("A"), b = todo("B");
    const Uuid bId = b.asTodo()->id;
    // Before the first load the request waits, then the load of its day applies it.
    model.selectTodoWhenListed(bId, at(2025, 3, 5, 18));
    EXPECT_TRUE(model.pendingTodoSelection());
    model.load({a}, {}, at(2025, 3, 4), false);
    EXPECT_TRUE(model.pendingTodoSelection()) << "another day leaves it waiting";
    model.load({a, b}, {}, at(2025, 3, 5), false);
    EXPECT_EQ(model.selection(), MacDayPlanSelection::only(b.id()));
    EXPECT_FALSE(model.pendingTodoSelection());

    // A shown-day request for a missing to-do is dropped; a later load does not select it.
    const auto c = todo("C");
    model.selectTodoWhenListed(c.asTodo()->id, at(2025, 3, 5));
    EXPECT_FALSE(model.pendingTodoSelection());
    model.load({a, b, c}, {}, at(2025, 3, 5), false);
    EXPECT_EQ(model.selection(), MacDayPlanSelection::only(b.id()));

    // The newer request wins.
    model.selectItemWhenListed(a.id(), at(2025, 3, 9));
    model.selectTodoWhenListed(bId, at(2025, 3, 9));
    EXPECT_FALSE(model.pendingItemSelection());
    EXPECT_TRUE(model.pendingTodoSelection());
    model.selectItemWhenListed(a.id(), at(2025, 3, 5));
    EXPECT_FALSE(model.pendingTodoSelection());
    EXPECT_EQ(model.selection(), MacDayPlanSelection::only(a.id()));
}

TEST_F(DayPlanModel, ListsPinnedEventsAndDoneFlags)
{
    const auto a = todo("A", true), b = todo("B");
    const auto e1 = event("ev1", at(2025, 3, 5, 9)), e2 = event("ev2", at(2025, 3, 5, 11));
    // ev1's completion is stored for the event as a whole: every occurrence counts as done.
    QHash<EventStateKey, Date> dates{{EventStateKey{"ev1", std::nullopt}, at(2025, 3, 5, 9)}};
    model.load({a, e1, b, e2}, dates, at(2025, 3, 5), false);
    EXPECT_TRUE(model.listedItems().pinned.empty());
    EXPECT_EQ(keys(model.listedItems().plan), (std::vector<QString>{a.id(), e1.id(), b.id(), e2.id()}));
    model.load({a, e1, b, e2}, dates, at(2025, 3, 5), true);
    EXPECT_EQ(keys(model.listedItems().pinned), (std::vector<QString>{e1.id(), e2.id()}));
    EXPECT_EQ(keys(model.listedItems().plan), (std::vector<QString>{a.id(), b.id()}));
    EXPECT_TRUE(model.listedItems().record.empty());
    const auto planSlots = model.planSlots();
    EXPECT_EQ(planSlots[0], (MacPlanSlot{a.id(), true, false}));
    EXPECT_EQ(planSlots[1], (MacPlanSlot{e1.id(), true, true}));
    EXPECT_EQ(planSlots[3], (MacPlanSlot{e2.id(), false, true}));
    EXPECT_FALSE(model.planContains(e1));
    EXPECT_TRUE(model.planContains(b));

    // A duplicated key lists its first row twice.
    Todo twin = *b.asTodo();
    twin.title = "B twin";
    model.load({b, DayItem::todo(twin)}, {}, at(2025, 3, 5), false);
    const auto plan = model.listedItems().plan;
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[1].asTodo()->title, "B");
}

TEST_F(DayPlanModel, ActionKeysAndSelectedRows)
{
    const auto a = todo("A"), b = todo("B"), c = todo("C"), d = todo("D");
    const auto e = event("ev", at(2025, 3, 5, 9));
    model.load({a, e, b, c, d}, {}, at(2025, 3, 5), true);
    select({c, a, e, b});
    EXPECT_EQ(model.actionKeys(d.id()), std::set<QString>{d.id()});
    EXPECT_EQ(model.actionKeys(a.id()), (std::set<QString>{a.id(), b.id(), c.id()}));
    EXPECT_EQ(model.actionKeys(e.id()), (std::set<QString>{a.id(), b.id(), c.id()})) << "pinned rows stay out";
    std::vector<QString> rows;
    for (const auto& row : model.selectedSetRows())
        rows.push_back(row.item.id());
    EXPECT_EQ(rows, (std::vector<QString>{a.id(), e.id(), b.id(), c.id()})) << "stored order, pinned included";
    EXPECT_EQ(model.leadItem()->id(), c.id());
    EXPECT_FALSE(model.soleSelectedItem());
    model.setSelection(MacDayPlanSelection::only(b.id()));
    EXPECT_EQ(model.actionKeys(b.id()), std::set<QString>{b.id()});
    EXPECT_EQ(model.soleSelectedItem()->id(), b.id());
}

TEST_F(DayPlanModel, EdgeDropKeys)
{
    const auto a = todo("A"), b = todo("B"), c = todo("C");
    const auto e = event("ev", at(2025, 3, 5, 9));
    model.load({e, a, b, c}, {}, at(2025, 3, 5), true);
    EXPECT_FALSE(model.edgeDropKey(true)) << "nothing dragged";
    model.setDraggingRowId(b.id());
    EXPECT_EQ(model.edgeDropKey(true), a.id());
    EXPECT_EQ(model.edgeDropKey(false), c.id());
    model.setDraggingRowId(a.id());
    EXPECT_FALSE(model.edgeDropKey(true)) << "already first";
    select({a, b, c});
    EXPECT_FALSE(model.edgeDropKey(false)) << "every plan row dragged";
    model.setSelection({});
    model.setDraggingRowId(e.id());
    EXPECT_FALSE(model.edgeDropKey(true)) << "a pinned row has no plan place";
}

TEST(EventStateLookups, ExactKeyFirstThenTheWholeEvent)
{
    CalendarEvent event;
    event.id = "ev";
    event.startDate = Date::fromSecondsSince2001(100.7);
    QHash<EventStateKey, qint64> orders{{EventStateKey{"ev", 100}, 1}, {EventStateKey{"ev", std::nullopt}, 2}};
    EXPECT_EQ(eventSortOrder(event, orders), 1);
    event.startDate = Date::fromSecondsSince2001(-0.5);
    orders.insert(EventStateKey{"ev", -1}, 3);
    EXPECT_EQ(eventSortOrder(event, orders), 3);
    event.startDate = Date::fromSecondsSince2001(5000); // moved since: only the whole-event state
    EXPECT_EQ(eventSortOrder(event, orders), 2);
    event.id = "other";
    EXPECT_FALSE(eventSortOrder(event, orders));
}

TEST(MonthMarks, MarkedDays)
{
    TestClock clock;
    ScopedCurrentOverride pinned{clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US")};
    const Calendar cal = Calendar::current();
    auto at = [&](int m, int d, int h = 0, int min = 0) { return *cal.date(2025, m, d, h, min); };
    const auto month = monthSpan(at(3, 17, 15), cal);
    ASSERT_TRUE(month);
    EXPECT_EQ(month->first, at(3, 1));
    EXPECT_EQ(month->second, at(4, 1));
    struct Case {
        const char* name;
        std::vector<MacMonthMarks::EventSpan> spans;
        std::set<Date> days;
    };
    const std::vector<Case> cases{
        {"zero length", {{at(3, 5, 10), at(3, 5, 10)}}, {at(3, 5)}},
        {"all day", {{at(3, 5), at(3, 6)}}, {at(3, 5)}},
        {"into a third day", {{at(3, 5, 9), at(3, 7, 0, 30)}}, {at(3, 5), at(3, 6), at(3, 7)}},
        {"from the month before", {{at(2, 28, 22), at(3, 1, 2)}}, {at(3, 1)}},
        {"ended before", {{at(2, 27, 22), at(2, 28, 2)}}, {}},
        {"past the end", {{at(3, 30, 8), at(4, 3)}}, {at(3, 30), at(3, 31)}},
        {"none", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MacMonthMarks::markedDays(c.spans, month->first, month->second, cal), c.days) << c.name;
}

} // namespace DayPlanModelTests
