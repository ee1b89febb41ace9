#pragma once

#include "Platform/Async/CancellationToken.h"
#include "Platform/Foundation/Calendar.h"
#include "TevMac/Day/MacDayMonthsGeometry.h"
#include "TevMac/Models/DayItem.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace tev {

class CalendarStore;
class EventKitManager;
class MacOpenDayClock;
class SleepClock;

// What the months column needs of the Day list it stands beside; the list's model adapts to it.
class MacDayCompanionPlan {
public:
    struct SetRow {
        DayItem item;
        bool completed = false;
        Date day;
    };
    virtual ~MacDayCompanionPlan() = default;
    virtual QStringList selection() const = 0;
    // The keys a row action applies to: the selection in list order when the row is part of a
    // selection of several, else the row's key.
    virtual QStringList actionKeys(const QString& key) const = 0;
    virtual std::vector<SetRow> selectedSetRows() const = 0;
    virtual std::vector<DayItem> rows() const = 0;
    virtual bool isCompleted(const DayItem& item) const = 0;
    virtual std::optional<QString> draggingRowId() const = 0;
    // Clears the dragged row and the list's drop target, each only when set.
    virtual void clearDragState() = 0;
    virtual void moveEvent(const CalendarEvent& event, Date from, Date to) = 0;
    virtual void moveTodo(const Todo& todo, Date to) = 0;
    virtual void moveRows(const std::vector<SetRow>& rows, Date to) = 0;
};

// Where the column's event days come from.
struct MacDayEventSource {
    using Days = std::map<Date, std::set<Date>>;
    using Reader = std::function<std::vector<MacEventSpan>(Date from, Date to)>;
    std::function<bool()> hasFullAccess;
    // Made on the main thread; the reader it returns only touches value copies.
    std::function<Reader()> makeReader;
    // Runs work off the main thread (unset: the global thread pool).
    std::function<QFuture<Days>(std::function<Days()>)> runOffMain;

    static MacDayEventSource of(EventKitManager& manager, const CalendarStore& store);
};

// The months column's knowledge: the months it covers around the shown day, the dotted days
// (days holding a to-do, days events touch, read month by month off the main thread and kept
// per month) and what a drop of plan rows on a day does.
class MacDayCompanion final : public QObject {
    Q_OBJECT
public:
    struct Carried {
        std::variant<std::vector<MacDayCompanionPlan::SetRow>, DayItem> value;
        bool isSet() const { return value.index() == 0; }
    };

    MacDayCompanion(MacDayEventSource events, std::function<std::vector<Date>()> todoDueDates,
                    MacDayCompanionPlan* plan, QObject* parent = nullptr);
    ~MacDayCompanion() override;

    void setDay(Date day, Date openDay);
    Date day() const { return m_day; }
    Date openDay() const { return m_openDay; }
    MacDayMonthRange months() const;
    const Calendar& calendar() const { return m_calendar; }

    std::set<Date> dottedDays() const;
    const std::map<Date, std::set<Date>>& eventDaysByMonth() const { return m_eventDays; }
    const std::set<Date>& readMonths() const { return m_readMonths; }
    int calendarVersion() const { return m_version; }
    bool isReading() const { return m_reading != nullptr; }

    void refreshTodoDays();
    void markMonths(const std::vector<Date>& months);
    void invalidateEventDays();
    void stopReading();
    // Watches "SyncEntitiesChanged", "CalendarEventsChanged" and the open day (on `clock`;
    // none: the shared one).
    void startObserving(MacOpenDayClock* clock = nullptr, SleepClock* sleepClock = nullptr);
    // A change between full access and anything else invalidates the event days.
    void watchAccess(EventKitManager& eventKit);

    std::optional<Carried> carried(const QString& rowKey) const;
    bool lightsDrop(Date day) const;
    bool dropRow(const QString& rowKey, Date day);

signals:
    void dottedDaysChanged();
    // The shown day or the open day moved: the column's chosen day and months follow.
    void dayChanged();

private:
    void readEventDays();
    void applyEventDays(const std::map<Date, std::set<Date>>& result);

    MacDayEventSource m_events;
    std::function<std::vector<Date>()> m_todoDueDates;
    MacDayCompanionPlan* m_plan;
    Calendar m_calendar;
    Date m_day;
    Date m_openDay;
    std::map<Date, std::set<Date>> m_eventDays;
    std::set<Date> m_readMonths;
    std::set<Date> m_todoDays;
    std::vector<Date> m_marks;
    int m_version = 0;
    std::unique_ptr<QFutureWatcher<MacDayEventSource::Days>> m_reading;
    std::vector<quint64> m_observers;
    std::optional<bool> m_hadFullAccess;
};

} // namespace tev
