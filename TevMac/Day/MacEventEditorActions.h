#pragma once

#include "Platform/Calendar/CalendarStore.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Day/MacEventDraft.h"
#include "TevMac/Models/CalendarEvent.h"

#include <QString>
#include <functional>
#include <optional>

namespace tev {

// What the event pop-up asks of the day plan's actions: writes go through them (with their
// undo steps and feedback), the pop-up itself writes nothing.
class MacEventEditorActions {
public:
    virtual ~MacEventEditorActions() = default;

    // Makes the event in the draft's calendar (one undo step "New Event"); none when nothing
    // was made (the actions have beeped).
    virtual std::optional<CalendarStoreEvent> createEvent(const MacEventDraft& draft) = 0;
    // Saves the changed fields of the draft onto the occurrence; false when it failed.
    virtual bool saveEvent(const CalendarEvent& event, const MacEventDraft& draft,
                           const std::optional<MacEventDraft>& original, bool futureEvents) = 0;
    // Arms the delete confirmation for the event.
    virtual void confirmDeleteEvent(const CalendarEvent& event) = 0;
    // Runs once after the pop-up has been dismissed (replacing a pending one).
    virtual void setAfterEditorCloses(std::function<void()> action) = 0;
    // The planner's own completion state of the occurrence on a day.
    virtual bool isEventCompleted(const CalendarEvent& event, Date day) const = 0;
    // Completes or reopens it (undo "Complete" / "Uncomplete"); true when a row changed.
    virtual bool setEventCompleted(const CalendarEvent& event, Date day, bool completed) = 0;
    virtual QString completionAnnouncement(const QString& title, bool completed) const = 0;
    // Shows the occurrence in the calendar application (where people are invited).
    virtual void openEventInCalendar(const CalendarStoreEvent& event, Date start) = 0;
};

} // namespace tev
