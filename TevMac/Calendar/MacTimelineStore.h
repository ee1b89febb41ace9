#pragma once

#include "Platform/Foundation/TimeZone.h"
#include "TevMac/Calendar/MacTimelineDayPreview.h"
#include "TevMac/Calendar/MacTimelineMonthQueue.h"
#include "TevMac/Calendar/MacTimelineSources.h"
#include "TevMac/Calendar/MacTimelineStateIndex.h"
#include "TevMac/Calendar/MacTimelineStoreWatch.h"
#include "TevMac/Calendar/MacTimelineTodoIndex.h"

#include <QLoggingCategory>
#include <QObject>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace tev {

Q_DECLARE_LOGGING_CATEGORY(timelineLog)

struct StoreChangeSet;

// The calendar pages' shared cache of days: months of calendar events read off the main
// thread (the needle's month first, at most 24 kept with their events), the to-do and
// event-state indexes, the marks and counts of days, and cached day previews in plan order.
// Held while a page shows days; still while the wheel turns; emptied at sign-out. Main thread.
class MacTimelineStore : public QObject {
    Q_OBJECT
public:
    struct Month {
        std::optional<std::unordered_map<Date, std::vector<CalendarEventSnapshot>, MacTimelineDateHash>> byDay;
        std::unordered_map<Date, int, MacTimelineDateHash> counts;
        int epoch = 0;
    };
    struct DoneFigures {
        std::int64_t todosDone = 0;
        std::int64_t eventsDone = 0;
        std::int64_t doneInMonth = 0;
        bool operator==(const DoneFigures&) const = default;
    };

    explicit MacTimelineStore(MacTimelineSources sources, QObject* parent = nullptr);
    ~MacTimelineStore() override;

    // The app's store, set once at start.
    static MacTimelineStore* shared();
    static void setShared(MacTimelineStore* store);

    // ---- Observable
    int generation() const { return m_generation; }
    const std::set<Date>& markedDays() const { return m_markedDays; }
    const std::map<Date, int>& dayCounts() const { return m_dayCounts; }
    bool isTurning() const { return m_isTurning; }

    std::optional<MacTimelineReach> reach() const { return m_reach; }
    void setReach(std::optional<MacTimelineReach> reach) { m_reach = reach; }

    // ---- Holding and the needle
    void hold();
    void release();
    // The planner's to-dos at `revision`; a shared list is kept as it is, without a copy.
    using SharedTodos = std::shared_ptr<const std::vector<Todo>>;
    void warm(SharedTodos todos, int revision);
    void setLatestTodos(SharedTodos todos, int revision);
    void setLatestTodos(const std::vector<Todo>& todos, int revision);
    // The span of days a page shows (first through last) and its needle day.
    void moveNeedle(Date first, Date last, Date day);
    void followNeedle(Date day);
    void setTurning(bool turning);

    // ---- Previews and queries
    MacTimelineDayPreview dayPreview(Date day);
    // The day's events; none while its month is not read (or its events were let go).
    std::optional<std::vector<CalendarEventSnapshot>> events(Date day) const;
    DoneFigures doneFigures(Date today, const std::vector<Todo>& todos, int revision);
    DoneFigures doneFigures(Date monthOf) const;
    // The nearest day strictly after (or before) `from` inside `reach` holding a to-do or an
    // event; none when there is none or `cancelled` says so at a month boundary.
    void plannedDay(Date from, bool forward, MacTimelineReach reach, std::function<void(std::optional<Date>)> done,
                    std::function<bool()> cancelled = {});
    // The days of a month that hold events, reading the month when it is not held.
    void eventDays(Date month, Date end, const Calendar& calendar, std::function<void(std::set<Date>)> done);
    // The events of the thirteen months around the day's month, read off the main thread.
    void searchPool(Date around, std::function<void(Result<std::vector<CalendarEventSnapshot>>)> done);

    // ---- Changes
    void eventsChanged();
    void resetAll();
    void checkReadScope();
    void eventStatesChanged();
    void storeDidSave(bool states, bool todos);
    static std::pair<bool, bool> savedEntityFlags(const StoreChangeSet& changes);
    void readSeparated();
    void forgetAccount();
    // The sign-out observer, for the life of the store.
    void watchAccount();

