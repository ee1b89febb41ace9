#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/CoreDataModels.h"
#include "TevMac/Store/EventStateOccurrence.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace tev {

// ---- Facts of one event-state row (no store access) ----

// None without a local identifier; otherwise the identifier and the start's whole second.
std::optional<EventStateKey> stateKey(const CDEventState& row);
// Whether the row stands for a timed occurrence (isAllDay when set, else a start that is
// not the start of its own day in the current calendar).
bool isTimedOccurrence(const CDEventState& row);
// The day-order manager gives such a row a position.
bool hasUnsetSortOrder(const CDEventState& row);
// The row's key on the event-state sync track, or none (see EventStateRepository).
std::optional<QString> cloudKey(const CDEventState& row, const Calendar& calendar);
// (eventDate − eventStartTime) in whole days, halves away from zero, when above 0.
std::optional<int> storedDayOffset(const CDEventState& row);
// unsendable → pending once the live row has a cloud key.
void promoteUnsendableSortOrder(CDEventState& row, const Calendar& calendar);
// Takes a synced order from `source` unless the target's own order waits to be sent.
void adoptSyncedSortOrder(CDEventState& target, const CDEventState& source);
EventSortOrderSync sortOrderSyncOf(const CDEventState& row); // invalid numbers read as local

// UTC day filters (order kept; `utcDay` is a UTC midnight).
std::vector<Row<CDEventState>> eventStatesStarting(Date utcDay, const std::vector<Row<CDEventState>>& rows);
std::vector<Row<CDEventState>> firstDayEventStates(Date utcDay, const std::vector<Row<CDEventState>>& rows);
std::vector<Row<CDEventState>> startlessEventStates(Date utcDay, const std::vector<Row<CDEventState>>& rows);

// The live rows that the entries of one pulled page may touch, by external identifier. Rows
// created while the page is applied are appended, so later entries of the page find them.
struct EventStateCloudPage {
    QHash<QString, std::vector<Row<CDEventState>>> rowsByExternalId;
};

// One pulled entry of the event-state track, its key already parsed.
struct CloudEventStateEntry {
    QString externalId;
    std::optional<Date> day;      // UTC midnight of the key's day
    std::optional<int> dayOffset; // day-offset keys only
    bool completed = false;
    std::optional<qint32> sortOrder;
    std::optional<Date> changedAt;
};

// The facts of one row for the month pane.
struct EventStateSlot {
    QString eventIdentifier;
    std::optional<Date> eventStartTime;
    Date eventDay;
    qint32 sortOrder = 0;
    bool isCompleted = false;
    bool operator==(const EventStateSlot&) const = default;
};

// The planner's own state of calendar event occurrences (CDEventState rows): day queries,
// completion, the event-state sync track's store side, and keeping rows attached to moved,
// edited and duplicated occurrences. Main thread only; nothing saves unless stated.
class EventStateRepository {
public:
    explicit EventStateRepository(CoreDataManager& manager) : m_manager(manager) {}
    StoreContext& context() const { return m_manager.viewContext(); }

    // ---- Occurrence rows and day queries ----
    // Each read fails with the store's error; `eventState` answers null only when the
    // occurrence has no row.
    Result<std::vector<Row<CDEventState>>> eventStates(Date onDayOf, const Calendar& calendar);
    Result<std::vector<EventStateSlot>> eventStateFacts(const Calendar& calendar);
    static std::optional<EventStateSlot> eventStateSlot(const FetchedValues& facts, const Calendar& calendar);
    Result<Row<CDEventState>> eventState(const QString& forEvent, Date day, std::optional<Date> start,
                                         const Calendar& calendar);
    Result<std::vector<Row<CDEventState>>> cloudEventStates(const QSet<QString>& externalIds);
    static Row<CDEventState> resolveEventStateRows(const std::vector<Row<CDEventState>>& rows, const QString& externalId,
                                                   Date day, Date start, const Calendar& calendar);
    static Row<CDEventState> reidentifiableEventState(const std::vector<Row<CDEventState>>& rows, const QString& externalId,
                                                      Date utcDay, const QSet<QString>& currentIdentifiers);
    Result<qint64> completedEventStateCount();
    // Completes the occurrence (never reopens, never moves an earlier completion) and saves.
    void completeEvent(const QString& identifier, Date day, std::optional<Date> start);

    // ---- Sync track ----
    // Fails when the page's rows cannot be read (then nothing of the page is applied).
    Result<EventStateCloudPage> eventStateCloudPage(const QStringList& externalIds);
    // True when a row changed or was created. Never saves.
    bool applyCloudEventStates(const CloudEventStateEntry& entry, EventStateCloudPage& page, const Calendar& calendar);
    // The sync queues; a failed read is a failure, never an empty queue.
    Result<std::vector<Row<CDEventState>>> unsendableEventStates();
    Result<std::vector<Row<CDEventState>>> eventStatesToCommit();
    Result<std::vector<Row<CDEventState>>> pendingEventStateDeletes();
    void acknowledgeEventStateCommit(const Uuid& id, std::optional<bool> completed, const std::optional<QString>& key,
                                     bool skipSave);
    void acknowledgeEventSortOrders(const Uuid& id, qint32 sortOrder, const std::optional<QString>& key, bool skipSave);

    // ---- Moved, edited and duplicated occurrences ----
    // The occurrence before the edit is (oldIdentifier, oldStart). Saves when it returns true.
    bool carryOverEventState(const QString& oldIdentifier, Date oldStart, const QString& eventIdentifier, Date start,
                             const std::optional<QString>& externalIdentifier, const std::optional<QString>& title,
                             const Calendar& calendar);
    bool followMovedEvent(CDEventState& row, Date start, Date day, const Calendar& calendar);
    bool adoptExternalEventIdentifier(const QString& externalId, CDEventState& row, bool deferringSave);
    void reconcileRekeyedEventState(CDEventState& row, const std::optional<QString>& previousKey, const Calendar& calendar);
    void foldEventState(const Row<CDEventState>& duplicate, CDEventState& keeper);
    std::vector<Row<CDEventState>> reconcileEventStates(const std::vector<Row<CDEventState>>& rows);

private:
    Result<std::vector<Row<CDEventState>>> fetch(const FetchRequest& request);
    Row<CDEventState> rowById(const Uuid& id);
    CoreDataManager& m_manager;
};

} // namespace tev
