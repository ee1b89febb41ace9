#include "TevMac/Day/MacDayPlanDriver.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Telemetry/Analytics.h"
#include "TevMac/Store/CalendarEventValues.h"
#include "TevMac/Store/CalendarPreferences.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Day/EntryLines.h"
#include "TevMac/Day/MacPlanOccurrence.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Store/EventStateRepository.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>

namespace tev {

std::optional<int> MacDayPlanDriver::runOf(const DayItem& item) const
{
    const Todo* todo = item.asTodo();
    if (!todo || !m_deps.run)
        return std::nullopt;
    return m_deps.run(*todo, m_day);
}

std::vector<Todo> MacDayPlanDriver::dueOn(const Dependencies& deps, Date day, const Calendar& calendar)
{
    if (deps.todosOnDay)
        return deps.todosOnDay(day, calendar);
    return DayOrderStore::todos(day, deps.todos ? deps.todos() : std::vector<Todo>{}, calendar);
}


namespace {

std::optional<size_t> dayPlanPosition(const QString& key, const std::vector<QString>& keys)
{
    const auto it = std::find(keys.begin(), keys.end(), key);
    if (it == keys.end())
        return std::nullopt;
    return size_t(it - keys.begin());
}

std::vector<QString> dayPlanKeys(const std::vector<DayItem>& items)
{
    std::vector<QString> keys;
    keys.reserve(items.size());
    for (const DayItem& item : items)
        keys.push_back(item.id());
    return keys;
}

QString dayPlanTitle(const DayItem& item)
{
    return item.isTodo() ? item.asTodo()->title : item.asEvent()->event.title;
}

} // namespace

MacDayPlanDriver::MacDayPlanDriver(MacDayPlanModel& model, Dependencies deps, QObject* parent)
    : QObject(parent), m_model(model), m_deps(std::move(deps)), m_day(Clock::current().now())
{
    if (!m_deps.separated)
        m_deps.separated = [] { return separatesEventsFromTodos(); };
    if (!m_deps.track)
        m_deps.track = [](const QString& event, const QVariantMap& properties) {
            if (!isRunningUnitTests())
                Analytics::shared().capture(event, properties);
        };
    connect(&m_model.actions(), &MacPlanActions::mutationEpochChanged, this, [this] { refreshStateMaps(); });
    // What changes outside the planner's own edits: the calendar folder (an outside edit or a
    // grant of access), stored event states and what sync brought in.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (const char* name : {NotificationNames::CalendarEventsChanged, NotificationNames::EventStatesChanged})
        m_observers.push_back(center.addObserver(QString::fromLatin1(name), this, [this](const Notification&) { reloadEvents(); }));
    m_observers.push_back(center.addObserver(QString::fromLatin1(NotificationNames::SyncEntitiesChanged), this,
                                             [this](const Notification&) { refreshStateMaps(); }));
}

MacDayPlanDriver::~MacDayPlanDriver()
{
    for (const quint64 token : m_observers)
        NotificationCenter::defaultCenter().removeObserver(token);
}

void MacDayPlanDriver::setDay(Date day)
{
    if (day == m_day)
        return;
    m_day = day;
    setSelection({});
    reloadEvents();
}

void MacDayPlanDriver::setLive(bool live)
{
    if (live == m_live)
        return;
    m_live = live;
    if (live)
        catchUpOwedWork();
}

void MacDayPlanDriver::setOwed(int raw)
{
    if (raw == m_owed.rawValue)
        return;
    m_owed.rawValue = raw;
    emit owedChanged();
}

void MacDayPlanDriver::catchUpOwedWork()
{
    if (m_owed.contains(MacDayPlanOwed::events))
        reloadEvents();
    else if (m_owed.contains(MacDayPlanOwed::stateMaps))
        refreshStateMaps();
    else if (m_owed.contains(MacDayPlanOwed::reload))
        reload();
}

bool MacDayPlanDriver::setMaps(const std::optional<std::vector<Row<CDEventState>>>& rows)
{
    if (!rows) {
        m_failedReads.failed(QStringLiteral("eventStates.day"),
                             Error{QStringLiteral("store_error"), QStringLiteral("The day's event states could not be read.")});
        return false;
    }
    m_failedReads.succeeded(QStringLiteral("eventStates.day"));
    const auto stored = DayOrderStore::storedEventOrders(*rows);
    DayOrderStore::reportDayListDuplicateKeyFolded(stored.folded, QStringLiteral("mac_day_plan_event_states"));
    m_maps = MacEventStateMaps{stored.completionDates, stored.sortOrders};
    return true;
}

std::optional<MacDayPlanDriver::ReadStamp> MacDayPlanDriver::readStamp() const
{
    if (!m_deps.generation)
        return std::nullopt;
    const UserDefaults& defaults = m_deps.appDefaults ? *m_deps.appDefaults : UserDefaults::standard();
    return ReadStamp{m_day,
                     m_deps.calendar ? m_deps.calendar->authorizationStatus() : CalendarAccess::notDetermined,
                     m_deps.separated(),
                     hidesDuplicateAllDayEvents(defaults),
                     m_deps.generation(),
                     m_model.actions().mutationEpoch()};
}

bool MacDayPlanDriver::reloadEventsIfChanged()
{
    if (m_live && m_owed.rawValue == 0 && m_lastRead && m_lastRead == readStamp())
        return false;
    reloadEvents();
    return true;
}

void MacDayPlanDriver::reloadEvents()
{
    if (!m_live) {
        setOwed(m_owed.rawValue | MacDayPlanOwed::events);
        return;
    }
    setOwed(0);
    bool read = true;
    const bool full = m_deps.calendar && m_deps.calendar->authorizationStatus() == CalendarAccess::fullAccess;
    if (!full) {
        m_allDay.clear();
        m_timed.clear();
        m_eventsReadable = false;
        m_maps = {};
    } else if (auto events = m_deps.calendar->eventsOn(m_day); !events.ok()) {
        read = false;
    } else {
        UserDefaults& defaults = m_deps.appDefaults ? *m_deps.appDefaults : UserDefaults::standard();
        const bool hides = hidesDuplicateAllDayEvents(defaults);
        const std::vector<CalendarEvent>& day = *events;
        const std::vector<CalendarEvent> chips = hides ? removingDuplicateAllDayEvents(day) : day;
        m_allDay.clear();
        m_timed.clear();
        for (const CalendarEvent& event : chips)
            if (event.isAllDay)
                m_allDay.push_back(event);
        for (const CalendarEvent& event : day)
            if (!event.isAllDay)
                m_timed.push_back(event);
        m_eventsReadable = true;
        read = setMaps(m_deps.dayOrder ? m_deps.dayOrder->prepareEvents(m_day, day)
                                       : std::optional<std::vector<Row<CDEventState>>>(std::in_place));
    }
    // A read that failed (unreadable, still loading) is no empty day: the last events and
    // maps stand until the next change notice reads again.
    emit eventsChanged();
    reload();
    // Taken after the read, whose own writes (new event-state rows) move the generation.
    m_lastRead = read ? readStamp() : std::nullopt;
}

void MacDayPlanDriver::refreshStateMaps()
{
    if (!m_live) {
        setOwed(m_owed.rawValue | MacDayPlanOwed::stateMaps);
        return;
    }
    if (m_owed.contains(MacDayPlanOwed::reload) || m_owed.contains(MacDayPlanOwed::stateMaps))
        setOwed(m_owed.rawValue & MacDayPlanOwed::events);
    const bool full = m_deps.calendar && m_deps.calendar->authorizationStatus() == CalendarAccess::fullAccess;
    if (m_eventsReadable && full && m_deps.eventStates) {
        auto read = m_deps.eventStates->eventStates(m_day, Calendar::current());
        if (read)
            setMaps(std::move(read).value());
        else
            m_failedReads.failed(QStringLiteral("eventStates.day"), read.error());
    }
    else
        m_maps = {};
    reload();
}

void MacDayPlanDriver::reload()
{
    if (!m_live) {
        setOwed(m_owed.rawValue | MacDayPlanOwed::reload);
        return;
    }
    if (m_owed.contains(MacDayPlanOwed::reload))
        setOwed(m_owed.rawValue & ~MacDayPlanOwed::reload);
    const Calendar calendar = Calendar::current();
    const std::vector<Todo> todos = dueOn(m_deps, m_day, calendar);
    const std::vector<QString> previous = dayPlanKeys(m_model.rows());
    const bool separated = m_deps.separated();
    std::vector<DayItem> items;
    if (m_deps.dayOrder)
        items = m_deps.dayOrder->orderedItems(m_day, todos, m_timed, m_maps.sortOrders, separated);
    m_model.load(std::move(items), m_maps.completionDates, m_day, separated);
    followSelection(previous);

    MacPlanActions& actions = m_model.actions();
    if (const auto& request = actions.moveRequest()) {
        const Date dayStart = calendar.startOfDay(m_day);
        const bool listed = std::any_of(m_model.rows().begin(), m_model.rows().end(), [&](const DayItem& row) {
            return MacPlanOccurrence::of(row, dayStart) == request->occurrence;
        });
        if (!listed)
            actions.setMoveRequest(std::nullopt);
    }
}

// ---- Selection

void MacDayPlanDriver::selectOnly(const QString& key)
{
    setSelection(MacDayPlanSelection::only(key));
}

bool MacDayPlanDriver::moveCursor(int step)
{
    const std::vector<QString> keys = listedKeys();
    if (keys.empty())
        return false;
    const auto& selection = m_model.selection();
    const std::optional<QString> current = selection.lead ? selection.lead : selection.anchor;
    const auto at = current ? dayPlanPosition(*current, keys) : std::nullopt;
    if (at) {
        const long target = long(*at) + step;
        if (target >= 0 && target < long(keys.size()))
            selectOnly(keys[size_t(target)]);
    } else {
        selectOnly(step < 1 ? keys.back() : keys.front());
    }
    return true;
}

bool MacDayPlanDriver::canExtend(int step) const
{
    MacDayPlanSelection copy = m_model.selection();
    return copy.extendLead(step, listedKeys());
}

void MacDayPlanDriver::extendSelection(int step)
{
    MacDayPlanSelection selection = m_model.selection();
    if (!selection.extendLead(step, listedKeys())) {
        beep();
        return;
    }
    setSelection(selection);
}

void MacDayPlanDriver::followSelection(const std::vector<QString>& previousKeys)
{
    const std::vector<QString> keys = dayPlanKeys(m_model.rows());
    const auto listed = [&](const QString& key) { return dayPlanPosition(key, keys).has_value(); };
    const MacDayPlanSelection& selection = m_model.selection();
    if (selection.ids.size() == 1) {
        const QString key = *selection.ids.begin();
        if (listed(key))
            return;
        const auto next = macNeighbour(key, previousKeys);
        setSelection(next && listed(*next) ? MacDayPlanSelection::only(*next) : MacDayPlanSelection());
        return;
    }
    const MacDayPlanSelection reduced = selection.keepingOnly(keys);
    if (reduced.ids.empty() && !selection.ids.empty()) {
        const auto next = macNeighbourLeaving(selection.ids, previousKeys);
        if (next && listed(*next)) {
            selectOnly(*next);
            return;
        }
    }
    setSelection(reduced);
}

void MacDayPlanDriver::selectAll()
{
    MacDayPlanSelection selection = m_model.selection();
    selection.selectAll(listedKeys());
    setSelection(selection);
}

bool MacDayPlanDriver::selectEdge(bool first)
{
    const std::vector<QString> keys = listedKeys();
    if (keys.empty())
        return false;
    selectOnly(first ? keys.front() : keys.back());
    return true;
}

bool MacDayPlanDriver::clearSelection()
{
    if (m_model.selection().isEmpty())
        return false;
    setSelection({});
    return true;
}

bool MacDayPlanDriver::typeToSelect(const QString& characters, Qt::KeyboardModifiers modifiers, Date now)
{
    if (!MacTypeToSelect::takesPart(characters, modifiers))
        return false;
    const MacDayListedItems listed = m_model.listedItems();
    QStringList titles;
    std::vector<QString> keys;
    for (const auto* list : {&listed.pinned, &listed.plan, &listed.record})
        for (const DayItem& item : *list) {
            titles.append(dayPlanTitle(item));
            keys.push_back(item.id());
        }
    const auto outcome = MacTypeToSelect::type(m_typed, characters, now, titles);
    if (outcome.selection)
        selectOnly(keys[size_t(*outcome.selection)]);
    return outcome.handled;
}

// ---- Reorder

bool MacDayPlanDriver::isInGroupSelection(const QString& key) const
{
    const auto& selection = m_model.selection();
    return selection.ids.size() >= 2 && selection.contains(key);
}

std::optional<std::vector<QString>> MacDayPlanDriver::reorderedKeys(const QString& moving, const QString& target,
                                                                    bool above) const
{
    const std::vector<QString> keys = dayPlanKeys(m_model.listedItems().plan);
    std::set<QString> carried{moving};
    if (isInGroupSelection(moving))
        carried = {m_model.selection().ids.begin(), m_model.selection().ids.end()};
    return MacRowDragging::reordered(keys, carried, target, above);
}

MacRowDropTarget MacDayPlanDriver::drawnDropTarget(const MacRowDropTarget& hovered) const
{
    const auto& dragging = m_model.draggingRowId();
    if (!dragging)
        return hovered;
    const auto order = reorderedKeys(*dragging, hovered.rowId, hovered.above);
    if (!order)
        return hovered;
    std::set<QString> carried{*dragging};
    if (isInGroupSelection(*dragging))
        carried = {m_model.selection().ids.begin(), m_model.selection().ids.end()};
    for (size_t i = 0; i < order->size(); ++i) {
        if (!carried.count((*order)[i]))
            continue;
        if (i > 0)
            return {(*order)[i - 1], false};
        for (size_t j = i + 1; j < order->size(); ++j)
            if (!carried.count((*order)[j]))
                return {(*order)[j], true};
        return hovered;
    }
    return hovered;
}

void MacDayPlanDriver::dropRow(const QString& dropped, bool above, const QString& onto)
{
    m_model.setRowDropTarget(std::nullopt);
    m_model.setDraggingRowId(std::nullopt);
    reorder(dropped, onto, above);
}

void MacDayPlanDriver::moveDraggedRowsToEdge(const QString& dragged, bool atTop)
{
    const auto target = m_model.edgeDropKey(atTop);
    m_model.setRowDropTarget(std::nullopt);
    m_model.setDraggingRowId(std::nullopt);
    if (target)
        reorder(dragged, *target, atTop);
}

void MacDayPlanDriver::reorder(const QString& moving, const QString& target, bool above)
{
    const std::vector<DayItem> before = m_model.listedItems().plan;
    const auto moved = std::find_if(before.begin(), before.end(), [&](const DayItem& item) { return item.id() == moving; });
    if (moved == before.end())
        return;
    const auto order = reorderedKeys(moving, target, above);
    if (!order)
        return;
    QHash<QString, const DayItem*> byKey;
    qint64 folded = 0;
    for (const DayItem& item : before) {
        if (byKey.contains(item.id()))
            ++folded;
        else
            byKey.insert(item.id(), &item);
    }
    DayOrderStore::reportDayListDuplicateKeyFolded(folded, QStringLiteral("mac_day_plan_reorder"));
    std::vector<DayItem> after;
    for (const QString& key : *order)
        if (const DayItem* item = byKey.value(key))
            after.push_back(*item);

    const Date day = m_day;
    const bool written = !m_deps.dayOrder || m_deps.dayOrder->applyOrder(after, day, m_deps.separated());
    m_model.actions().noteMutation(false);
    // An order that wrote nothing (a row could not be read) leaves no undo and no event.
    if (!written)
        return;

    if (const Todo* todo = moved->asTodo()) {
        if (const auto at = dayPlanPosition(moving, *order)) {
            const bool fresh = Clock::current().now().secondsSince(todo->createdAt) < 300;
            m_deps.track(QStringLiteral("todo_reordered"),
                         {{QStringLiteral("to_top"), *at == 0}, {QStringLiteral("fresh_create"), fresh}});
        }
    }
    if (m_model.actions().undoManager()) {
        QPointer<MacDayPlanDriver> self(this);
        m_model.actions().registerReversible(
            QCoreApplication::translate("MacDayPlanList", "Reorder", "Undo action name (verb): reordering the day's list"),
            [self, before, day] {
                if (self)
                    self->writeStoredOrder(before, day);
            },
            [self, after, day] {
                if (self)
                    self->writeStoredOrder(after, day);
            });
    }
}

void MacDayPlanDriver::writeStoredOrder(const std::vector<DayItem>& items, Date day)
{
    // A to-do moved to another day (or deleted) since keeps its new place: only the
    // remembered to-dos still due that day are written.
    const Calendar calendar = Calendar::current();
    const std::vector<Todo> due = dueOn(m_deps, day, calendar);
    std::vector<DayItem> written;
    for (const DayItem& item : items) {
        if (const Todo* todo = item.asTodo()) {
            const auto still = std::find_if(due.begin(), due.end(), [&](const Todo& t) { return t.id == todo->id; });
            if (still == due.end())
                continue;
            written.push_back(DayItem::todo(*still));
        } else {
            written.push_back(item);
        }
    }
    if (m_deps.dayOrder)
        m_deps.dayOrder->applyOrder(written, day, m_deps.separated());
    m_model.actions().noteMutation(false);
}

std::optional<MacDayPlanDriver::MovePlan> MacDayPlanDriver::keyboardMovePlan(int step) const
{
    if (step == 0)
        return std::nullopt;
    const std::vector<QString> keys = dayPlanKeys(m_model.listedItems().plan);
    const auto& selection = m_model.selection();
    std::optional<MovePlan> plan;
    if (selection.ids.size() < 2) {
        if (!selection.lead)
            return std::nullopt;
        const auto at = dayPlanPosition(*selection.lead, keys);
        if (!at || long(*at) + step < 0 || long(*at) + step >= long(keys.size()))
            return std::nullopt;
        plan = MovePlan{*selection.lead, keys[size_t(long(*at) + step)], step < 0};
    } else {
        std::optional<size_t> first, last;
        for (size_t i = 0; i < keys.size(); ++i)
            if (selection.contains(keys[i])) {
                if (!first)
                    first = i;
                last = i;
            }
        if (!first)
            return std::nullopt;
        if (step < 0) {
            for (size_t i = *first; i-- > 0;)
                if (!selection.contains(keys[i])) {
                    plan = MovePlan{keys[*first], keys[i], true};
                    break;
                }
        } else {
            for (size_t i = *last + 1; i < keys.size(); ++i)
                if (!selection.contains(keys[i])) {
                    plan = MovePlan{keys[*first], keys[i], false};
                    break;
                }
        }
    }
    if (!plan || !reorderedKeys(plan->moving, plan->target, plan->above))
        return std::nullopt;
    return plan;
}

void MacDayPlanDriver::moveSelection(int step)
{
    const auto plan = keyboardMovePlan(step);
    if (!plan) {
        beep();
        return;
    }
    reorder(plan->moving, plan->target, plan->above);
    ++m_moveScrollTick;
    emit moveScrollTickChanged();
}

// ---- Commands

void MacDayPlanDriver::deleteSelection()
{
    MacPlanActions& actions = m_model.actions();
    const std::vector<QString> keys = listedKeys();
    const auto& selection = m_model.selection();
    if (selection.ids.size() > 1) {
        const std::vector<MacPlanSetRow> rows = m_model.selectedSetRows();
        const bool any = std::any_of(rows.begin(), rows.end(), [](const MacPlanSetRow& row) { return planRowIsDeletable(row); });
        if (!any) {
            beep();
            return;
        }
        const bool waitsOnEvent = std::any_of(rows.begin(), rows.end(), [](const MacPlanSetRow& row) {
            return row.item.isEvent() && row.item.asEvent()->event.allowsModifications;
        });
        if (!waitsOnEvent) {
            const auto next = macNeighbourLeaving(selection.ids, keys);
            setSelection(next ? MacDayPlanSelection::only(*next) : MacDayPlanSelection());
        }
        actions.deleteRows(rows);
        return;
    }
    const auto item = m_model.soleSelectedItem();
    if (!item)
        return;
    if (const Todo* todo = item->asTodo()) {
        const auto next = macNeighbour(item->id(), keys);
        setSelection(next ? MacDayPlanSelection::only(*next) : MacDayPlanSelection());
        actions.deleteTodo(*todo);
        return;
    }
    const CalendarEvent& event = item->asEvent()->event;
    if (event.allowsModifications)
        actions.confirmDeleteEvent(event);
    else
        beep();
}

bool MacDayPlanDriver::dropText(const QStringList& texts)
{
    QStringList lines;
    for (const QString& text : texts)
        lines += splitEntryLines(text);
    if (lines.isEmpty())
        return false;
    m_model.actions().addTodos(lines, m_day);
    return true;
}

void MacDayPlanDriver::openRow(const DayItem& item)
{
    selectOnly(item.id());
    m_model.actions().openEditor(item, m_day);
}

void MacDayPlanDriver::toggleRow(const DayItem& item)
{
    if (isInGroupSelection(item.id())) {
        m_model.actions().setRowsCompleted(m_model.selectedSetRows(), !m_model.isDone(item));
        return;
    }
    m_model.actions().toggleCompletion(item, m_model.isDone(item), m_day);
}

void MacDayPlanDriver::beep() const
{
    if (m_deps.beep)
        m_deps.beep();
    else
        m_model.actions().beep();
}

} // namespace tev
