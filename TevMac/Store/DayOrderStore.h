#pragma once

#include "Platform/Calendar/CalendarStore.h"
#include "Platform/Foundation/Calendar.h"
#include "TevMac/Models/CalendarEvent.h"
#include "TevMac/Models/DayItem.h"
#include "TevMac/Store/EventStateOccurrence.h"
#include "TevMac/Store/TodoStore.h"

#include <QHash>
#include <optional>
#include <vector>

namespace tev {

// The store side of a day's order: each calendar occurrence's event-state row kept in step
// with the calendar, the merged order of a day's to-dos and events, writing a new order after
// a move, and the two completion writes the day plan delegates. The order arithmetic itself is
// DayOrderManager's (TevMac/Models).
class DayOrderStore {
public:
    // `calendar` may be null: the sweep of rows whose event left the day is then skipped.
    DayOrderStore(CoreDataManager& manager, const CalendarStore* calendar);

    struct StoredEventOrders {
        QHash<EventStateKey, Date> completionDates;
        QHash<EventStateKey, qint64> sortOrders;
        qint64 folded = 0;
    };
    static StoredEventOrders storedEventOrders(const std::vector<Row<CDEventState>>& rows);
    // Reports a fold once per site and process (never under unit tests).
    static void reportDayListDuplicateKeyFolded(qint64 folded, const QString& site);
    static bool wasDuplicateSiteReported(const QString& site);

    Row<CDEventState> insertEventState(const CalendarEvent& event, Date onDay, std::optional<std::int32_t> sortOrder,
                                       bool deferSave);
    // Whether the occurrence is now completed here (false when it was already, or its row
    // cannot be read: then nothing is written, since a new row could be its second).
    bool completeEventOccurrence(const CalendarEvent& event, Date onDay);

    // Matches, re-keys, rescues and creates the day's rows against `events`, sweeps rows whose
    // event left the day, saves once, and returns the day's live rows. None when the day's rows
    // cannot be read: then no row is made or swept.
    std::optional<std::vector<Row<CDEventState>>> prepareEvents(Date onDay, const std::vector<CalendarEvent>& events);
    static std::vector<Todo> todos(Date onDay, const std::vector<Todo>& from, const Calendar& calendar);
    std::vector<DayItem> orderedItems(Date onDay, const std::vector<Todo>& todos,
                                      const std::vector<CalendarEvent>& events,
                                      const std::optional<QHash<EventStateKey, qint64>>& eventOrders,
                                      bool eventsApart);
    void reopenEvent(const DayItem& item, Date onDay);
    void completeTodo(const DayItem& item);
    // Renumbers the rows of `items` in that order; whether a row changed. A row that cannot be
    // read changes nothing: an order written around it could put it anywhere.
    bool applyOrder(const std::vector<DayItem>& items, Date onDay, bool eventsApart,
                    const std::optional<DayItem>& moved = std::nullopt);
    // The distinct series of the rows in (order, id text) order.
    static std::vector<Uuid> seriesOrder(const std::vector<std::pair<Row<CDTodo>, qint64>>& rows);

private:
    CoreDataManager& m_manager;
    const CalendarStore* m_calendar;
};

} // namespace tev
