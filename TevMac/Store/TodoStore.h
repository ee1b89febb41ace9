#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"
#include "TevCore/TodoRepeat.h"
#include "TevCore/TodoRepeatDay.h"
#include "TevMac/Models/Todo.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/CoreDataModels.h"
#include "TevMac/Store/FailedReads.h"

#include <QHash>
#include <QSet>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace tev {

class UserDefaults;
namespace todorepeat {
struct RepeatArrival;
struct Successor;
struct Chain;
class LayDownReads;
struct StepReads;
struct ReorderFacts;
struct HeldQuietFields;
} // namespace todorepeat

// The to-do store and the repeating to-do engine: every question about CDTodo rows, the plain
// to-do writes, and the series operations (the repeat window that lays occurrences down from
// the planner's today through thirteen days later, rule changes, releases, reorder follow-up,
// the merge of pulled to-dos and the repair of never-synced occurrences).
//
// Works on the manager's view context on the main thread. Operations that run inside a larger
// one never save; the outer one saves once.
class TodoStore {
public:
    explicit TodoStore(CoreDataManager& manager);

    CoreDataManager& manager() const { return m_manager; }
    StoreContext& context() const { return m_manager.viewContext(); }
    UserDefaults& defaults() const { return m_manager.defaults(); }

    // ---- Rows and values ----
    static Todo todoValue(const CDTodo& row);
    static std::optional<QString> ruleText(const TodoRepeat& rule);
    static std::optional<TodoRepeat> decodeRule(const std::optional<QString>& text);

    // The row with `id` (null only when there is none), or why the read failed (reported once
    // per cause): a caller never takes a failed read for a missing row. A write that must find
    // its row first writes nothing on a failure. Rows marked deleted count in the second.
    Result<Row<CDTodo>> todoRow(const Uuid& id);
    Result<Row<CDTodo>> todoRowIncludingDeleted(const Uuid& id);
    std::vector<Row<CDTodo>> todoRows(Date onDay);
    std::vector<Row<CDTodo>> todoRows(Date dueFrom, Date to);
    std::vector<Row<CDTodo>> todoRowsByDueDate();
    // The id and stored place of each row due on the day, by place, as `todoRows` lists them:
    // what ordering a day needs, read without making the rows.
    struct DayPlace {
        std::optional<Uuid> id;
        qint64 sortOrder = 0;
    };
    std::vector<DayPlace> dayPlaces(Date onDay);
    Result<std::vector<Row<CDTodo>>> dirtyTodoRows();
    Result<std::vector<Row<CDTodo>>> pendingTodoDeletes();
    Result<qint64> completedTodoCount();
    bool purgeTodo(const Uuid& id, bool deferSave);
    // Live to-dos by due date and order; fails with the store's error.
    Result<std::vector<Todo>> fetchTodos();
    // Live to-dos due in [from, to) and every to-do of a repeating series (the series' runs
    // need all of them), in the same order.
    Result<std::vector<Todo>> fetchTodosAround(Date from, Date to);
    void insertTodo(const Todo& todo);
    void completeTodo(const Uuid& id);
    std::int32_t nextSortOrder(Date onDay);
    std::int32_t topSortOrder(Date onDay);

    // Live event states whose start (or day) lies in the day of `instant`.
    std::vector<Row<CDEventState>> eventStates(Date onDayOf, const Calendar& calendar);

    // Edits of title, notes and day (a move gives up the series day; a rename is carried on).
    std::optional<Todo> updateTodo(const Uuid& id, const QString& title, const std::optional<QString>& notes,
                                   Date dueDate);
    void moveTodo(CDTodo& row, Date toDay);

    // ---- Series reads ----
    struct RuleRow {
        Row<CDTodo> row;
        TodoRepeat rule;
    };
    std::vector<RuleRow> seriesRuleRows(const Uuid& series);
    static std::optional<RuleRow> ruleInForce(const std::vector<RuleRow>& rows);
    std::optional<RuleRow> seriesRule(const Uuid& series);
    std::optional<TodoRepeat> repeatRule(const Uuid& ofSeriesContaining);
    static std::optional<TodoRepeatDay> seriesDay(const CDTodo& row);
    static std::optional<TodoRepeatDay> spentIdDay(const CDTodo& row);
    Row<CDTodo> latestLiveRow(const Uuid& ofSeries, const std::optional<Uuid>& excluding);

    // ---- Retiring, successors, thinning, the window ----
    bool retireSpentCopies(const QSet<Uuid>& spentIds, const std::optional<Uuid>& series, Date now);
    bool retireStaleCopies(const Uuid& series, const std::vector<RuleRow>& ruleRows,
                           const std::vector<Row<CDTodo>>& copies, const TodoRepeatDay& today, qint64 buildSince,
                           Date now);
    bool thinPastRuleRows(const std::vector<RuleRow>& rows, const TodoRepeatDay& today);
    bool refreshRepeatWindow(std::optional<TodoRepeatDay> today = std::nullopt,
                             std::optional<Uuid> series = std::nullopt);

