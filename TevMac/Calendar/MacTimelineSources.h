#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Calendar/MacTimelineDays.h"
#include "TevMac/Calendar/MacTimelineStateIndex.h"
#include "TevMac/Store/CalendarEventValues.h"

#include <QHash>
#include <QMetaObject>
#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace tev {

class CalendarStore;
class EventKitManager;
class StoreContainer;
class StoreReader;
struct StoreChangeSet;

enum class MacTimelinePriority { userInitiated, utility };

// Where the timeline store's calendar, scope, events, stored states and to-do orders come
// from, and how its reads leave the main thread. Every reader but `scope` may run off it.
struct MacTimelineSources {
    std::function<Calendar()> calendar;
    std::function<MacTimelineScope()> scope; // main thread
    std::function<Result<std::vector<CalendarEventSnapshot>>(Date from, Date to, const MacTimelineScope& scope,
                                                             const QString& untitled)>
        events;
    std::function<Result<std::vector<MacTimelineStateRow>>()> stateRows;
    std::function<Result<QHash<Uuid, std::int64_t>>()> todoSortOrders;
    std::function<Date(const Calendar& calendar)> openDay;
    bool servesDesignFixture = false;
    // Runs `work` off the main thread, user-initiated work ahead of utility work.
    std::function<void(MacTimelinePriority priority, std::function<void()> work)> run;
    // Connects the saves of the local store's view context; unset: saves are not heard.
    std::function<QMetaObject::Connection(QObject* receiver, std::function<void(const StoreChangeSet&)> saved)> watchSaves;
    // Connects the application becoming active; unset: activations are not heard.
    std::function<QMetaObject::Connection(QObject* receiver, std::function<void()> activated)> watchActivation;

    // The live readers: the current calendar, the door's scope and off-main reads of `store`,
    // the stored rows through readers of their own over `container`'s file, a pool of its own.
    static MacTimelineSources live(const CalendarStore* store, StoreContainer& container);
    // The open day in `calendar` at `now` with the day-boundary hour.
    static Date openDayAt(Date now, const Calendar& calendar, int boundaryHour);

    static Result<std::vector<MacTimelineStateRow>> readStateRows(StoreReader& reader);
    static Result<QHash<Uuid, std::int64_t>> readTodoSortOrders(StoreReader& reader);
};

} // namespace tev
