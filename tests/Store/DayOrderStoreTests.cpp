#include "TodoStoreTestSupport.h"

#include "Platform/Calendar/InMemoryCalendarStore.h"
#include "Platform/Calendar/VdirCalendarStore.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/EventStateRepository.h"
#include "TevMac/Store/TodoStamps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tev::storetest {
namespace {

class DayOrder : public TodoStoreTest {
protected:
    InMemoryCalendarStore calendar;
    DayOrderStore days{*fixture.manager, &calendar};

    CalendarEvent event(const QString& id, Date start, bool allDay = false)
    {
        CalendarEvent e;
        e.id = id;
        e.title = id;
        e.startDate = start;
        e.endDate = start.addingSeconds(3600);
        e.isAllDay = allDay;
        calendar.add(CalendarStoreEvent{id, id, start, e.endDate, allDay, std::nullopt, false, {}, false});
        return e;
    }

    std::vector<Row<CDEventState>> states()
    {
        return EventStateRepository(*fixture.manager).eventStates(at(2025, 3, 5), Calendar::current()).value();
    }
    Row<CDEventState> state(const QString& id)
    {
        for (const auto& s : states())
            if (s->eventIdentifier() == id)
                return s;
        return nullptr;
    }
};

TEST_F(DayOrder, NewEventsLandBeforeTheNextOpenTimedEvent)
{
    const auto nine = event(QStringLiteral("nine"), at(2025, 3, 5, 9));
    const auto two = event(QStringLiteral("two"), at(2025, 3, 5, 14));
    days.insertEventState(nine, at(2025, 3, 5), 3, false);
    days.insertEventState(two, at(2025, 3, 5), 7, false);
    const auto eleven = event(QStringLiteral("eleven"), at(2025, 3, 5, 11));
    const auto four = event(QStringLiteral("four"), at(2025, 3, 5, 16));
    const auto allDay = event(QStringLiteral("allday"), at(2025, 3, 5), true);
    const auto rows = days.prepareEvents(at(2025, 3, 5), {nine, two, eleven, four, allDay, eleven});
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 5u);
    EXPECT_EQ(state(QStringLiteral("eleven"))->sortOrder(), 7);
    // New rows are numbered by start: the all-day event (midnight) takes the next order first.
    EXPECT_EQ(state(QStringLiteral("allday"))->sortOrder(), 8);
    EXPECT_EQ(state(QStringLiteral("four"))->sortOrder(), 9);
    EXPECT_EQ(state(QStringLiteral("allday"))->isAllDay(), true);
    EXPECT_FALSE(context().hasChanges());

    // Same order: the to-do first, then the earlier event.
    auto todo = addTodo(QStringLiteral("todo"), at(2025, 3, 5, 8), 7);
    const auto items = days.orderedItems(at(2025, 3, 5), {TodoStore::todoValue(*todo)}, {nine, two, eleven}, std::nullopt,
                                         false);
    QStringList keys;
    for (const auto& item : items)
        keys.append(item.id());
    EXPECT_EQ(keys, (QStringList{DayItem::event(nine).id(), DayItem::todo(TodoStore::todoValue(*todo)).id(),
                                 DayItem::event(eleven).id(), DayItem::event(two).id()}));
}

TEST_F(DayOrder, AnUnreadableCalendarNeverDeletesEventStates)
{
    const auto gone = event(QStringLiteral("gone"), at(2025, 3, 5, 9));
    days.insertEventState(gone, at(2025, 3, 5), 1, false);
    auto row = state(QStringLiteral("gone"));
    row->setLastModified(clock.now().addingSeconds(-600));
    fixture.manager->save(SaveOrigin::local);
    calendar.removeAll();

    for (auto failure : {InMemoryCalendarStore::ReadState::failing, InMemoryCalendarStore::ReadState::loading}) {
        calendar.setReadState(failure);
        days.prepareEvents(at(2025, 3, 5), {});
        EXPECT_FALSE(row->markedAsDeleted());
    }
    calendar.setReadState(InMemoryCalendarStore::ReadState::ready);
    calendar.setAccess(CalendarAccess::denied);
    days.prepareEvents(at(2025, 3, 5), {});
    EXPECT_FALSE(row->markedAsDeleted());

    calendar.setAccess(CalendarAccess::fullAccess);
    days.prepareEvents(at(2025, 3, 5), {});
    EXPECT_TRUE(row->markedAsDeleted());
    EXPECT_TRUE(row->needsSync());
}

