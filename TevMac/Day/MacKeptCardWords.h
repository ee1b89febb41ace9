#pragma once

#include "TevMac/Day/MacEventDraft.h"
#include "TevMac/Day/MacTodoEditorState.h"
#include "TevMac/Models/CalendarEvent.h"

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

// A pop-up card's words kept across the app lock, by kind of card.
using MacKeptCardWords = std::variant<MacKeptEventWords, MacKeptTodoWords>;

} // namespace tev
