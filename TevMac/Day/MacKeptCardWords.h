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

// What the quit-habit editor hands the lock: no id for a new habit; a title, reason or start
// that is none was not changed (a reason of "" was cleared).
struct MacKeptHabitWords {
    std::optional<Uuid> habitId;
    std::optional<QString> title;
    std::optional<QString> why;
    std::optional<Date> since;
    bool returnsToCard = false;
    bool operator==(const MacKeptHabitWords&) const = default;
};

// What a quit habit's start-over or writing card hands the lock: the card it was (a lesson of
// one slip, the start over with its when choice and moment, the reason) and the words as typed.
struct MacKeptHabitCardWords {
    struct Lesson {
        Uuid slip;
        bool operator==(const Lesson&) const = default;
    };
    struct StartOver {
        bool earlier = false;
        Date date;
        bool operator==(const StartOver&) const = default;
    };
    struct Why {
        bool operator==(const Why&) const = default;
    };
    Uuid habitId;
    std::variant<Lesson, StartOver, Why> card;
    QString words;
    bool operator==(const MacKeptHabitCardWords&) const = default;
};

// A pop-up card's words kept across the app lock, by kind of card.
using MacKeptCardWords = std::variant<MacKeptEventWords, MacKeptTodoWords, MacKeptGoalWords, MacKeptGoalPageWords,
                                      MacKeptHabitWords, MacKeptHabitCardWords>;

} // namespace tev
