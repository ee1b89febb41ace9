#include "TevMac/Day/MacPlanEventEditor.h"

#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Day/MacEventEditor.h"
#include "TevMac/Day/MacEventWrites.h"
#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Day/MacPlanEditorHost.h"
#include "TevMac/Models/DayItem.h"

#include <QApplication>
#include <algorithm>

namespace tev {

MacPlanEventEditorActions::MacPlanEventEditorActions(MacPlanActions& actions, QObject* parent)
    : QObject(parent), m_actions(actions)
{
}

std::vector<CalendarInfo> MacPlanEventEditorActions::writableCalendars() const
{
    EventKitManager* calendar = m_actions.calendar();
    return calendar ? MacEventWrites::writesTakingEvents(*calendar) : std::vector<CalendarInfo>();
}

std::optional<CalendarStoreEvent> MacPlanEventEditorActions::createEvent(const MacEventDraft& draft)
{
    CalendarEventFields fields;
    draft.apply(fields, std::nullopt, CalendarSpan::thisEvent, writableCalendars(), true);
    return m_actions.createEvent(fields);
}

bool MacPlanEventEditorActions::saveEvent(const CalendarEvent& event, const MacEventDraft& draft,
                                          const std::optional<MacEventDraft>& original, bool futureEvents)
{
    EventKitManager* calendar = m_actions.calendar();
    const auto occurrence = calendar ? calendar->resolve(EventOccurrenceRef::of(event)) : std::nullopt;
    if (!occurrence) {
        QApplication::beep();
        return false;
    }
    // One occurrence of a series keeps the series' rule; a changed rule holds from here on.
    const CalendarSpan span = futureEvents ? CalendarSpan::futureEvents : CalendarSpan::thisEvent;
    const bool writesRepeat = futureEvents || !occurrence->isRecurring;
    const CalendarEventFields stored = CalendarEventFields::of(*occurrence);
    CalendarEventFields fields = stored;
    draft.apply(fields, original, span, writableCalendars(), writesRepeat);
    return m_actions.saveEvent(event, fields, stored, futureEvents);
}

void MacPlanEventEditorActions::confirmDeleteEvent(const CalendarEvent& event)
{
    m_actions.confirmDeleteEvent(event);
}

void MacPlanEventEditorActions::setAfterEditorCloses(std::function<void()> action)
{
    m_actions.afterEditorCloses = std::move(action);
}

bool MacPlanEventEditorActions::isEventCompleted(const CalendarEvent& event, Date day) const
{
    return m_actions.isEventCompleted(event, day);
}

bool MacPlanEventEditorActions::setEventCompleted(const CalendarEvent& event, Date day, bool completed)
{
    const DayItem item = DayItem::event(event);
    return completed ? m_actions.complete(item, day) : m_actions.uncomplete(item, day);
}

QString MacPlanEventEditorActions::completionAnnouncement(const QString& title, bool completed) const
{
    return planCompletionAnnouncement(title, completed);
}

void MacPlanEventEditorActions::openEventInCalendar(const CalendarStoreEvent& event, Date start)
{
    CalendarEvent row;
    row.id = event.identifier;
    row.title = event.title;
    row.startDate = start;
    row.endDate = event.end;
    row.calendarId = event.calendarId;
    row.isDetached = event.isDetached;
    m_actions.openEventInCalendar(row);
}

MacEventEditor* macEventEditorForRequest(const MacPlanEditorPresentation& presentation, MacPlanActions& actions,
                                         std::function<void()> close, const MacEventAlert::Defaults& defaultAlerts)
{
    using Kind = MacPlanEditorRequest::Kind;
    const MacPlanEditorRequest& request = presentation.request;
    if (request.kind != Kind::event && request.kind != Kind::newEvent)
        return nullptr;
    EventKitManager* calendar = actions.calendar();
    if (!calendar)
        return nullptr;
    MacEventEditor::Inputs in;
    if (request.kind == Kind::event) {
        if (!request.event)
            return nullptr;
        in.storeEvent = calendar->resolve(EventOccurrenceRef::of(*request.event));
        if (!in.storeEvent) {
            QApplication::beep();
            return nullptr;
        }
        in.event = request.event;
    }
    in.openedOn = request.day;
    in.onClose = std::move(close);
    in.calendars = calendar->eventCalendars();
    std::stable_sort(in.calendars.begin(), in.calendars.end(), [](const CalendarInfo& a, const CalendarInfo& b) {
        return QString::localeAwareCompare(a.title, b.title) < 0;
    });
    if (const auto preferred = calendar->defaultCalendar())
        in.defaultCalendarId = preferred->id;
    in.defaultAlerts = defaultAlerts;
    auto* writes = new MacPlanEventEditorActions(actions);
    in.actions = writes;
    auto* editor = new MacEventEditor(std::move(in));
    // Made last among the pop-up's children, so it goes after every part that could call it.
    writes->setParent(editor);
    return editor;
}

} // namespace tev
