#pragma once

#include "Platform/Calendar/CalendarStore.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Day/MacPlanOccurrence.h"
#include "TevMac/Day/MacTodoRepeatWrites.h"
#include "TevMac/Models/CalendarEvent.h"
#include "TevMac/Models/DayItem.h"
#include "TevMac/Models/Todo.h"

#include <QObject>
#include <QHash>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tev {

class CDTodo;
class DayOrderStore;
class EventKitManager;
class PlannerTrail;
class TodoStore;
enum class MacTodoRepeatMenuPick;

// A request to open the to-do or event pop-up. Every request has its own id, so two requests
// for one item are two presentations.
struct MacPlanEditorRequest {
    enum class Kind { todo, event, newTodo, newEvent };
    Uuid id = Uuid::create();
    Kind kind = Kind::newTodo;
    std::optional<Todo> todo;           // for `todo`
    std::optional<CalendarEvent> event; // for `event`
    Date day;
    bool picksDays = false;
    // Words an open pop-up held when the app lock engaged; opaque here.
    QVariantMap kept;
};

// One row of a multi-selection: the item, whether it showed as done, and its list's day.
struct MacPlanSetRow {
    DayItem item;
    bool completed = false;
    Date day;
    bool operator==(const MacPlanSetRow& other) const
    {
        return item.id() == other.item.id() && completed == other.completed && day == other.day;
    }
};

// A row moves when it is open and is a to-do or an event of a writable calendar; it can be
// deleted when it is a to-do or such an event.
bool planRowIsMovable(const MacPlanSetRow& row);
bool planRowIsDeletable(const MacPlanSetRow& row);

// The pending Move to Another Day…: the row that anchors the picker and, for a selection,
// every selected row.
struct MacPlanMoveRequest {
    DayItem item;
    MacPlanOccurrence occurrence;
    std::optional<std::vector<MacPlanSetRow>> rows;
};

