#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Store/StoreObject.h"
#include "TevMac/Calendar/MacMonthCellHost.h"
#include "TevMac/Calendar/MacMonthEntry.h"
#include "TevMac/Day/MacPlanOccurrence.h"
#include "TevMac/Models/CalendarEvent.h"
#include "TevMac/Models/Todo.h"
#include "TevMac/Store/CoreDataModels.h"
#include "TevMac/Store/EventStateOccurrence.h"
#include "TevMac/Store/EventStateRepository.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tev {

class EventKitManager;
class MacPlanActions;
class UserDefaults;

using MacMonthSlots = std::map<Date, QHash<EventStateKey, EventStateSlot>>;
using MacMonthSeeds = std::map<QString, std::vector<Row<CDEventState>>>;
using MacMonthCells = std::map<Date, std::vector<MacMonthEntry>>;

// Where another device's state row of an event is found: the event's cross-device identifier
// and the UTC day of its start.
struct MacMonthSeedDay {
    QString externalId;
    Date utcDay;
    bool operator==(const MacMonthSeedDay&) const = default;
};
size_t qHash(const MacMonthSeedDay& key, size_t seed = 0) noexcept;

// The seed rows by cross-device identifier, each group in the given order.
MacMonthSeeds groupSeedsByExternalId(const std::vector<Row<CDEventState>>& rows);
// The same rows by identifier and UTC start day; rows without a start are left out.
QHash<MacMonthSeedDay, std::vector<Row<CDEventState>>> groupSeedsBySeedDay(const MacMonthSeeds& seeds);
// A timed event's cross-device identifier when it has a usable one.
std::optional<QString> externalIdOfTimedEvent(const CalendarEvent& event);

// Every day's cell lines, in cell order, for the days that hold to-dos or events.
MacMonthCells makeCellEntries(const std::map<Date, std::vector<Todo>>& todosByDay,
                              const std::map<Date, std::vector<CalendarEvent>>& eventsByDay, const MacMonthSlots& eventSlots,
                              const MacMonthSeeds& seedsByExternalId, bool separatesEvents,
                              const std::function<bool(const Todo&)>& isRepeating, const Calendar& calendar);

// The rows of a day's list from its cell lines: all-day lines left out, completion times of
// finished events from the day's stored states, tile numbers down the rows that are not pinned.
std::vector<MacMonthDayRow> makeDayListRows(Date day, const std::vector<MacMonthEntry>& entries,
                                            const std::vector<CalendarEvent>& events, const std::vector<Todo>& todos,
                                            const std::vector<Row<CDEventState>>& dayStates, const Calendar& calendar);

