#include "Platform/Calendar/InMemoryCalendarStore.h"

#include <gtest/gtest.h>

namespace tev {
namespace {

CalendarStoreEvent event(const char* id, double start, double hours, bool hidden = false)
{
    CalendarStoreEvent e;
    e.identifier = QString::fromLatin1(id);
    e.start = Date::fromSecondsSince2001(start);
    e.end = e.start.addingSeconds(hours * 3600);
    e.isHiddenCalendar = hidden;
    return e;
}

TEST(InMemoryCalendarStore, ReadsOverlapsAndTellsFailuresFromEmptiness)
{
    InMemoryCalendarStore store;
    store.add(event("late", 7200, 1));
    store.add(event("early", 0, 1));
    store.add(event("hidden", 3600, 1, true));
    store.add(event("tomorrow", 86400, 1));
    const Date from = Date::fromSecondsSince2001(0);
    const Date to = Date::fromSecondsSince2001(86400);

    const auto events = store.events(from, to);
    ASSERT_TRUE(events);
    ASSERT_EQ(events->size(), 2u);
    EXPECT_EQ(events->front().identifier, QStringLiteral("early"));
    EXPECT_EQ(*store.eventIdentifiers(from, to), (QSet<QString>{"early", "late", "hidden"}));
    EXPECT_TRUE(*store.hasEvent(QStringLiteral("tomorrow")));

    store.setReadState(InMemoryCalendarStore::ReadState::loading);
    EXPECT_EQ(store.eventIdentifiers(from, to).error().code, CalendarStore::loadingCode);
    store.setReadState(InMemoryCalendarStore::ReadState::failing);
    EXPECT_EQ(store.hasEvent(QStringLiteral("late")).error().code, CalendarStore::unreadableCode);
    store.setReadState(InMemoryCalendarStore::ReadState::ready);
    store.setAccess(CalendarAccess::denied);
    EXPECT_EQ(store.events(from, to).error().code, CalendarStore::noAccessCode);

    store.setAccess(CalendarAccess::fullAccess);
    store.remove(QStringLiteral("late"));
    EXPECT_TRUE(store.eventIdentifiers(from, to)->size() == 2);
    EXPECT_FALSE(*store.hasEvent(QStringLiteral("late")));
}

} // namespace
} // namespace tev
