#pragma once

#include <QString>
#include <optional>

namespace tev {

// Asks the person whether the planner may read their calendar, proposing the folder of
// calendars to read. The answer is the folder they agreed to (the proposed one, or one they
// picked), or none when they refused.
class CalendarAccessPrompt {
public:
    virtual ~CalendarAccessPrompt() = default;
    virtual std::optional<QString> askForCalendarFolder(const QString& proposedFolder) = 0;
};

} // namespace tev
