#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"

#include <functional>
#include <optional>
#include <utility>

namespace tev {

// The one-shot requests a day-showing Calendar pane (Day, Timeline) takes from the navigation
// model, and what it leaves there. The shell wires them to its model; each "take" reads and
// clears.
struct MacCalendarRequestHooks {
    std::function<std::optional<Uuid>()> takeCalendarSelectionRequest = [] { return std::optional<Uuid>(); };
    std::function<bool()> takeQuickAddTodoRequest = [] { return false; };
    std::function<bool()> takeNewEventRequest = [] { return false; };
    // The lens day another calendar pane handed over: its day and the open day it saw then.
    std::function<std::optional<std::pair<Date, Date>>()> takeOneDayHandoff = [] {
        return std::optional<std::pair<Date, Date>>();
    };
    std::function<void(Date day, Date openDay)> setOneDayLensDay = [](Date, Date) {};
    // The head's "New to-do" and "New event" creators raise these requests.
    std::function<void()> requestNewTodo = [] {};
    std::function<void()> requestNewEvent = [] {};
};

} // namespace tev
