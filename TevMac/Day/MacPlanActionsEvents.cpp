#include "TevMac/Day/MacPlanActions.h"

#include "Platform/Foundation/Calendar.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Store/EventStateRepository.h"
#include "TevMac/Store/TodoStore.h"

#include <map>

namespace tev {

namespace {

bool planHasFullAccess(const EventKitManager* calendar)
{
    return calendar && calendar->authorizationStatus() == CalendarAccess::fullAccess;
}

} // namespace

void MacPlanActions::recordEventCreated()
{
    track(QStringLiteral("event_created"), {});
}

bool MacPlanActions::removeCreatedEvent(const EventOccurrenceRef& made, bool wholeSeries)
{
    auto* calendar = m_deps.calendar;
    const auto event = planHasFullAccess(calendar) ? calendar->resolve(made) : std::nullopt;
    const CalendarSpan span = wholeSeries && event && event->isRecurring ? CalendarSpan::futureEvents : CalendarSpan::thisEvent;
    if (!event || !calendar->remove(*event, span)) {
        beep();
        return false;
    }
    noteMutation(true);
    return true;
}

// ---- Copies --------------------------------------------------------------------------------

bool MacPlanActions::duplicateEvent(const CalendarEvent& event)
{
    if (!duplicateOccurrence(EventOccurrenceRef::of(event)))
        return false;
    recordEventCreated();
    return true;
}

bool MacPlanActions::duplicateOccurrence(const EventOccurrenceRef& source)
{
    if (!m_deps.calendar) {
        beep();
        return false;
    }
    const auto copy = m_deps.calendar->duplicateEvent(source);
    if (!copy) {
        beep();
        return false;
    }
    noteMutation(true);
    const EventOccurrenceRef made{copy->identifier, copy->start, copy->isDetached};
    const QString name = ModelText::localized(QStringLiteral("Duplicate"));
    // The redo makes a fresh copy, which registers its own undo.
    registerOneShot(name, [this, made, source, name] {
        if (removeCreatedEvent(made, false))
            registerOneShot(name, [this, source] { duplicateOccurrence(source); });
    });
    return true;
}

void MacPlanActions::duplicateRows(const std::vector<MacPlanSetRow>& rows,
                                   const std::function<std::vector<DayItem>(Date)>& itemsOnDay)
{
    std::map<double, std::vector<DayItem>> working;
    grouped(ModelText::localized(QStringLiteral("Duplicate")), [&] {
        for (const auto& row : rows) {
            if (const auto* event = row.item.asEvent()) {
                if (!duplicateOccurrence(EventOccurrenceRef::of(event->event)))
                    return;
                recordEventCreated();
                continue;
            }
            const Date day = Calendar::current().startOfDay(row.day);
            auto found = working.find(day.secondsSince2001());
            if (found == working.end())
                found = working.emplace(day.secondsSince2001(), itemsOnDay(row.day)).first;
            const Todo& source = *row.item.asTodo();
            const Todo copy = duplicateTodo(source, found->second, row.day);
            found->second = insertingCopy(DayItem::todo(copy), source, found->second);
        }
    });
}

// ---- Deletions -----------------------------------------------------------------------------

QString MacPlanActions::eventDeleteTitleFor(const CalendarEvent& event)
{
    if (event.title.trimmed().isEmpty())
        return ModelText::localized(QStringLiteral("Delete event?"));
    return event.deleteConfirmationTitle();
}

void MacPlanActions::deleteRows(const std::vector<MacPlanSetRow>& rows)
{
    std::vector<Todo> todos;
    std::vector<CalendarEvent> events;
    bool readOnly = false;
    for (const auto& row : rows) {
        if (const auto* todo = row.item.asTodo())
            todos.push_back(*todo);
        else if (row.item.asEvent()->event.allowsModifications)
            events.push_back(row.item.asEvent()->event);
        else
            readOnly = true;
    }
    if (readOnly)
        beep();
    if (!todos.empty()) {
        grouped(ModelText::localized(QStringLiteral("Delete")), [&] {
            for (const auto& todo : todos)
                deleteTodo(todo, true);
        });
    }
    if (events.size() == 1) {
        confirmDeleteEvent(events.front());
    } else if (events.size() > 1) {
        eventsToDelete = events;
        showingEventSetDeleteConfirmation = true;
        emit deleteStateChanged();
    }
}

void MacPlanActions::confirmDeleteEvent(const CalendarEvent& event)
{
    eventToDelete = event;
    eventDeleteTitle = eventDeleteTitleFor(event);
    eventDeleteMessage = CalendarEvent::deleteConfirmationMessage(event.calendarTitle);
    if (event.isRecurring)
        showingRecurringDeleteOptions = true;
    else
        showingEventDeleteConfirmation = true;
    emit deleteStateChanged();
}

void MacPlanActions::deleteEvent(const CalendarEvent& event, CalendarSpan span)
{
    auto* calendar = m_deps.calendar;
    if (!planHasFullAccess(calendar)) {
        beep();
    } else if (const auto occurrence = calendar->resolve(EventOccurrenceRef::of(event))) {
        if (calendar->remove(*occurrence, span))
            noteMutation(true);
        else
            beep();
    } else if (const auto known = calendar->eventsOn(event.startDate); !known) {
        // An unreadable calendar is not proof that the event is gone.
        beep();
    } else {
        noteMutation(true);
    }
    eventToDelete.reset();
    emit deleteStateChanged();
}

void MacPlanActions::deleteConfirmedEvents()
{
    const auto events = std::exchange(eventsToDelete, {});
    emit deleteStateChanged();
    for (const auto& event : events)
        deleteEvent(event, CalendarSpan::thisEvent);
}

// ---- New and edited events -----------------------------------------------------------------

std::optional<CalendarStoreEvent> MacPlanActions::createEvent(const CalendarEventFields& fields)
{
    if (!planEventFieldsSavable(fields, std::nullopt))
        return std::nullopt;
    auto made = makeEvent(fields);
    if (made)
        recordEventCreated();
    return made;
}

std::optional<CalendarStoreEvent> MacPlanActions::makeEvent(const CalendarEventFields& fields)
{
    if (!m_deps.calendar) {
        beep();
        return std::nullopt;
    }
    auto made = m_deps.calendar->createEvent(fields);
    if (!made) {
        beep();
        return std::nullopt;
    }
    noteMutation(true);
    const EventOccurrenceRef created{made->identifier, made->start, made->isDetached};
    const QString name = ModelText::localized(QStringLiteral("New Event"));
    registerOneShot(name, [this, created, fields, name] {
        if (removeCreatedEvent(created, true))
            registerOneShot(name, [this, fields] { makeEvent(fields); });
    });
    return made.value();
}

bool MacPlanActions::saveEvent(const CalendarEvent& event, const CalendarEventFields& fields,
                               const std::optional<CalendarEventFields>& original, bool futureEvents)
{
    if (!planEventFieldsSavable(fields, original))
        return false;
    auto* calendar = m_deps.calendar;
    const auto occurrence = calendar ? calendar->resolve(EventOccurrenceRef::of(event)) : std::nullopt;
    if (!occurrence) {
        beep();
        return false;
    }
    // Repeat set to Never for this and the later events stops the series here: the edited
    // occurrence stays as a single event, the earlier ones stay, the later ones go.
    const bool stopsSeries = futureEvents && occurrence->isRecurring && !fields.recurrenceRule
                             && (!original || original->recurrenceRule);
    const auto saved = stopsSeries ? stopSeries(*occurrence, fields)
                                   : calendar->save(*occurrence, fields,
                                                    futureEvents ? CalendarSpan::futureEvents : CalendarSpan::thisEvent);
    if (!saved) {
        beep();
        return false;
    }
    // The planner's completion and place follow the occurrence when it stays on its day.
    EventStateRepository(m_deps.todos->manager())
        .carryOverEventState(event.id, event.startDate, saved->identifier.isEmpty() ? event.id : saved->identifier,
                             saved->start, saved->externalIdentifier, saved->title, Calendar::current());
    noteMutation(true);
    return true;
}

Result<CalendarStoreEvent> MacPlanActions::stopSeries(const CalendarStoreEvent& occurrence, const CalendarEventFields& fields)
{
    auto* calendar = m_deps.calendar;
    CalendarEventFields single = fields;
    single.recurrenceRule.reset();
    if (single.calendarId.isEmpty())
        single.calendarId = occurrence.calendarId;
    // The single event is made first, so a refused removal loses nothing.
    auto made = calendar->createEvent(single);
    if (!made)
        return made.error();
    if (auto removed = calendar->remove(occurrence, CalendarSpan::futureEvents); !removed) {
        // Take the single event back; should that fail too, the series is still whole.
        static_cast<void>(calendar->remove(*made, CalendarSpan::thisEvent));
        return removed.error();
    }
    return made;
}

bool planEventFieldsSavable(const CalendarEventFields& fields, const std::optional<CalendarEventFields>& original)
{
    const auto spaced = [](const std::optional<QString>& title) {
        QString text = title.value_or(QString()).trimmed();
        for (const QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(0x2028), QChar(0x2029), QChar(0x0085)})
            text.replace(c, u' ');
        return text;
    };
    if (spaced(fields.title).isEmpty() && !(original && spaced(original->title).isEmpty()))
        return false;
    return !(fields.end < fields.start);
}

} // namespace tev