// A calendar folder that is gone for a moment (moved aside, not readable) leaves the day's
// completion states as they are; only a complete read without the event lets them go.
TEST_F(DayOrder, ACalendarFolderGoneForAMomentKeepsItsEventStates)
{
    QTemporaryDir root;
    QTemporaryDir elsewhere;
    const QString folder = QDir(root.path()).filePath(QStringLiteral("home"));
    QDir().mkpath(folder);
    for (const char* name : {"standup", "lunch"}) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".ics")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//T//EN\r\nBEGIN:VEVENT\r\nUID:") + name
                   + "\r\nSUMMARY:" + name + "\r\nDTSTART:20250305T090000Z\r\nDURATION:PT1H\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    }
    VdirCalendarStore::Options options;
    options.root = root.path();
    options.watch = false;
    VdirCalendarStore vdir(options);
    DayOrderStore vdirDays{*fixture.manager, &vdir};
    auto read = [&] {
        std::vector<CalendarEvent> events;
        for (const auto& e : vdir.events(at(2025, 3, 5), at(2025, 3, 6)).valueOr({})) {
            CalendarEvent value;
            value.id = e.identifier;
            value.title = e.title;
            value.startDate = e.start;
            value.endDate = e.end;
            events.push_back(value);
        }
        return events;
    };
    const auto first = read();
    ASSERT_EQ(first.size(), 2u);
    vdirDays.prepareEvents(at(2025, 3, 5), first);
    std::vector<Row<CDEventState>> rows = states();
    ASSERT_EQ(rows.size(), 2u);
    for (auto& row : rows)
        row->setLastModified(clock.now().addingSeconds(-600));
    fixture.manager->save(SaveOrigin::local);

    const QString aside = QDir(elsewhere.path()).filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().rename(folder, aside));
    vdirDays.prepareEvents(at(2025, 3, 5), read());
    for (const auto& row : rows)
        EXPECT_FALSE(row->markedAsDeleted());

    ASSERT_TRUE(QDir().rename(aside, folder));
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QStringLiteral("lunch.ics"))));
    vdirDays.prepareEvents(at(2025, 3, 5), read());
    for (const auto& row : rows)
        EXPECT_EQ(row->markedAsDeleted(), row->eventIdentifier()->endsWith(QStringLiteral("/lunch")));
}

TEST_F(DayOrder, RecentlyTouchedRowStaysUnlessTheEventLivesElsewhere)
{
    const auto moved = event(QStringLiteral("moved"), at(2025, 3, 5, 9));
    days.insertEventState(moved, at(2025, 3, 5), 1, false);
    auto row = state(QStringLiteral("moved"));
    row->setLastModified(clock.now().addingSeconds(-30));
    fixture.manager->save(SaveOrigin::local);
    calendar.removeAll();
    days.prepareEvents(at(2025, 3, 5), {});
    EXPECT_FALSE(row->markedAsDeleted());
    event(QStringLiteral("moved"), at(2025, 3, 9, 9)); // now on another day
    days.prepareEvents(at(2025, 3, 5), {});
    EXPECT_TRUE(row->markedAsDeleted());
}

