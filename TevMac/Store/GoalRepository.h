#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/Goal.h"
#include "TevMac/Models/HabitNote.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/CoreDataModels.h"

#include <functional>
#include <optional>
#include <vector>

namespace tev {

// A light goal from one element of a dictionary fetch; none when "id" is not a UUID.
std::optional<LightweightGoal> lightweightGoalFromFetchedValues(const FetchedValues& values);

// A rewrite of a stored dated-note list (absent when nothing is stored).

// Goals and countdowns (CDGoal rows) with their dated notes. Main thread only. Local edits
// act on the live row only, stamp lastModified and needsSync, and save as local edits.
class GoalRepository {
public:
    explicit GoalRepository(CoreDataManager& manager) : m_manager(manager) {}
    StoreContext& context() const { return m_manager.viewContext(); }

    // ---- Queries ----
    // Reads fail with the store's error; a row lookup answers null only when there is no row.
    Result<qint64> completedGoalCount();
    Result<qint64> completedGoalCount(GoalKind ofKind);
    Result<std::vector<Row<CDGoal>>> dirtyGoalRows();
    Result<std::vector<Row<CDGoal>>> pendingGoalDeletes();
    Result<Row<CDGoal>> goalRowIncludingDeleted(const Uuid& id);
    Result<Row<CDGoal>> goalRow(const Uuid& id);
    Result<std::vector<Row<CDGoal>>> goalRowsByDate();
    // Live goals by eventDate; the first of each id only.
    Result<std::vector<Goal>> fetchGoals();
    Result<std::vector<LightweightGoal>> widgetGoals();

    // ---- Local edits ----
    // Each returns whether a row changed; a failed lookup, a missing row or an edit that
    // leaves the row as it was changes nothing and saves nothing (an update of the live row
    // is always stamped, so it counts as a change).
    bool insertGoal(const Goal& goal);
    bool updateGoal(const Uuid& id, const std::optional<QString>& title, std::optional<Date> eventDate);
    bool completeGoal(const Uuid& id, std::optional<Date> day);
    bool setGoalCompletionDate(const Uuid& id, Date day);
    bool reopenGoal(const Uuid& id);
    // Completes an open live row at exactly `completedAt` (the undo of a reopen puts back the
    // instant the goal carried).
    bool restoreGoalCompletion(const Uuid& id, Date completedAt);
    // Marks the live row deleted (for sync); false when there is none.
    bool deleteGoal(const Uuid& id);
    // The updated goal. Fails with "no_live_row" when there is none, and with
    // "habit_notes_unreadable" (writing nothing) when the stored notes do not decode: they are
    // the only copy of those notes and are never overwritten by an edit.
    Result<Goal> addGoalUpdate(const Uuid& id, const QString& text);
    Result<Goal> editGoalUpdates(const Uuid& id, const HabitNoteListEdit& edit);
    // Stores or clears one draft (text none removes it); saves (held) only when it changed.
    bool saveGoalNoteDraft(const Uuid& id, const std::optional<Uuid>& noteId, const std::optional<QString>& text);

    // ---- Sync ----
    // Fails, merging nothing, when the stored row cannot be read.
    Result<std::optional<std::vector<HabitNote>>> mergedGoalUpdates(const Uuid& id,
                                                                    const std::optional<std::vector<HabitNote>>& incoming);
    // Fails, writing nothing, when the row cannot be looked up (a new row would be a second copy).
    Result<void> upsertGoal(const Goal& fromCloud, qint32 serverVersion, bool deferSave, bool needsSync);

private:
    Result<std::vector<Row<CDGoal>>> fetch(const FetchRequest& request);
    Result<qint64> count(const Predicate& predicate);
    Result<Goal> writeNotes(const Uuid& id, const std::function<std::vector<HabitNote>(const std::optional<std::vector<HabitNote>>&)>& make);
    CoreDataManager& m_manager;
};

} // namespace tev