// The one way the plan views change a day: new to-dos, completion, moves, edits, copies,
// deletions and calendar events. Each change writes the store or the calendar, registers its
// undo on the window's undo manager under a fixed name (section "today") and ends with one
// refresh (noteMutation). Refusals and failures are reported by the beep alone. Main thread.
class MacPlanActions : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        TodoStore* todos = nullptr;
        DayOrderStore* dayOrder = nullptr;
        EventKitManager* calendar = nullptr; // none: no calendar
        // The coordinator's synchronous reload of the planner content.
        std::function<void()> reloadContent;
        // Asks the widgets for an update (a pending one is replaced).
        std::function<void()> scheduleWidgetUpdate;
        // Default: the application's beep.
        std::function<void()> beep;
        // Analytics events; default: the product-analytics client outside unit tests.
        std::function<void(const QString& event, const QVariantMap& properties)> track;
        // Assistive-technology announcements; default: macAnnounce from `announceSource`.
        std::function<void(const QString& text)> announce;
        // Asks for calendar access, then runs the follow-up (never for a refused access).
        std::function<void(std::function<void()> then)> requestCalendarAccess;
        // Fires a completion burst on the tiles of `itemId` on `day`.
        std::function<void(const QString& itemId, Date day)> burst;
        // Run with the day before an event occurrence of it is completed or reopened; default:
        // prepare the day's event states from the calendar (skipped when the read fails).
        std::function<void(Date day)> bindEventDay;
        // Whether a to-do's series has a rule in the coordinator's repeat plan, and the stop of
        // that series (Stop Repeating); none: no to-do counts as repeating.
        std::function<bool(const Todo&)> isRepeating;
        std::function<void(const Todo&)> stopRepeating;
        // Shows an event in the calendar application; default: opens the file that holds it.
        std::function<void(const CalendarEvent&)> openInCalendar;
        // Where the Move to Another Day picker reports itself as a screen; none: not reported.
        PlannerTrail* trail = nullptr;
    };

    explicit MacPlanActions(Dependencies dependencies, QObject* parent = nullptr);
    ~MacPlanActions() override;

    PlannerTrail* trail() const { return m_deps.trail; }
    EventKitManager* calendar() const { return m_deps.calendar; }

    // ---- State
    const std::optional<MacPlanEditorRequest>& editor() const { return m_editor; }
    void setEditor(std::optional<MacPlanEditorRequest> request);
    std::function<void()> afterEditorCloses;
    const std::optional<MacPlanMoveRequest>& moveRequest() const { return m_moveRequest; }
    void setMoveRequest(std::optional<MacPlanMoveRequest> request);
    std::optional<CalendarEvent> eventToDelete;
    bool showingEventDeleteConfirmation = false;
    bool showingRecurringDeleteOptions = false;
    QString eventDeleteTitle;
    QString eventDeleteMessage;
    std::vector<CalendarEvent> eventsToDelete;
    bool showingEventSetDeleteConfirmation = false;
    UndoManager* undoManager() const { return m_undoManager; }
    void setUndoManager(UndoManager* manager);
    QObject* announceSource = nullptr;
    bool hasTileBurst = false;
    int mutationEpoch() const { return m_mutationEpoch; }
    int eventMutationEpoch() const { return m_eventMutationEpoch; }
    int completionEpoch() const { return m_completionEpoch; }
    std::function<void(const DayItem&, Date)> personWillComplete;

    // ---- Bookkeeping and editor requests
    void noteMutation(bool touchesEvents);
    void requestNewTodo(Date day);
    void requestNewEvent(Date day, std::function<void()> accessCallback = {});
    void openEditor(const DayItem& item, Date day);
    void openEditor(MacPlanEditorRequest request);
    // The pop-up has closed: clears `editor` and runs `afterEditorCloses` once.
    void editorDidClose();

    // ---- New to-dos
    std::vector<Todo> addTodos(const QStringList& lines, Date day, const QString& source = QStringLiteral("mac"));
    void createTodo(const Todo& todo, const QString& source);
    // A new to-do at the end of `day` with its undo ("New To-Do"); none for a blank name.
    std::optional<Todo> createTodo(const QString& title, const std::optional<QString>& notes, Date day,
                                   const QString& source);
    void removeTodo(const Uuid& id);
    // False (and a beep) when there was nothing to bring back.
    bool restoreTodo(const Uuid& id);
    // The title a typed or dropped line gives; none for a blank line.
    static std::optional<QString> lineTitle(const QString& line);

    // ---- Completion
    void toggleCompletion(const DayItem& item, bool wasCompleted, Date day);
    // False (nothing registered) when no row changed.
    bool complete(const DayItem& item, Date day);
    bool uncomplete(const DayItem& item, Date day);
    void setRowsCompleted(const std::vector<MacPlanSetRow>& rows, bool completed);
    // The store writes; true when a row changed.
    bool applyCompletion(const DayItem& item, Date day, std::optional<Date> completedAt);
    bool applyReopen(const DayItem& item, Date day);
    // When the item was completed (none when open or gone), or why its row could not be read.
    Result<std::optional<Date>> completionTime(const DayItem& item, Date day);
    bool isEventCompleted(const CalendarEvent& event, Date day);

    // ---- Moves
    void requestMove(const DayItem& item, Date from);
    void requestMove(const std::vector<MacPlanSetRow>& rows, const MacPlanSetRow& anchor);
    bool isMoveTarget(const DayItem& item, Date day) const;
    void completeMove(Date day);
    void moveTodo(const Todo& todo, Date day, const QString& actionName = {});
    void moveEvent(const CalendarEvent& event, Date from, Date to);
    void moveRows(const std::vector<MacPlanSetRow>& rows, Date day);
    void moveRowsToNextDay(const std::vector<MacPlanSetRow>& rows, Date after);
    void moveEventOccurrence(const EventOccurrenceRef& ref, Date day);
    void moveTodoBack(const Uuid& id, Date day, const std::vector<Uuid>& order, std::int64_t sortOrder);
    void moveTodoAgain(const Uuid& id, Date day);
    // The live to-dos of a day by sort order.
    std::vector<Todo> planTodos(Date day) const;
    // Puts a to-do back among its day's to-dos the way `reference` had them.
    void placeTodo(const Uuid& id, Date day, const std::vector<Uuid>& reference, std::int64_t preferredSortOrder);

    // ---- Edits
    void applyTodoEdits(const Todo& todo, const std::optional<QString>& title, const std::optional<QString>& notes,
                        const std::optional<Date>& day);
    void renameTodo(const Todo& todo, const QString& title, bool quiet = false, const QString& actionName = {});
    void editTodoNotes(const Todo& todo, const std::optional<QString>& notes, bool quiet = false,
                       const QString& actionName = {});
    // A to-do of a repeat series: the row and the series' open copies that kept the old title.
    void renameSeries(const Todo& todo, const QString& title, const QString& actionName = {});

    // ---- Copies
    Todo duplicateTodo(const Todo& todo, const std::vector<DayItem>& actives, Date day);
    bool duplicateEvent(const CalendarEvent& event);
    bool duplicateOccurrence(const EventOccurrenceRef& ref);
    void duplicateRows(const std::vector<MacPlanSetRow>& rows, const std::function<std::vector<DayItem>(Date)>& itemsOnDay);
    static std::vector<DayItem> insertingCopy(const DayItem& copy, const Todo& source, std::vector<DayItem> items);

    // ---- Deletions
    void deleteTodo(const Todo& todo, bool registersUndo = true);
    void deleteRows(const std::vector<MacPlanSetRow>& rows);
    void confirmDeleteEvent(const CalendarEvent& event);
    void deleteEvent(const CalendarEvent& event, CalendarSpan span);
    void deleteConfirmedEvents();
    static QString eventDeleteTitleFor(const CalendarEvent& event);

    // ---- New and edited events
    // None (no sound) for fields without a title or ending before they start; none and a beep
    // when the calendar refuses.
    std::optional<CalendarStoreEvent> createEvent(const CalendarEventFields& fields);
    std::optional<CalendarStoreEvent> makeEvent(const CalendarEventFields& fields);
    // False when the fields are not savable or the calendar refuses (with a beep).
    bool saveEvent(const CalendarEvent& event, const CalendarEventFields& fields,
                   const std::optional<CalendarEventFields>& original, bool futureEvents);

    bool isRepeating(const Todo& todo) const { return m_deps.isRepeating && m_deps.isRepeating(todo); }
    // Stops the series of the to-do's live row ("Stop Repeating"); nothing when the row is gone.
    void stopRepeating(const Uuid& todoId);

    // ---- Repeat writes: each change of a series is one undo step. Undo and redo carry what the
    // step before changed; a step that finds the series changed elsewhere beeps and changes
    // nothing, and still registers its opposite.
    // A new to-do with a repeat; the repeat and the to-do undo together ("New To-Do").
    std::optional<Todo> createTodo(const QString& title, const std::optional<QString>& notes, Date day,
                                   const TodoRepeatChoice& choice);
    struct AddedTodos {
        std::vector<Todo> made;
        bool repeated = false;
    };
    // One to-do per line; only the last one made takes a repeating choice.
    AddedTodos addTodos(const QStringList& lines, Date day, const TodoRepeatChoice& choice);
    void applyRepeat(const TodoRepeatChoice& choice, const Todo& newTodo, const QString& undoName);
    // Every repeat change of an existing to-do, with its title, notes (nil: unchanged) and day.
    void stopRepeating(const Todo& todo, const std::optional<QString>& title, const std::optional<QString>& notes,
                       Date day, const TodoRepeatChoice& choice, const QString& setSource, const QString& stopSource,
                       const QString& undoName);
    void applyRepeatPick(MacTodoRepeatMenuPick pick, const Uuid& todoId);
    // The choice of the rule in force for the to-do's series; never without one.
    TodoRepeatChoice repeatChoice(const Uuid& todoId) const;
    // How many to-dos the person made (laid-down occurrences do not count), or why the count
    // failed.
    Result<qint64> todosMadeCount() const;
    // The to-do and the open rows of its series after it (from the planner's today); the
    // series stops.
    void deleteTodoAndFuture(const Todo& todo);
    void openEventInCalendar(const CalendarEvent& event);

    // ---- Undo plumbing shared by the families above
    using Step = std::function<void()>;
    // Registers `undo`, whose run registers `redo`, and so on, under `name` and "today".
    void registerReversible(const QString& name, Step undo, Step redo);
    // Registers one step (no opposite) under `name` and "today"; the step registers its own.
    void registerOneShot(const QString& name, Step step);
    // Runs `body` inside one undo group named `name` (no group without an undo manager).
    void grouped(const QString& name, const std::function<void()>& body);
    void beep() const;