// The Month page's state apart from drawing: the shown and the settled month, the selection,
// the day indexes of the settled month's grid and its cell lines, and the navigation over them.
// A read that fails keeps what the page showed; the next change notice reads again. Main thread.
class MacMonthPaneModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        EventKitManager* calendar = nullptr; // none: no calendar
        EventStateRepository* eventStates = nullptr;
        MacPlanActions* actions = nullptr;
        std::function<std::vector<Todo>()> todos;
        // The carriers of the repeat plan (the repeat test of the cell lines).
        std::function<std::vector<Todo>()> repeatCarriers;
        UserDefaults* appDefaults = nullptr; // none: the standard defaults
        std::function<bool()> separated;      // default: the shared setting
        std::function<int()> firstWeekday;    // default: the week-start setting
        std::function<Date()> openDay;        // default: currentOpenDay()
        // Reads the stored states of a day for its list; default: the repository's.
        std::function<Result<std::vector<Row<CDEventState>>>(Date)> dayStates;
    };

    MacMonthPaneModel(Dependencies deps, const Calendar& calendar, QObject* parent = nullptr);
    ~MacMonthPaneModel() override;

    const Calendar& calendar() const { return m_calendar; }
    int firstWeekday() const { return m_deps.firstWeekday(); }
    Date openDay() const { return m_calendar.startOfDay(m_deps.openDay()); }
    // The open day as the page last followed it (`openDayChanged()` moves it on).
    Date knownOpenDay() const { return m_knownOpenDay; }

    Date visibleMonth() const { return m_visibleMonth; }
    Date liveMonth() const { return m_liveMonth; }
    // The paging view settles a page here; a month not yet indexed is read whole.
    void setLiveMonth(Date month);
    Date selectedDay() const { return m_selectedDay; }
    Date leavingSelection() const { return m_leavingSelection; }
    // The selection the live grid draws: the page left's while a turn is under way.
    Date drawnSelection() const { return m_liveMonth == m_visibleMonth ? m_selectedDay : m_leavingSelection; }
    std::optional<Date> indexedMonth() const { return m_indexedMonth; }
    std::optional<Date> listDay() const { return m_listDay; }
    void setListDay(std::optional<Date> day);
    std::optional<Date> dropDay() const { return m_dropDay; }
    void setDropDay(std::optional<Date> day) { m_dropDay = day; }
    int dayToken() const { return m_dayToken; }
    int borrowedPageToken() const { return m_borrowedPageToken; }
    int rebuildCount() const { return m_rebuilds; }

    const std::map<Date, std::vector<Todo>>& todosByDay() const { return m_todosByDay; }
    const std::map<Date, std::vector<CalendarEvent>>& eventsByDay() const { return m_eventsByDay; }
    const MacMonthSlots& eventSlots() const { return m_eventSlots; }
    const MacMonthSeeds& seedsByExternalId() const { return m_seedsByExternalId; }
    const MacMonthCells& cellEntries() const { return m_cellEntries; }

    // The settled month's grid days as a half-open range of day starts.
    std::optional<std::pair<Date, Date>> liveMonthRange() const;
    bool isRepeatingTodo(const Todo& todo) const;

    // ---- Rebuilds ----
    void reindexMonth();
    void refreshTodos();
    void rebuildCells();
    void refreshEventStates();
    // The page was shown: the states, then the month, read whole.
    void shown();

    // ---- Navigation ----
    void turnMonth(Date toMonthOf, std::optional<Date> selecting);
    void selectDay(Date date);
    void stepMonth(int months);
    void goToToday();
    // Whether the key press was handled.
    bool moveSelection(int days);
    void pickGoToDate(Date date);
    void openDayChanged();
    // A click on a day: selects it; outside the shown month the caller schedules the turn
    // with the token this returns.
    std::optional<int> selectClickedDay(Date day);
    // The delayed turn of a click on a spill-over day; nothing when anything intervened.
    bool finishSpillClick(int token, Date month, Date day);
    void claimPage() { ++m_borrowedPageToken; }

    // ---- Snapshots ----
    std::optional<Date> stillSelection(Date month) const;
    bool hasDrawn(Date month) const { return m_indexedMonth && *m_indexedMonth == month; }

    // ---- Items ----
    std::optional<DayItem> dayItem(const MacPlanOccurrence& occurrence) const;
    std::optional<std::pair<DayItem, bool>> entryItem(const MacPlanOccurrence& occurrence) const;
    MacMonthDayListContent dayList(Date date) const;
    void dropStaleMoveRequest();

signals:
    void visibleMonthChanged();
    void selectionChanged();
    void cellsChanged();
    void listDayChanged();

private:
    bool fullAccess() const;
    std::optional<std::map<Date, std::vector<Todo>>> indexTodos() const;
    void readEvents(const std::pair<Date, Date>& range);
    void readSlots();
    void readSeeds();
    void setSelected(Date day);

    Dependencies m_deps;
    Calendar m_calendar;
    Date m_visibleMonth;
    Date m_liveMonth;
    Date m_leavingSelection;
    Date m_selectedDay;
    Date m_knownOpenDay;
    std::map<Date, std::vector<Todo>> m_todosByDay;
    std::map<Date, std::vector<CalendarEvent>> m_eventsByDay;
    MacMonthSlots m_eventSlots;
    MacMonthSeeds m_seedsByExternalId;
    MacMonthCells m_cellEntries;
    std::optional<Date> m_indexedMonth;
    std::optional<Date> m_listDay;
    std::optional<Date> m_dropDay;
    int m_dayToken = 0;
    int m_borrowedPageToken = 0;
    int m_rebuilds = 0;
    bool m_eventsReadWithFullAccess = false;
    std::vector<quint64> m_observers;
};

} // namespace tev