TEST_F(DayOrder, DuplicateKeysFoldIntoTheFirstRow)
{
    auto a = context().insert<CDEventState>();
    a->setEventIdentifier(QStringLiteral("x"));
    a->setEventStartTime(at(2025, 3, 5, 9));
    a->setSortOrder(3);
    auto b = context().insert<CDEventState>();
    b->setEventIdentifier(QStringLiteral("x"));
    b->setEventStartTime(at(2025, 3, 5, 9));
    b->setSortOrder(7);
    b->setCompletedAt(clock.now());
    auto c = context().insert<CDEventState>();
    c->setEventIdentifier(QString());
    const auto maps = DayOrderStore::storedEventOrders({a, b, c});
    EXPECT_EQ(maps.folded, 1);
    EXPECT_EQ(maps.sortOrders.size(), 1);
    EXPECT_EQ(maps.sortOrders.begin().value(), 3);
    EXPECT_TRUE(maps.completionDates.isEmpty());
    DayOrderStore::reportDayListDuplicateKeyFolded(0, QStringLiteral("site-zero"));
    EXPECT_FALSE(DayOrderStore::wasDuplicateSiteReported(QStringLiteral("site-zero")));
}

// The order comes from the places the rows hold now: a place set and not yet saved counts, and
// the values the list was handed (read earlier) do not.
TEST_F(DayOrder, TodosStandByThePlacesTheirRowsHoldNow)
{
    auto first = addTodo(QStringLiteral("first"), at(2025, 3, 5, 8), 1);
    auto second = addTodo(QStringLiteral("second"), at(2025, 3, 5, 9), 2);
    addTodo(QStringLiteral("tomorrow"), at(2025, 3, 6, 8), 0);
    const std::vector<Todo> handed{TodoStore::todoValue(*first), TodoStore::todoValue(*second)};
    const auto keysOf = [&] {
        QStringList keys;
        for (const auto& item : days.orderedItems(at(2025, 3, 5), handed, {}, std::nullopt, false))
            keys.append(item.id());
        return keys;
    };
    const QString firstKey = DayItem::todo(handed[0]).id(), secondKey = DayItem::todo(handed[1]).id();
    EXPECT_EQ(keysOf(), (QStringList{firstKey, secondKey}));
    first->setSortOrder(5);
    EXPECT_EQ(keysOf(), (QStringList{secondKey, firstKey})) << "the unsaved place counts";
    const auto places = TodoStore(*fixture.manager).dayPlaces(at(2025, 3, 5));
    ASSERT_EQ(places.size(), 2u) << "only the day's rows";
    EXPECT_EQ(places[0].id, second->id());
    EXPECT_EQ(places[1].sortOrder, 5);
}

