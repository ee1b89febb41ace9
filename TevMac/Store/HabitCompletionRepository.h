#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/CoreDataModels.h"

#include <QHash>
#include <QSet>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tev {

// The start of the day of `date` in the current calendar and the start of the next day.
std::pair<Date, Date> habitCompletionDayBounds(Date date);

// The local check-in rows that one pulled page can touch, by habit and day. Kept current
// while the page is applied, so a page that names one day twice ends with its last state.
class HabitCompletionPageIndex {
public:
    struct Key {
        Uuid habitId;
        Date day;
        bool operator==(const Key&) const = default;
    };
    // None when the one fetch for the page fails (then nothing of the page is applied).
    static std::optional<HabitCompletionPageIndex> make(CoreDataManager& manager,
                                                        const std::vector<std::pair<Uuid, Date>>& entries);
    QHash<Key, std::vector<Row<CDHabitCompletion>>> rows;
};
inline size_t qHash(const HabitCompletionPageIndex::Key& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.habitId, key.day.secondsSince2001());
}

// Habit check-ins (CDHabitCompletion rows, one per habit and day). Main thread only.
class HabitCompletionRepository {
public:
    explicit HabitCompletionRepository(CoreDataManager& manager) : m_manager(manager) {}
    StoreContext& context() const { return m_manager.viewContext(); }

    Result<std::vector<Row<CDHabitCompletion>>> dirtyHabitCompletionRows();
    Result<std::vector<Row<CDHabitCompletion>>> pendingHabitCompletionDeletes();
    Result<qint64> habitCompletionCount();
    // Reads fail with the store's error; a row lookup answers null only when there is no row.
    Result<Row<CDHabitCompletion>> habitCompletionRow(const Uuid& id);
    // Live check-ins of the habit on the day of `day`; a limit above 0 caps the count.
    Result<std::vector<Row<CDHabitCompletion>>> habitCompletionRows(const Uuid& habitId, Date day, int limit = 0);
    // From the start of `from`'s day up to (not including) the start of `to`'s day, by date.
    Result<std::vector<Row<CDHabitCompletion>>> habitCompletionRows(const Uuid& habitId, Date from, Date to);
    // The checked-in days (starts of day) of the habit.
    Result<std::set<Date>> completionDates(const Uuid& ofHabit);

    // The habit's live check-in of the day, made (and saved) when there is none; null when
    // the day's check-ins cannot be read (nothing is made: it could be a second one).
    Row<CDHabitCompletion> addHabitCompletion(const Uuid& habitId, Date day);
    // Soft-deletes the day's live check-ins; returns how many it found (0 when they cannot be read).
    int removeHabitCompletion(const Uuid& habitId, Date day);
    // Soft-deletes every live check-in of the habit (saves when any); their ids.
    QSet<Uuid> softDeleteHabitCompletions(const Uuid& habitId);
    // Moves every check-in of the old id (any state) to the new id and marks it dirty. No save.
    void reassignHabitCompletions(const Uuid& from, const Uuid& to);

    // Pulled check-ins; neither saves.
    bool insertHabitCompletion(const Uuid& habitId, Date date, HabitCompletionPageIndex& index);
    bool deleteHabitCompletionRows(const Uuid& habitId, Date date, HabitCompletionPageIndex& index);

private:
    Result<std::vector<Row<CDHabitCompletion>>> fetch(const FetchRequest& request);
    CoreDataManager& m_manager;
};

} // namespace tev
