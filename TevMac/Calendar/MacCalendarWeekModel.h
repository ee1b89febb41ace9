#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Calendar/MacWeekDay.h"
#include "TevMac/Day/MacEventStateLookups.h"
#include "TevMac/Day/MacPlanOccurrence.h"
#include "TevMac/Models/CalendarEvent.h"
#include "TevMac/Models/Todo.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tev {

class DayOrderStore;
class EventKitManager;
class EventStateRepository;
class MacPlanActions;
class UserDefaults;

// The Week page's state apart from drawing: the shown and the loaded week, each loaded day's
// events and stored event states, the seven resolved days, the selected and the carried row.
// It reads the calendar and the store; every change of an item goes through the page's plan
// actions, whose epochs bring the reloads. A day whose read fails keeps what it showed until
// the next notice reads it again. Main thread.
class MacCalendarWeekModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        DayOrderStore* dayOrder = nullptr;
        EventStateRepository* eventStates = nullptr;
        EventKitManager* calendar = nullptr; // none: no calendar
        // Every to-do of the planner (the coordinator's).
        std::function<std::vector<Todo>()> todos;
        // The application's defaults ("hideDuplicateAllDayEvents"); none: the standard ones.
        UserDefaults* appDefaults = nullptr;
        // Whether events are kept apart; default: the shared setting.
        std::function<bool()> separated;
        // The first weekday (1 Sunday, 2 Monday); default: the week-start setting.
        std::function<int()> firstWeekday;
        // Folded duplicate event-state keys; default: the day list's report.
        std::function<void(qint64 folded, const QString& site)> reportFolded;
    };

    MacCalendarWeekModel(MacPlanActions& actions, Dependencies deps, const Calendar& calendar, Date weekStart,
                         QObject* parent = nullptr);
    ~MacCalendarWeekModel() override;

    MacPlanActions& actions() const { return m_actions; }
    const Calendar& calendar() const { return m_calendar; }

    // The first weekday by the week-start setting (1 Sunday, 2 Monday).
    int firstWeekday() const { return m_deps.firstWeekday(); }
    // The first day of the week holding `day` by the week-start setting.
    Date weekStartOf(Date day) const;
    // The loaded week's days.
    std::vector<Date> days() const;

    Date weekStart() const { return m_weekStart; }
    // A new shown week clears the selection.
    void setWeekStart(Date weekStart);
    Date liveWeekStart() const { return m_liveWeekStart; }
    // A new loaded week reads its events again.
    void setLiveWeekStart(Date weekStart);

    const std::map<Date, std::vector<CalendarEvent>>& eventsByDay() const { return m_eventsByDay; }
    const std::map<Date, std::vector<CalendarEvent>>& boundEventsByDay() const { return m_boundEventsByDay; }
    bool eventsReadWithFullAccess() const { return m_eventsReadWithFullAccess; }
    const std::map<Date, MacEventStateMaps>& stateMapsByDay() const { return m_stateMapsByDay; }
    const std::map<Date, MacWeekDay>& resolved() const { return m_resolved; }
    const MacWeekDay* resolvedDay(Date day) const;
    std::optional<Date> resolvedWeek() const { return m_resolvedWeek; }

    const std::optional<MacPlanOccurrence>& selection() const { return m_selection; }
    void setSelection(std::optional<MacPlanOccurrence> selection);
    const std::optional<MacPlanOccurrence>& carrying() const { return m_carrying; }
    void setCarrying(std::optional<MacPlanOccurrence> carrying);
    // The resolved item an occurrence names on its loaded day.
    std::optional<DayItem> selectedItem(const MacPlanOccurrence& occurrence) const;
    // The occurrences of a loaded day's rows, in card order (empty when not loaded).
    std::vector<MacPlanOccurrence> occurrences(Date day) const;
    bool isCompleted(const MacPlanOccurrence& occurrence) const;

    // The events load, then the event-state prepare.
    void reloadWeekEvents();
    // Prepares the loaded events' state rows and reads them, then resolves.
    void prepareWeekEventStates();
    // Reads the stored event states again without preparing, then resolves.
    void rereadWeekEventStates();
    // Rebuilds the seven days from what is loaded and repairs the selection and a pending move.
    void resolveWeek();

signals:
    void weekStartChanged();
    void liveWeekStartChanged();
    void resolvedChanged();
    void selectionChanged();
    void carryingChanged();

private:
    void readStateMaps(bool prepare);
    bool fullAccess() const;

    MacPlanActions& m_actions;
    Dependencies m_deps;
    Calendar m_calendar;
    Date m_weekStart;
    Date m_liveWeekStart;
    std::map<Date, std::vector<CalendarEvent>> m_eventsByDay;
    std::map<Date, std::vector<CalendarEvent>> m_boundEventsByDay;
    bool m_eventsReadWithFullAccess = false;
    std::map<Date, MacEventStateMaps> m_stateMapsByDay;
    std::map<Date, MacWeekDay> m_resolved;
    std::optional<Date> m_resolvedWeek;
    std::optional<MacPlanOccurrence> m_selection;
    std::optional<MacPlanOccurrence> m_carrying;
    std::vector<quint64> m_observers;
};

} // namespace tev
