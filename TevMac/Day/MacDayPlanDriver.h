#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Day/MacDayPlanModel.h"
#include "TevMac/Day/MacDayPlanOwed.h"
#include "TevMac/Day/MacEventStateLookups.h"
#include "TevMac/Kit/MacListKeys.h"
#include "TevMac/Models/CalendarEvent.h"
#include "TevMac/Models/Todo.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/FailedReads.h"

#include <QObject>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace tev {

class DayOrderStore;
class EventKitManager;
class EventStateRepository;
class UserDefaults;

// What a Day list does apart from drawing: reads the day's events and event states, loads the
// model (postponing the work while not live), keeps the selection on listed rows, moves it by
// keys, reorders with undo, deletes the selection and turns dropped text into to-dos. It never
// edits the model's rows: changes go through the plan actions or the day order, and the
// actions' mutation epoch brings the reload. Main thread.
class MacDayPlanDriver final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        DayOrderStore* dayOrder = nullptr;
        EventStateRepository* eventStates = nullptr;
        EventKitManager* calendar = nullptr; // none: no calendar
        // Every to-do of the planner, in the coordinator's order.
        std::function<std::vector<Todo>()> todos;
        // The planner's to-dos due on a day (DayOrderStore::todos over them), read where they
        // stand without a copy of every to-do; none: `todos` filtered.
        std::function<std::vector<Todo>(Date day, const Calendar& calendar)> todosOnDay;
        // The application's defaults ("hideDuplicateAllDayEvents"); none: the standard ones.
        UserDefaults* appDefaults = nullptr;
        // Whether events are kept apart; default: the shared setting.
        std::function<bool()> separated;
        // Analytics; default: the product analytics outside unit tests.
        std::function<void(const QString&, const QVariantMap&)> track;
        // Default: the plan actions' beep.
        std::function<void()> beep;
        // The run a repeating to-do shows on a day; none (or unset): no run mark.
        std::function<std::optional<int>(const Todo& todo, Date day)> run;
        // A number that moves whenever what the day's reads draw on changes (the planner's
        // to-dos, the store's content and event states); none: every reread reads.
        std::function<qint64()> generation;
    };

    struct MovePlan {
        QString moving;
        QString target;
        bool above = true;
        bool operator==(const MovePlan&) const = default;
    };

    MacDayPlanDriver(MacDayPlanModel& model, Dependencies deps, QObject* parent = nullptr);
    ~MacDayPlanDriver() override;

    // The to-dos due on `day` by the dependencies' readers.
    static std::vector<Todo> dueOn(const Dependencies& deps, Date day, const Calendar& calendar);

    MacDayPlanModel& model() const { return m_model; }
    Date day() const { return m_day; }
    // A new day clears the selection, then reads the day again.
    void setDay(Date day);
    bool isLive() const { return m_live; }
    // Becoming live pays the owed work.
    void setLive(bool live);
    MacDayPlanOwed owed() const { return m_owed; }
    // The run an item's row shows on the list's day: a repeating to-do's, none for the rest.
    std::optional<int> runOf(const DayItem& item) const;

    const std::vector<CalendarEvent>& allDayEvents() const { return m_allDay; }
    const std::vector<CalendarEvent>& timedEvents() const { return m_timed; }
    bool eventsReadable() const { return m_eventsReadable; }
    const MacEventStateMaps& stateMaps() const { return m_maps; }
    int moveScrollTick() const { return m_moveScrollTick; }

    // ---- Reloads
    void reloadEvents();
    // Reads as reloadEvents does, unless the last full read was of the same day, the same
    // generation, access and settings with nothing owed; whether it read.
    bool reloadEventsIfChanged();
    void refreshStateMaps();
    void reload();
    void catchUpOwedWork();

    // ---- Selection
    std::vector<QString> listedKeys() const { return m_model.listedKeys(); }
    void selectOnly(const QString& key);
    // False (the key passes on) when nothing is listed.
    bool moveCursor(int step);
    void extendSelection(int step);
    // Whether a Shift-arrow that way would change the selection.
    bool canExtend(int step) const;
    void followSelection(const std::vector<QString>& previousKeys);
    void selectAll();
    bool selectEdge(bool first);
    bool clearSelection();
    // Type-to-select; false when the key passes on.
    bool typeToSelect(const QString& characters, Qt::KeyboardModifiers modifiers, Date now);
    bool typingIsFresh(Date now) const { return MacTypeToSelect::isFresh(m_typed, now); }

    // ---- Reorder
    bool isInGroupSelection(const QString& key) const;
    std::optional<std::vector<QString>> reorderedKeys(const QString& moving, const QString& target, bool above) const;
    MacRowDropTarget drawnDropTarget(const MacRowDropTarget& hovered) const;
    void dropRow(const QString& dropped, bool above, const QString& onto);
    void reorder(const QString& moving, const QString& target, bool above);
    void writeStoredOrder(const std::vector<DayItem>& items, Date day);
    std::optional<MovePlan> keyboardMovePlan(int step) const;
    void moveSelection(int step);
    // A dragged row (with its group) dropped before the first or after the last plan row.
    void moveDraggedRowsToEdge(const QString& dragged, bool atTop);

    // ---- Commands
    void deleteSelection();
    // Dropped strings as new to-dos; false when they hold no line.
    bool dropText(const QStringList& texts);
    void openRow(const DayItem& item);
    void toggleRow(const DayItem& item);

signals:
    void eventsChanged();
    void owedChanged();
    void moveScrollTickChanged();

private:
    // What a full read drew on besides the stores' contents the generation stands for.
    struct ReadStamp {
        Date day;
        CalendarAccess access = CalendarAccess::notDetermined;
        bool separated = false;
        bool hidesDuplicates = false;
        qint64 generation = 0;
        int mutationEpoch = 0;
        bool operator==(const ReadStamp&) const = default;
    };
    // None without a generation to compare.
    std::optional<ReadStamp> readStamp() const;
    void setOwed(int raw);
    // None: the day's states could not be read; the maps shown stay until the next read.
    // Whether they were read.
    bool setMaps(const std::optional<std::vector<Row<CDEventState>>>& rows);
    void beep() const;
    void setSelection(const MacDayPlanSelection& selection) { m_model.setSelection(selection); }

    MacDayPlanModel& m_model;
    Dependencies m_deps;
    std::vector<quint64> m_observers;
    Date m_day;
    bool m_live = true;
    MacDayPlanOwed m_owed;
    std::vector<CalendarEvent> m_allDay;
    std::vector<CalendarEvent> m_timed;
    bool m_eventsReadable = false;
    MacEventStateMaps m_maps;
    FailedReads m_failedReads;
    // The stamp of the last full read that succeeded.
    std::optional<ReadStamp> m_lastRead;
    int m_moveScrollTick = 0;
    std::optional<MacTypeToSelectBuffer> m_typed;
};

} // namespace tev
