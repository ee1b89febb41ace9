#pragma once

#include "TevMac/Day/MacEventDraft.h"
#include "TevMac/Day/MacTodoEditorState.h"
#include "TevMac/Models/CalendarEvent.h"
#include "TevMac/Models/Goal.h"

#include <QString>
#include <optional>
#include <variant>

namespace tev {

// What the event pop-up hands the app lock so that it can be shown again after an unlock:
// the draft, the values it opened with and the typed time texts that differ from the draft's.
struct MacKeptEventWords {
    std::optional<CalendarEvent> event;
    Date openedOn;
    MacEventDraft draft;
    std::optional<MacEventDraft> opened;
    std::optional<QString> startTime;
    std::optional<QString> endTime;
};

// What a goal or countdown editor hands the lock: none for a new item's id; a title or day
// that is none was not changed.
struct MacKeptGoalWords {
    GoalKind kind = GoalKind::goal;
    std::optional<Uuid> goalId;
    std::optional<QString> title;
    std::optional<Date> day;
    bool operator==(const MacKeptGoalWords&) const = default;
};

// A goal's page beside the list whose notes pad held words.
struct MacKeptGoalPageWords {
    GoalKind kind = GoalKind::goal;
    Uuid goalId;
    bool operator==(const MacKeptGoalPageWords&) const = default;
};

// A pop-up card's words kept across the app lock, by kind of card.
using MacKeptCardWords = std::variant<MacKeptEventWords, MacKeptTodoWords, MacKeptGoalWords, MacKeptGoalPageWords>;

} // namespace tev
