#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Day/MacKeptCardWords.h"
#include "TevMac/Models/Habit.h"

#include <QString>
#include <optional>
#include <variant>

namespace tev {

// Where the quit-habit editor starts: the name, or the start of the count.
enum class MacQuitEditFocus { name, since };

// What a writing card writes about a quit habit: the reason, or the words after one slip
// (what will help next time), named by the slip's id.
struct MacQuitWriting {
    std::optional<Uuid> lesson; // none: the reason
    static MacQuitWriting why() { return {}; }
    static MacQuitWriting ofLesson(const Uuid& slip) { return {slip}; }
    bool isWhy() const { return !lesson.has_value(); }
    bool operator==(const MacQuitWriting&) const = default;
};

// The quit habit's pop-up.
struct MacQuitHabitSheetRequest {
    Uuid id;
    Habit habit;
};

// The quit-habit editor: a stored habit, or none for a new one.
struct MacQuitHabitEditorRequest {
    Uuid id;
    std::optional<Habit> habit;
    MacQuitEditFocus focus = MacQuitEditFocus::name;
    std::optional<MacKeptHabitWords> kept;
    Date openedAt;
};

// The start-over card.
struct MacQuitStartOverRequest {
    Uuid id;
    Habit habit;
    std::optional<MacKeptHabitCardWords> kept;
};

// A writing card: the reason or a lesson.
struct MacQuitWritingRequest {
    Uuid id;
    Habit habit;
    MacQuitWriting writing;
    std::optional<MacKeptHabitCardWords> kept;
};

// The one sheet the Habits page shows: a quit habit's pop-up, an old habit's sheet (the habit
// itself), the editor, the start-over card or a writing card. Every request carries a new id,
// so each opening is a new sheet; an old habit's sheet has one identity per habit.
using MacHabitsSheet = std::variant<MacQuitHabitSheetRequest, Habit, MacQuitHabitEditorRequest, MacQuitStartOverRequest,
                                    MacQuitWritingRequest>;

// "habit.", "old.", "editor.", "startOver." or "writing." and the upper-case UUID text.
QString macHabitsSheetId(const MacHabitsSheet& sheet);
// The habit a sheet is about; none for a new habit's editor.
std::optional<Uuid> macHabitsSheetHabit(const MacHabitsSheet& sheet);

} // namespace tev
