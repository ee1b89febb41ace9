#pragma once

#include "TevMac/Day/MacEventChoices.h"
#include "TevMac/Day/MacEventEditorActions.h"

#include <QObject>
#include <functional>

namespace tev {

class MacEventEditor;
class MacPlanActions;
struct MacPlanEditorPresentation;

// The event pop-up's writes as the plan actions make them: the draft becomes the calendar
// fields (only what the person changed), with the actions' undo steps, beeps and feedback.
class MacPlanEventEditorActions final : public QObject, public MacEventEditorActions {
    Q_OBJECT
public:
    explicit MacPlanEventEditorActions(MacPlanActions& actions, QObject* parent = nullptr);

    std::optional<CalendarStoreEvent> createEvent(const MacEventDraft& draft) override;
    bool saveEvent(const CalendarEvent& event, const MacEventDraft& draft, const std::optional<MacEventDraft>& original,
                   bool futureEvents) override;
    void confirmDeleteEvent(const CalendarEvent& event) override;
    void setAfterEditorCloses(std::function<void()> action) override;
    bool isEventCompleted(const CalendarEvent& event, Date day) const override;
    bool setEventCompleted(const CalendarEvent& event, Date day, bool completed) override;
    QString completionAnnouncement(const QString& title, bool completed) const override;
    void openEventInCalendar(const CalendarStoreEvent& event, Date start) override;

private:
    std::vector<CalendarInfo> writableCalendars() const;

    MacPlanActions& m_actions;
};

// The pop-up of an editor host's event or new-event request, writing through `actions`; none
// for a to-do request, and none for an event the calendar no longer holds (it has beeped).
MacEventEditor* macEventEditorForRequest(const MacPlanEditorPresentation& presentation, MacPlanActions& actions,
                                         std::function<void()> close, const MacEventAlert::Defaults& defaultAlerts);

} // namespace tev