TEST_F(DayOrder, ApplyingAnUnchangedOrderWritesNothing)
{
    auto a = addTodo(QStringLiteral("a"), at(2025, 3, 5, 9), 1);
    auto b = addTodo(QStringLiteral("b"), at(2025, 3, 5, 9), 2);
    const auto stamp = a->lastModified();
    days.applyOrder({DayItem::todo(TodoStore::todoValue(*a)), DayItem::todo(TodoStore::todoValue(*b))}, at(2025, 3, 5),
                    false);
    EXPECT_EQ(a->lastModified(), stamp);
    EXPECT_FALSE(context().hasChanges());
    days.applyOrder({DayItem::todo(TodoStore::todoValue(*b)), DayItem::todo(TodoStore::todoValue(*a)),
                     DayItem::todo(TodoStore::todoValue(*b))},
                    at(2025, 3, 5), false);
    EXPECT_LT(b->sortOrder(), a->sortOrder());
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(DayOrder, ReorderedSeriesAreFollowedOnLaterDays)
{
    auto a = addTodo(QStringLiteral("A"), at(2025, 3, 5, 9), 1);
    auto b = addTodo(QStringLiteral("B"), at(2025, 3, 5, 9), 2);
    store.setRepeatRule(weekly({4}), *a->id());
    store.setRepeatRule(weekly({4}), *b->id());
    auto laterA = seriesRows(*a->id())[1];
    auto laterB = seriesRows(*b->id())[1];
    ASSERT_LT(laterA->sortOrder(), laterB->sortOrder());

    const DayItem movedB = DayItem::todo(TodoStore::todoValue(*b));
    days.applyOrder({movedB, DayItem::todo(TodoStore::todoValue(*a))}, at(2025, 3, 5), false, movedB);
    EXPECT_LT(b->sortOrder(), a->sortOrder());
    EXPECT_LT(laterB->sortOrder(), laterA->sortOrder());
    EXPECT_TRUE(laterB->quietOrderBase() || laterA->quietOrderBase());
    EXPECT_TRUE(isUntouchedCopy(*laterA));
    EXPECT_TRUE(isUntouchedCopy(*laterB));
}

TEST_F(DayOrder, EditedLaterCopiesStayPut)
{
    auto a = addTodo(QStringLiteral("A"), at(2025, 3, 5, 9), 1);
    auto b = addTodo(QStringLiteral("B"), at(2025, 3, 5, 9), 2);
    store.setRepeatRule(weekly({4}), *a->id());
    store.setRepeatRule(weekly({4}), *b->id());
    auto laterB = seriesRows(*b->id())[1];
    stampEdited(*laterB, clock.now());
    fixture.manager->save(SaveOrigin::local);
    const auto order = laterB->sortOrder();
    const DayItem movedB = DayItem::todo(TodoStore::todoValue(*b));
    days.applyOrder({movedB, DayItem::todo(TodoStore::todoValue(*a))}, at(2025, 3, 5), false, movedB);
    EXPECT_EQ(laterB->sortOrder(), order);
}

TEST_F(DayOrder, SyncedInRowsAreAdoptedAndCompletionsWriteOnce)
{
    CalendarEvent synced = event(QStringLiteral("local-id"), at(2025, 3, 5, 10));
    synced.calendarItemExternalIdentifier = QStringLiteral("ext-1");
    auto arrived = context().insert<CDEventState>();
    arrived->setId(Uuid::create());
    arrived->setExternalEventIdentifier(QStringLiteral("ext-1"));
    arrived->setEventDate(at(2025, 3, 5));
    arrived->setEventStartTime(at(2025, 3, 5, 10));
    arrived->setSortOrder(6);
    fixture.manager->save(SaveOrigin::cloud);
    days.prepareEvents(at(2025, 3, 5), {synced});
    EXPECT_EQ(arrived->eventIdentifier(), QStringLiteral("local-id"));
    EXPECT_EQ(arrived->sortOrder(), 6);
    EXPECT_FALSE(arrived->needsSync());
    EXPECT_EQ(states().size(), 1u);

    // Completing an occurrence without a row inserts it at the day's end.
    const auto fresh = event(QStringLiteral("fresh"), at(2025, 3, 5, 15));
    days.completeEventOccurrence(fresh, at(2025, 3, 5));
    auto row = state(QStringLiteral("fresh"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->sortOrder(), 7);
    EXPECT_TRUE(row->completedAt());
    const auto completed = row->completedAt();
    clock.advance(60);
    days.completeEventOccurrence(fresh, at(2025, 3, 5));
    EXPECT_EQ(row->completedAt(), completed);
    days.reopenEvent(DayItem::event(fresh), at(2025, 3, 5));
    EXPECT_FALSE(row->completedAt());
    EXPECT_EQ(row->sortOrder(), 7);
}

TEST(ReorderStandings, OutOfOrderCopiesAreTheOnesOffTheHeaviestChain)
{
    EXPECT_EQ(TodoStore::outOfOrderPositions({1, 0}, {true, true}), QSet<int>{1});
    EXPECT_EQ(TodoStore::outOfOrderPositions({1, 0}, {true, false}), QSet<int>{0});
    EXPECT_EQ(TodoStore::outOfOrderPositions({0, 2, 1}, {true, true, true}), QSet<int>{2});
    EXPECT_TRUE(TodoStore::outOfOrderPositions({0}, {true}).isEmpty());
}

} // namespace
} // namespace tev::storetest