signals:
    void editorChanged();
    void moveRequestChanged();
    void deleteStateChanged();
    void undoManagerChanged();
    void mutationEpochChanged();
    void eventMutationEpochChanged();
    void completionEpochChanged();

private:
    void track(const QString& event, const QVariantMap& properties) const;
    void announce(const QString& text);
    void makeTodoFromLine(const QString& title, Date dayStart, const QString& source, const QString& undoName,
                          std::vector<Todo>& made, const std::optional<QString>& notes = std::nullopt);
    // Removes an event this object made (the whole series when asked); beeps when it cannot.
    bool removeCreatedEvent(const EventOccurrenceRef& made, bool wholeSeries);
    Result<CalendarStoreEvent> stopSeries(const CalendarStoreEvent& occurrence, const CalendarEventFields& fields);
    std::optional<Todo> liveTodoForEdit(const Uuid& id, bool quiet);
    // The live row of a to-do; null when there is none. A row that cannot be read beeps and is
    // null too, so the caller writes nothing and registers no undo.
    std::shared_ptr<CDTodo> todoRowOrBeep(const Uuid& id);
    bool moveTodoRow(const Uuid& id, Date day, const QString& actionName, bool registers);
    void recordEventCreated();
    using WritesStep = std::function<MacTodoRepeatWrites(const MacTodoRepeatWrites&)>;
    // Registers `step` over `writes` on the window's undo (the generic reversible undo of the
    // today section); its run registers `opposite` over what the step wrote, and so on.
    void registerRepeatPair(const QString& name, WritesStep step, WritesStep opposite, MacTodoRepeatWrites writes);
    // The record of a repeat write; none, with a beep, when its series could not be read.
    std::optional<MacTodoRepeatWrites> repeatWritten(Result<MacTodoRepeatWrites> writes);
    // The series' guard: beeps when the to-do is gone or its series holds another choice.
    bool repeatHolds(const TodoRepeatChoice& expected, const Uuid& id);
    void trackRepeatChange(const TodoRepeatChoice& choice, Date day, const QString& setSource,
                           const QString& stopSource);
    // Moves the to-do's row to `day` as a person's edit; beeps when it is gone.
    bool shiftTodoDay(const Uuid& id, Date day);

    Dependencies m_deps;
    std::optional<MacPlanEditorRequest> m_editor;
    std::optional<MacPlanMoveRequest> m_moveRequest;
    QPointer<UndoManager> m_undoManager;
    int m_mutationEpoch = 0;
    int m_eventMutationEpoch = 0;
    int m_completionEpoch = 0;
};

// The reference order's place for `id` in `order` (see placeTodo).
std::vector<Uuid> planReposition(const Uuid& id, std::vector<Uuid> order, const std::vector<Uuid>& reference);
// The sort orders to write so that `order[index]` sits between its neighbours: none when it
// already does, else the preferred value, a value in the gap, or the shorter renumbering.
std::vector<std::pair<Uuid, std::int64_t>> planSortOrderChanges(const std::vector<Uuid>& order, qsizetype index,
                                                                const QHash<Uuid, std::int64_t>& sortOrders,
                                                                std::int64_t preferred);

// A title (line breaks as spaces, trimmed) unless the original had none too, and an end not
// before the start.
bool planEventFieldsSavable(const CalendarEventFields& fields, const std::optional<CalendarEventFields>& original);

// A to-do's or an event's title.
QString planItemTitle(const DayItem& item);

// Announcement texts of completing and reopening.
QString planCompletionAnnouncement(const QString& title, bool completed);
QString planCompletionCountAnnouncement(qint64 count, bool completed);

// The section tag every plan undo carries.
inline const QString planUndoSectionKey = QStringLiteral("com.brindlewharf.tev.mac.section");

} // namespace tev
