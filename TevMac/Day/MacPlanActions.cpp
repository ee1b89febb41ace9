#include "TevMac/Day/MacPlanActions.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Telemetry/Analytics.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Kit/MacAnnounce.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/TodoStore.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

namespace tev {

namespace {

// The one target every plan undo registers on; registrations keep their state in the handler.
const char planUndoTargetBox = 0;

void planRegisterPair(const QPointer<UndoManager>& manager, const QPointer<MacPlanActions>& actions,
                      const QString& name, MacPlanActions::Step step, MacPlanActions::Step opposite)
{
    if (!manager)
        return;
    manager->registerUndo(&planUndoTargetBox, [manager, actions, name, step, opposite] {
        if (!actions)
            return;
        step();
        planRegisterPair(manager, actions, name, opposite, step);
    });
    manager->setActionName(name);
    manager->setActionUserInfoValue(planUndoSectionKey, QStringLiteral("today"));
}

} // namespace

MacPlanActions::MacPlanActions(Dependencies dependencies, QObject* parent) : QObject(parent), m_deps(std::move(dependencies))
{
    Q_ASSERT(m_deps.todos && m_deps.dayOrder);
    if (!m_deps.bindEventDay) {
        m_deps.bindEventDay = [this](Date day) {
            auto* calendar = m_deps.calendar;
            if (!calendar || calendar->authorizationStatus() != CalendarAccess::fullAccess)
                return;
            // A failed read is not an empty day: the day keeps the events it last had.
            const auto events = calendar->eventsOn(day);
            if (events)
                m_deps.dayOrder->prepareEvents(day, *events);
        };
    }
}

MacPlanActions::~MacPlanActions() = default;

void MacPlanActions::setEditor(std::optional<MacPlanEditorRequest> request)
{
    m_editor = std::move(request);
    emit editorChanged();
}

void MacPlanActions::setMoveRequest(std::optional<MacPlanMoveRequest> request)
{
    m_moveRequest = std::move(request);
    emit moveRequestChanged();
}

void MacPlanActions::setUndoManager(UndoManager* manager)
{
    if (m_undoManager == manager)
        return;
    m_undoManager = manager;
    emit undoManagerChanged();
}

void MacPlanActions::noteMutation(bool touchesEvents)
{
    if (m_deps.scheduleWidgetUpdate)
        m_deps.scheduleWidgetUpdate();
    if (m_deps.reloadContent)
        m_deps.reloadContent();
    ++m_mutationEpoch;
    emit mutationEpochChanged();
    if (touchesEvents) {
        ++m_eventMutationEpoch;
        emit eventMutationEpochChanged();
    }
}

void MacPlanActions::requestNewTodo(Date day)
{
    if (m_editor)
        return;
    MacPlanEditorRequest request;
    request.kind = MacPlanEditorRequest::Kind::newTodo;
    request.day = Calendar::current().startOfDay(day);
    openEditor(std::move(request));
}

void MacPlanActions::requestNewEvent(Date day, std::function<void()> accessCallback)
{
    if (m_editor)
        return;
    if (m_deps.calendar && m_deps.calendar->authorizationStatus() == CalendarAccess::fullAccess) {
        MacPlanEditorRequest request;
        request.kind = MacPlanEditorRequest::Kind::newEvent;
        request.day = Calendar::current().startOfDay(day);
        openEditor(std::move(request));
        return;
    }
    if (!m_deps.requestCalendarAccess)
        return;
    QPointer<MacPlanActions> self(this);
    m_deps.requestCalendarAccess([self, day, accessCallback] {
        if (!self)
            return;
        if (accessCallback)
            accessCallback();
        if (self->m_deps.calendar && self->m_deps.calendar->authorizationStatus() == CalendarAccess::fullAccess)
            self->requestNewEvent(day, {});
    });
}

void MacPlanActions::openEditor(const DayItem& item, Date day)
{
    MacPlanEditorRequest request;
    if (const auto* todo = item.asTodo()) {
        request.kind = MacPlanEditorRequest::Kind::todo;
        request.todo = *todo;
    } else {
        request.kind = MacPlanEditorRequest::Kind::event;
        request.event = item.asEvent()->event;
    }
    request.day = day;
    openEditor(std::move(request));
}

void MacPlanActions::openEditor(MacPlanEditorRequest request)
{
    if (m_editor)
        return;
    setEditor(std::move(request));
}

void MacPlanActions::editorDidClose()
{
    if (m_editor)
        setEditor(std::nullopt);
    auto follow = std::exchange(afterEditorCloses, nullptr);
    if (follow)
        follow();
}

void MacPlanActions::stopRepeating(const Uuid& todoId)
{
    const auto row = todoRowOrBeep(todoId);
    if (!row)
        return;
    const Todo todo = TodoStore::todoValue(*row);
    if (m_deps.stopRepeating) {
        m_deps.stopRepeating(todo);
        return;
    }
    stopRepeating(todo, std::nullopt, std::nullopt, todo.dueDate, TodoRepeatChoice::never(), QStringLiteral("edit"),
                  QStringLiteral("menu"), ModelText::localized(QStringLiteral("Stop Repeating")));
}

void MacPlanActions::openEventInCalendar(const CalendarEvent& event)
{
    if (m_deps.openInCalendar) {
        m_deps.openInCalendar(event);
        return;
    }
    // The calendar application here is whatever opens the event's own file.
    const auto file = m_deps.calendar ? m_deps.calendar->fileForEvent(event.id) : std::nullopt;
    if (!file || !QDesktopServices::openUrl(QUrl::fromLocalFile(*file)))
        beep();
}

void MacPlanActions::registerReversible(const QString& name, Step undo, Step redo)
{
    planRegisterPair(m_undoManager, QPointer<MacPlanActions>(this), name, std::move(undo), std::move(redo));
}

void MacPlanActions::registerOneShot(const QString& name, Step step)
{
    UndoManager* manager = m_undoManager;
    if (!manager)
        return;
    QPointer<MacPlanActions> self(this);
    manager->registerUndo(&planUndoTargetBox, [self, step = std::move(step)] {
        if (self)
            step();
    });
    manager->setActionName(name);
    manager->setActionUserInfoValue(planUndoSectionKey, QStringLiteral("today"));
}

void MacPlanActions::grouped(const QString& name, const std::function<void()>& body)
{
    QPointer<UndoManager> manager = m_undoManager;
    if (!manager) {
        body();
        return;
    }
    manager->beginUndoGrouping();
    body();
    if (!manager)
        return;
    manager->setActionName(name);
    manager->endUndoGrouping();
    if (manager->groupingLevel() > 0)
        manager->setActionName(name);
}

void MacPlanActions::beep() const
{
    if (m_deps.beep)
        m_deps.beep();
    else
        QApplication::beep();
}

void MacPlanActions::track(const QString& event, const QVariantMap& properties) const
{
    if (m_deps.track) {
        m_deps.track(event, properties);
        return;
    }
    if (!underUnitTestsAtLaunch())
        Analytics::shared().capture(event, properties);
}

void MacPlanActions::announce(const QString& text)
{
    if (m_deps.announce)
        m_deps.announce(text);
    else
        macAnnounce(announceSource ? announceSource : this, text);
}

QString planCompletionAnnouncement(const QString& title, bool completed)
{
    return ModelText::format(completed ? QStringLiteral("Completed %@") : QStringLiteral("Back on your list: %@"), {title});
}

QString planCompletionCountAnnouncement(qint64 count, bool completed)
{
    return ModelText::plural(completed ? QStringLiteral("Completed %lld items") : QStringLiteral("Back on your list: %lld items"),
                             count);
}

} // namespace tev