    // ---- Setting, changing and stopping rules ----
    std::optional<Todo> setRepeatRule(const TodoRepeat& rule, const Uuid& forTodo);
    bool stopSeries(const Uuid& todoId);
    void retireUntouchedCopies(const Uuid& ofSeries, const TodoRepeatDay& after, const Uuid& keeping, Date at);
    void writeStopRule(const Uuid& series, const TodoRepeat& ruleInForce, const std::optional<TodoRepeatDay>& from,
                       const Row<CDTodo>& onRow, Date at);
    void keepStopOnLiveRow(const TodoRepeat& stop, const Uuid& series);
    static qint64 setStampOfWrite(Date now, const std::optional<TodoRepeat>& ruleInForce);

    // ---- Releasing occurrences ----
    void releaseSeriesOccurrence(const Row<CDTodo>& row);
    void deleteOccurrenceAndFuture(const Uuid& todoId);
    void giveUpSeriesDay(const CDTodo& row);
    void noteTodoLostToCloud(const Uuid& id);
    void clearSeriesDay(const CDTodo& row, bool force);

    // ---- Renames ----
    void propagateTitleToFutureOccurrences(const Row<CDTodo>& row, const std::optional<QString>& oldTitle,
                                           const std::optional<Date>& oldDueDate);
    void propagateCloudTitleToUnsyncedOccurrences(const Row<CDTodo>& row, const std::optional<QString>& oldTitle,
                                                  const std::optional<Date>& oldDueDate);

    // ---- Reorder follow-up ----
    // One entry of a day's list in its new order.
    using DayRow = std::variant<Row<CDTodo>, Row<CDEventState>>;
    bool placeRepeatArrivals(Date onDay, const std::vector<DayRow>& dayList, const Row<CDTodo>& movedRow,
                             bool seriesOrderChanged);
    static QSet<int> outOfOrderPositions(const std::vector<int>& standings, const std::vector<bool>& movable);

    // ---- Pulled to-dos ----
    struct RowSide {
        bool isRecurrenceCopy = false;
        std::optional<Date> lastModified;
        std::optional<Date> createdAt;
        bool isDeleted = false;
        bool wasEverOnTheServer = false;
        bool isUntouched() const;
        bool yieldsId(const RowSide& cloud) const;
        static RowSide local(const CDTodo& row);
        static RowSide cloud(const Todo& todo);
    };
    static bool cloudWins(const RowSide& local, const RowSide& cloud, bool localIsNewer);
    struct RepeatKeys {
        std::optional<Uuid> series;
        std::optional<TodoRepeat> rule;
        bool operator==(const RepeatKeys&) const = default;
    };
    static RepeatKeys mergedRepeatKeys(const RepeatKeys& local, const RepeatKeys& cloud, bool localIsDirty);
    // Fails, writing nothing, when the row cannot be looked up.
    Result<void> upsertTodoFromCloud(const Todo& todo, qint32 serverVersion, bool deferSave);
    // Fail, writing nothing, when the row cannot be looked up.
    Result<void> mergeQuietTitleAndOrder(const Todo& todo);
    Result<void> mergeCloudRepeatRule(const Todo& todo);

    // ---- Set-aside, acts awaiting an answer, repair ----
    // Whether the local row gave the pulled one its id; fails, writing nothing, when the row
    // cannot be looked up.
    Result<bool> setAsideCollidingTodo(const Todo& pulled);
    Uuid resolveSetAsideTodo(const Todo& held, Date openedAt);
    Uuid resolveSetAsideTodo(const Uuid& id, Date madeAt, const TodoRepeatDay& day);
    std::optional<Date> dueDayStart(const Uuid& ofTodo, const Calendar& calendar);
    // Whether the row took a new id; fails, changing and forgetting nothing, when the row cannot
    // be looked up.
    Result<bool> reidentifyTodoIfNeeded(const Uuid& id, const std::optional<QHash<Uuid, Date>>& sentActs = std::nullopt);

    enum class CopyVerdict { keep, superseded, orphaned };
    static CopyVerdict repeatCopyVerdict(const TodoRepeat& copy, const std::vector<TodoRepeat>& serverRules,
                                         bool seriesLost);
    bool repairRepeatSeries(bool forCommit, std::optional<TodoRepeatDay> day = std::nullopt);
    bool hasNeverSyncedRecurrenceCopies();
    bool releaseNeverSyncedCopies(const std::vector<Uuid>& ids, const std::optional<QHash<Uuid, Date>>& sentActs,
                                  std::optional<TodoRepeatDay> today = std::nullopt);
    // Set by a repair for a commit; while false the commit holds back never-synced copies.
    bool repeatSeriesRepairedForCommit() const { return m_repeatSeriesRepairedForCommit; }
    void clearRepeatSeriesRepairedForCommit() { m_repeatSeriesRepairedForCommit = false; }

