#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/Habit.h"
#include "TevMac/Models/HabitNote.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/CoreDataModels.h"
#include "TevMac/Store/GoalRepository.h"
#include "TevMac/Store/HabitCompletionRepository.h"

#include <QHash>
#include <QSet>
#include <optional>
#include <vector>

namespace tev {

class UserDefaults;

// Removes the legacy kept-since keys ("TevBreakHabitKeptSince", "…LegacyFolded", and every key
// beginning "TevBreakHabitKeptSince.") The full key sweep runs only when a legacy key existed
// or rows were repaired.
void retireLegacyKeptSinceKeys(UserDefaults& defaults, bool hadHabitsToRepair);

// Habits (CDHabit rows): lookups and purges for the sync engines, pulled habits, inserts with
// their sort order, dated notes of quit habits and their drafts, archive, delete and restore
// with the habit's check-ins, lists, and the schedule repair at load. Main thread only.
// A delete and the restore that undoes it go through the same repository (the app's services').
class HabitRepository {
public:
    explicit HabitRepository(CoreDataManager& manager) : m_manager(manager), m_completions(manager) {}
    StoreContext& context() const { return m_manager.viewContext(); }

    Result<std::vector<Row<CDHabit>>> dirtyHabitRows();
    Result<std::vector<Row<CDHabit>>> pendingHabitDeletes();
    // Fail with the store's error; null only when there is no such row.
    Result<Row<CDHabit>> habitRowIncludingDeleted(const Uuid& id);
    Result<Row<CDHabit>> habitRow(const Uuid& id);
    bool purgeHabit(const Uuid& id, bool deferSave);
    void purgeHabitRow(const Row<CDHabit>& row, bool deferSave);

    // ---- Pull ----
    // The merges and the upsert fail, writing nothing, when the stored row cannot be read.
    Result<std::optional<std::vector<HabitNote>>> mergedHabitNotes(const Uuid& id,
                                                                   const std::optional<std::vector<HabitNote>>& incoming);
    Result<std::optional<std::vector<HabitSlipDay>>> mergedSlipDays(const Uuid& habitId,
                                                                    const std::optional<std::vector<HabitSlipDay>>& incoming);
    std::optional<Uuid> resolvedCalendarSeries(const Uuid& habitId, const std::optional<Uuid>& incoming);
    std::optional<Uuid> pendingCalendarSeries(const CDHabit& row);
    Result<void> upsertHabit(const Habit& fromCloud, qint32 serverVersion, bool deferSave, bool notesDiffer, bool slipDaysDiffer,
                     bool quitDiffers);

    // ---- Local edits ----
    void insertHabit(const Habit& habit);
    qint32 nextHabitSortOrder();
    // Quit habits only. Fails with "no_live_row" (no live row, or no quit record) or
    // "habit_notes_unreadable" (stored notes that do not decode are kept, nothing written).
    Result<Habit> addHabitNote(const Uuid& id, const QString& text);
    Result<Habit> editHabitNotes(const Uuid& id, const HabitNoteListEdit& edit);
    bool saveHabitNoteDraft(const Uuid& id, const std::optional<Uuid>& noteId, const std::optional<QString>& text);

    // ---- Lists ----
    Result<std::vector<Row<CDHabit>>> habitRowsBySortOrder();
    Result<std::vector<Habit>> fetchHabits();
    Result<std::vector<Row<CDHabit>>> activeHabitRows();

    // ---- Archive, delete, restore ----
    // Whether the habit was archived now (false when the lookup failed, there is no live row
    // or it was archived already).
    bool archiveHabit(const Uuid& id, Date at);
    Row<CDHabit> unarchiveHabit(const Uuid& id);
    Row<CDHabit> deleteHabit(const Uuid& id);
    bool restoreHabit(const Uuid& id);
    void restoreHabitCompletions(const Uuid& habitId, const QSet<Uuid>& ids);

    // ---- Load ----
    std::optional<int> repairHabitSchedules(UserDefaults& defaults);

private:
    Result<std::vector<Row<CDHabit>>> fetch(const FetchRequest& request);
    Result<Habit> writeNotes(const Uuid& id, const HabitNoteListEdit& make);
    CoreDataManager& m_manager;
    HabitCompletionRepository m_completions;
    // Check-ins soft-deleted together with their habit, for a restore in the same session.
    QHash<Uuid, QSet<Uuid>> m_completionsDeletedWithHabit;
};

} // namespace tev
