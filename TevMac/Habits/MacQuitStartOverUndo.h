#pragma once

#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/QuitHabitEdit.h"
#include "TevMac/Models/QuitLogic.h"

#include <functional>
#include <optional>

namespace tev {

class CoreDataManager;
class QuitHabitActions;
struct Habit;

// One start over of a quit habit, so that it can be undone and redone: the habit, what was
// chosen on the card, and while it is in effect the slip it wrote.
struct MacQuitStartOverUndo {
    Uuid habitId;
    QuitStartOver choice;
    std::optional<QuitLogic::StartOver> change;
    bool operator==(const MacQuitStartOverUndo&) const = default;

    // Starts the habit over; none when nothing was written.
    static std::optional<MacQuitStartOverUndo> make(QuitHabitActions& actions, const Habit& habit,
                                                    const QuitStartOver& choice);
    // Marks the slip deleted (storing only a change); the record comes back undone, also when
    // the row is gone or its record unreadable. `written` runs when the row was found and read.
    MacQuitStartOverUndo undone(CoreDataManager& manager, Date now, const std::function<void()>& written) const;
    // Writes the start over again as a new slip (no analytics); unchanged when in effect or
    // when nothing was written.
    MacQuitStartOverUndo redone(CoreDataManager& manager, Date now, const std::function<void()>& written) const;
};

} // namespace tev