    // ---- Widget runs ----
    struct RepeatRuns {
        qint64 whileOpen = 0;
        qint64 onceDone = 0;
        bool operator==(const RepeatRuns&) const = default;
    };
    QHash<Uuid, RepeatRuns> repeatRunsForWidget(const std::vector<Row<CDTodo>>& series,
                                                const std::optional<TodoRepeatDay>& today);

private:
    Result<std::vector<Todo>> fetchTodosWhere(const Predicate& which);
    // The repeat engine's working parts (TodoRepeatEngine.h, private to the store).
    friend class todorepeat::LayDownReads;
    using RepeatArrival = todorepeat::RepeatArrival;
    using Successor = todorepeat::Successor;
    using Chain = todorepeat::Chain;
    using LayDownReads = todorepeat::LayDownReads;
    using StepReads = todorepeat::StepReads;
    using ReorderFacts = todorepeat::ReorderFacts;
    using HeldQuietFields = todorepeat::HeldQuietFields;

    static QHash<Uuid, std::vector<Row<CDTodo>>> rowsGroupedBySeries(const std::vector<Row<CDTodo>>& rows);

    // Laying down.
    QSet<Uuid> eventsHeldBeforeRoutine(const std::vector<Row<CDEventState>>& states, Date onDay,
                                       const QSet<Uuid>& series, LayDownReads& reads);
    bool moveEventsBelowRoutine(const std::vector<Row<CDEventState>>& states,
                                const std::vector<std::int32_t>& routineOrders,
                                const std::vector<std::int32_t>& dayOrders, const QSet<Uuid>& held);
    std::vector<RuleRow> layDownArrivals(const std::vector<RepeatArrival>& arrivals, Date onDay,
                                         LayDownReads* reads = nullptr);
    RuleRow insertRecurrenceCopy(const RepeatArrival& arrival, std::int32_t sortOrder, Date createdAt,
                                 LayDownReads& reads);

    // Stepping the window.
    QHash<Uuid, std::vector<Row<CDTodo>>> recentRuleFreeCopies(const QSet<Uuid>& ofSeries, const TodoRepeatDay& today);
    static bool copyBelongsToRule(const CDTodo& copy, const TodoRepeat& rule, const Uuid& series);
    StepReads stepReads(const std::vector<std::pair<Uuid, TodoRepeat>>& carriers, const std::vector<RuleRow>& ruleRows,
                        const QHash<Uuid, std::vector<Row<CDTodo>>>& copiesBySeries,
                        const std::optional<QSet<Uuid>>& spentIds, const TodoRepeatDay& today);
    static bool isDayBlocked(const TodoRepeatDay& day, const Uuid& series, const TodoRepeat& rule,
                             const StepReads& reads);
    std::optional<Successor> successor(const Row<CDTodo>& carrier, const TodoRepeat& rule,
                                       const Uuid& series, const TodoRepeatDay& from,
                                       std::optional<TodoRepeatDay> limit, StepReads& reads);
    static std::optional<Chain> makeChain(const Uuid& series, const std::vector<RuleRow>& ruleRows);

    // Reorder follow-up.
    QHash<Uuid, Row<CDTodo>> seriesSourceRows(Date onDay);
    std::pair<std::vector<std::int32_t>, bool> ordersFollowingReorder(const std::vector<Row<CDTodo>>& moving,
                                                                      const std::vector<Row<CDTodo>>& seriesRows,
                                                                      const std::vector<Row<CDTodo>>& dayTodos,
                                                                      const std::vector<Row<CDEventState>>& dayEvents,
                                                                      const ReorderFacts& facts);

    // Pulled to-dos.
    std::optional<bool> cloudWinsForSeriesTodo(const Todo& todo, bool localIsNewer);
    static void recordQuietBases(CDTodo& row, const QString& title, std::int32_t order);

    std::vector<Row<CDTodo>> fetchTodoRows(FetchRequest request);
    // The to-do's own fields, as a new or pulled to-do writes them; the id, the repeat keys and
    // the sync bookkeeping are the caller's.
    static void writeTodoFields(CDTodo& row, const Todo& todo);
    void stepChain(Chain& chain, const TodoRepeatDay& today, const TodoRepeatDay& windowEnd, StepReads& reads,
                   std::optional<RepeatArrival>& pending, bool& adopted);

    // Reports a failed row lookup once per cause; the result passes through.
    Result<Row<CDTodo>> reported(const QString& read, Result<Row<CDTodo>> found);

    CoreDataManager& m_manager;
    FailedReads m_failedReads;
    bool m_repeatSeriesRepairedForCommit = false;
};

} // namespace tev
