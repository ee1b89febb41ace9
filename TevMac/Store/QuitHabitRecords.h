#pragma once

#include "TevMac/Models/Habit.h"
#include "TevMac/Models/QuitHabitEdit.h"
#include "TevMac/Models/QuitLogic.h"
#include "TevMac/Models/QuitRecord.h"
#include "TevMac/Store/CoreDataManager.h"

#include <optional>
#include <utility>

namespace tev {

// Writes of quit habits' records (`quitJSON` of CDHabit) and of a habit's calendar series.
// Every record change is written whole and stamps `lastModified` and `needsSync`, so it
// travels with the habit document; set stamps inside the record are whole seconds and only
// move forward. Operations on a habit whose live row is missing, or whose record does not
// read, return none and write nothing. Main thread only.
class QuitHabitRecords {
public:
    explicit QuitHabitRecords(CoreDataManager& manager) : m_manager(manager) {}

    // Writes the record; false (and nothing written: the stored bytes are the only copy)
    // when it cannot be encoded, else the save's result.
    bool storeQuitRecord(const QuitRecord& record, CDHabit& row, Date now);
    Habit createQuitHabit(const QuitHabitDraft& draft, Date now);
    // The stored habit and the new slip's id.
    std::optional<std::pair<Habit, Uuid>> startQuitHabitOver(const Uuid& habitId, Date moment,
                                                             const std::optional<QString>& lesson, Date now);
    std::optional<Habit> editQuitHabit(const Uuid& habitId, const QuitHabitEdit& edit, Date now);
    std::optional<Habit> writeQuitSlipLesson(const Uuid& habitId, const Uuid& slipId, const std::optional<QString>& lesson,
                                             Date now);
    // Old habits only (a quit habit is refused with none).
    std::optional<Habit> linkHabitCalendarSeries(const Uuid& habitId, const Uuid& series, Date now);
    // The pull's merge of a pulled quit state with the row's.
    std::optional<QuitState> mergedQuitState(const Uuid& habitId, const std::optional<QuitState>& incoming,
                                             bool keepLocalWhenUnreadable);
    // Stores the series id the pull resolved; marks the row dirty when the pulled document
    // carried another id, so the resolved one is committed back.
    void setCalendarSeries(const std::optional<Uuid>& resolved, const std::optional<Uuid>& pulled, const Uuid& habitId,
                           bool deferSave);

private:
    struct Loaded {
        Row<CDHabit> row;
        QuitRecord record;
    };
    std::optional<Loaded> loadRecord(const Uuid& habitId);
    Row<CDHabit> liveRow(const Uuid& habitId);
    Row<CDHabit> anyRow(const Uuid& habitId);

    CoreDataManager& m_manager;
};

} // namespace tev
