#include "TevMac/Habits/MacQuitStartOverUndo.h"

#include "TevMac/Habits/QuitHabitActions.h"
#include "TevMac/Models/Habit.h"
#include "TevMac/Models/QuitRecord.h"
#include "TevMac/Store/CoreDataModels.h"
#include "TevMac/Store/HabitRepository.h"
#include "TevMac/Store/QuitHabitRecords.h"

namespace tev {

std::optional<MacQuitStartOverUndo> MacQuitStartOverUndo::make(QuitHabitActions& actions, const Habit& habit,
                                                               const QuitStartOver& choice)
{
    const auto written = actions.quitHabitStartOver(habit, choice);
    if (!written)
        return std::nullopt;
    return MacQuitStartOverUndo {habit.id, choice, written->second};
}

MacQuitStartOverUndo MacQuitStartOverUndo::undone(CoreDataManager& manager, Date now,
                                                  const std::function<void()>& written) const
{
    if (!change)
        return *this;
    MacQuitStartOverUndo out = *this;
    out.change.reset();
    auto row = HabitRepository(manager).habitRow(habitId).valueOr(nullptr);
    if (!row || !row->quitJSON())
        return out;
    const Result<QuitRecord> record = QuitRecord::decode(*row->quitJSON());
    if (!record.ok())
        return out;
    const QuitRecord updated = record->deletingSlip(change->slip);
    if (!(updated == *record))
        QuitHabitRecords(manager).storeQuitRecord(updated, *row, now);
    if (written)
        written();
    return out;
}

MacQuitStartOverUndo MacQuitStartOverUndo::redone(CoreDataManager& manager, Date now,
                                                  const std::function<void()>& written) const
{
    if (change)
        return *this;
    const auto stored = QuitHabitRecords(manager).startQuitHabitOver(habitId, choice.moment, choice.lesson, now);
    if (!stored)
        return *this;
    MacQuitStartOverUndo out = *this;
    out.change = QuitLogic::StartOver {stored->second};
    if (written)
        written();
    return out;
}

} // namespace tev
