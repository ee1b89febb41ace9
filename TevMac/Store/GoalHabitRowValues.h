#pragma once

#include "Platform/Store/StoreValue.h"
#include "TevMac/Models/Goal.h"
#include "TevMac/Models/Habit.h"
#include "TevMac/Store/CoreDataModels.h"

namespace tev::repository {

// Goal and habit rows as values for the goal and habit repositories: a missing id becomes a
// fresh id, a missing title "", a missing required date now, and an unreadable JSON column an
// absent field. Dictionary rows read the same attribute names.
Goal goalValue(const CDGoal& row);
Goal goalValue(const FetchedValues& values);
Habit habitValue(const CDHabit& row);
Habit habitValue(const FetchedValues& values);

} // namespace tev::repository
