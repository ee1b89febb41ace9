#pragma once

#include "TevMac/Models/Habit.h"
#include "TevMac/Models/QuitHabitEdit.h"
#include "TevMac/Models/QuitLogic.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tev {

class CoreDataManager;

// The four changes the quit-habit views make (start over, edit, why, lesson). Each writes
// through the store, returns the habit as stored, and records analytics events that compare
// the habit before and after. Main thread only; no messages, no undo.
class QuitHabitActions {
public:
    explicit QuitHabitActions(CoreDataManager& manager) : m_manager(manager) {}

    // Asked after a start-over and an edit so the widgets refresh (the app's services set it).
    void setWidgetUpdateScheduler(std::function<void()> schedule);

    std::optional<std::pair<Habit, QuitLogic::StartOver>> quitHabitStartOver(const Habit& habit, const QuitStartOver& startOver);
    std::optional<Habit> quitHabitEdit(const Habit& habit, const QuitHabitEdit& edit);
    std::optional<Habit> quitHabitWriteWhy(const Habit& habit, const QString& why);
    std::optional<Habit> quitHabitWriteLesson(const Habit& habit, const Uuid& slipId, const QString& lesson);

private:
    void scheduleWidgetUpdate();

    CoreDataManager& m_manager;
    std::function<void()> m_scheduleWidgetUpdate;
};

// Facts and lists of habits for the Habits page.
namespace HabitLists {
bool quitRecordIsUnreadable(const Habit& habit);
std::optional<Date> currentTryStart(const Habit& habit);
Date momentCappedAtArchive(const Habit& habit, Date moment);
std::vector<Habit> activeQuitHabits(const std::vector<Habit>& habits);
std::vector<Habit> archivedQuitHabits(const std::vector<Habit>& habits);
std::vector<Habit> oldHabits(const std::vector<Habit>& habits);
bool showsOldHabitsCard(const std::vector<Habit>& habits, bool dismissed);
// The why words as text; none when absent or kept raw.
std::optional<QString> whyText(const Habit& habit);
// The lesson of the try that the slip ended; none when there is none.
std::optional<QString> lessonText(const Habit& habit, const Uuid& slipId);
} // namespace HabitLists

} // namespace tev