    // ---- State, for the pages and for tests
    bool isMonthCurrent(Date month) const;
    Date monthStart(Date date) const;
    const std::map<Date, Month>& months() const { return m_months; }
    const MacTimelineMonthQueue& queue() const { return m_queue; }
    std::optional<Date> loadingMonth() const { return m_loadingMonth; }
    int eventsEpoch() const { return m_eventsEpoch; }
    int holders() const { return m_holders; }
    bool isStopped() const { return m_isStopped; }
    bool isWatching() const { return !m_watch.isEmpty(); }
    size_t previewCount() const { return m_previews.size(); }
    const std::optional<MacTimelineTodoIndex>& todoIndex() const { return m_todoIndex; }
    const std::optional<MacTimelineStateIndex>& stateIndex() const { return m_stateIndex; }
    bool statesOwed() const { return m_statesWanted; }
    bool todosOwed() const { return m_todosWanted; }
    std::optional<MacTimelineScope> readScope() const { return m_readScope; }
    bool separated() const { return m_separated; }

signals:
    void generationChanged(int generation);
    void markedDaysChanged();
    void dayCountsChanged();
    void isTurningChanged(bool turning);

private:
    struct TodoBuild;
    void startTodoRead(bool evenIfStopped);
    void startStatesRead(bool evenIfStopped);
    void todoIndexArrived(MacTimelineTodoIndex index);
    void stateIndexArrived(MacTimelineStateIndex index);
    void installTodoIndex(MacTimelineTodoIndex index);
    void installStateIndex(MacTimelineStateIndex index);
    void turnEnded();
    void catchUp();
    void installObservers();
    void pushMonths(const std::vector<Date>& months);
    void queueNearbyMonths(Date around);
    void readNextMonth();
    void finishMonthRead(Date month, Result<MacTimelineMonthRead> read, int epoch);
    void keepMonth(Date month, std::unordered_map<Date, std::vector<CalendarEventSnapshot>, MacTimelineDateHash> byDay,
                   int epoch);
    void evictDistantMonths(Date around);
    void publishMarks();
    void updateMarks(const std::unordered_map<Date, int, MacTimelineDateHash>& newCounts,
                     const std::unordered_map<Date, int, MacTimelineDateHash>& oldCounts);
    void setMarks(std::set<Date> marked, std::map<Date, int> counts);
    void bumpGeneration();
    void dropPreviews();
    bool isMonthSettled(Date month) const;
    std::vector<Date> neighbourhood(Date month) const;
    // Runs `apply` on the main thread with the worker's result, while the store lives.
    template <class T>
    void runOffMain(MacTimelinePriority priority, std::function<T()> work, std::function<void(T)> apply);

    MacTimelineSources m_sources;
    int m_generation = 0;
    std::set<Date> m_markedDays;
    std::map<Date, int> m_dayCounts;
    bool m_isTurning = false;
    std::optional<MacTimelineReach> m_reach;
    std::map<Date, Month> m_months;
    // Months whose read failed, with the events epoch it failed under.
    std::map<Date, int> m_failedMonths;
    MacTimelineMonthQueue m_queue;
    std::optional<Date> m_loadingMonth;
    int m_loadingEpoch = 0;
    int m_eventsEpoch = 0;
    std::optional<MacTimelineScope> m_readScope;
    std::optional<Date> m_needleMonth;
    std::optional<MacTimelineTodoIndex> m_todoIndex;
    std::optional<std::pair<SharedTodos, int>> m_latestTodos;
    bool m_todosWanted = false;
    bool m_todosRunning = false;
    std::optional<MacTimelineTodoIndex> m_heldTodoIndex;
    std::optional<MacTimelineStateIndex> m_stateIndex;
    bool m_statesWanted = false;
    bool m_statesRunning = false;
    std::optional<MacTimelineStateIndex> m_heldStateIndex;
    bool m_eventsChangedWhileTurning = false;
    bool m_everythingChangedWhileTurning = false;
    std::unordered_map<Date, MacTimelineDayPreview, MacTimelineDateHash> m_previews;
    bool m_separated = false;
    bool m_isStopped = false;
    int m_holders = 0;
    bool m_hasStarted = false;
    std::optional<TimeZone> m_filedTimeZone;
    int m_accountEpoch = 0;
    struct TodosPart {
        int revision = 0;
        Date month;
        std::pair<std::int64_t, std::int64_t> part;
    };
    std::optional<TodosPart> m_todosPartMemo;
    MacTimelineStoreWatch m_watch;
    MacTimelineStoreWatch m_accountWatch;
};

} // namespace tev

#include <QCoreApplication>
#include <QPointer>
#include <memory>

namespace tev {

template <class T>
void MacTimelineStore::runOffMain(MacTimelinePriority priority, std::function<T()> work, std::function<void(T)> apply)
{
    QPointer<MacTimelineStore> self(this);
    m_sources.run(priority, [work = std::move(work), apply = std::move(apply), self]() {
        auto result = std::make_shared<T>(work());
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return;
        QMetaObject::invokeMethod(
            application,
            [self, apply, result]() {
                if (self)
                    apply(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}

} // namespace tev
