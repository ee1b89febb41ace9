#include "TevMac/Day/MacDayPlanModel.h"

#include "TevMac/Day/MacDayCompleteShower.h"

#include <QPointer>

namespace tev {

// Rows are equal for observers when every item is the same entry with the same content.
bool dayItemsSameContent(const std::vector<DayItem>& a, const std::vector<DayItem>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].id() != b[i].id())
            return false;
        if (const Todo* t = a[i].asTodo()) {
            if (!(*t == *b[i].asTodo()))
                return false;
        } else if (!(a[i].asEvent()->event == b[i].asEvent()->event)) {
            return false;
        }
    }
    return true;
}

MacDayPlanModel::MacDayPlanModel(bool celebratesFinishedDay, MacPlanActions::Dependencies actions, QObject* parent)
    : QObject(parent), m_actions(new MacPlanActions(std::move(actions), this)), m_celebrates(celebratesFinishedDay),
      m_day(Date::now())
{
    // The actions live inside the model; a call after the model is gone finds nothing.
    m_actions->personWillComplete = [self = QPointer<MacDayPlanModel>(this)](const DayItem& item, Date day) {
        if (self)
            self->personWillComplete(item, day);
    };
}

MacDayPlanModel::~MacDayPlanModel() = default;

void MacDayPlanModel::setCompletedSinceRead(const QSet<QString>& keys)
{
    if (keys == m_completedSinceRead)
        return;
    m_completedSinceRead = keys;
    emit completedSinceReadChanged();
}

void MacDayPlanModel::setSelection(const MacDayPlanSelection& selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    emit selectionChanged();
}

void MacDayPlanModel::setDraggingRowId(const std::optional<QString>& key)
{
    if (key == m_draggingRowId)
        return;
    m_draggingRowId = key;
    emit draggingRowIdChanged();
}

void MacDayPlanModel::setRowDropTarget(const std::optional<MacRowDropTarget>& target)
{
    if (target == m_rowDropTarget)
        return;
    m_rowDropTarget = target;
    emit rowDropTargetChanged();
}

void MacDayPlanModel::setHeadDropRequest(const std::optional<QString>& key)
{
    if (key == m_headDropRequest)
        return;
    m_headDropRequest = key;
    emit headDropRequestChanged();
}

void MacDayPlanModel::load(std::vector<DayItem> items, QHash<EventStateKey, Date> completionDates, Date day,
                           bool separated)
{
    if (!dayItemsSameContent(items, m_rows)) {
        m_rows = std::move(items);
        emit rowsChanged();
    }
    setCompletedSinceRead({});
    if (completionDates != m_eventCompletionDates) {
        m_eventCompletionDates = std::move(completionDates);
        emit eventCompletionDatesChanged();
    }
    if (day != m_day) {
        m_day = day;
        emit dayChanged();
    }
    if (separated != m_separated) {
        m_separated = separated;
        emit separatedChanged();
    }
    if (!m_hasDerived) {
        m_hasDerived = true;
        emit hasDerivedChanged();
    }
    ++m_revision;
    emit revisionChanged();
    applyPendingSelection();
}

void MacDayPlanModel::selectTodoWhenListed(const Uuid& todo, Date day)
{
    m_pendingItem.reset();
    m_pendingTodo = PendingSelection{todo.uuidString(), day};
    emit pendingSelectionChanged();
    applyPendingSelection();
}

void MacDayPlanModel::selectItemWhenListed(const QString& key, Date day)
{
    m_pendingTodo.reset();
    m_pendingItem = PendingSelection{key, day};
    emit pendingSelectionChanged();
    applyPendingSelection();
}

void MacDayPlanModel::applyPendingSelection()
{
    if (!m_hasDerived)
        return;
    if (m_pendingTodo && m_calendar.isDate(m_pendingTodo->day, m_day, CalendarComponent::day)) {
        const QString id = m_pendingTodo->id;
        m_pendingTodo.reset();
        emit pendingSelectionChanged();
        for (const DayItem& row : m_rows) {
            if (const Todo* todo = row.asTodo(); todo && todo->id.uuidString() == id) {
                setSelection(MacDayPlanSelection::only(row.id()));
                break;
            }
        }
    }
    if (m_pendingItem && m_calendar.isDate(m_pendingItem->day, m_day, CalendarComponent::day)) {
        const QString key = m_pendingItem->id;
        m_pendingItem.reset();
        emit pendingSelectionChanged();
        if (firstRow(key))
            setSelection(MacDayPlanSelection::only(key));
    }
}

bool MacDayPlanModel::isDone(const DayItem& item) const
{
    if (const Todo* todo = item.asTodo())
        return todo->isCompleted;
    return eventCompletionDate(item.asEvent()->event, m_eventCompletionDates).has_value();
}

std::vector<MacPlanSlot> MacDayPlanModel::planSlots() const
{
    std::vector<MacPlanSlot> result;
    result.reserve(m_rows.size());
    for (const DayItem& row : m_rows)
        result.push_back(MacPlanSlot::of(row, isDone(row), m_separated));
    return result;
}

MacDayListedItems MacDayPlanModel::listedItems() const
{
    MacDayListedItems listed;
    QHash<QString, const DayItem*> byKey;
    for (const DayItem& row : m_rows)
        byKey.insert(row.id(), byKey.value(row.id(), &row));
    for (const MacPlanSlot& slot : planSlots()) {
        const DayItem* item = byKey.value(slot.id);
        if (!item)
            continue;
        (slot.isPinned ? listed.pinned : listed.plan).push_back(*item);
    }
    return listed;
}

std::vector<QString> MacDayPlanModel::listedKeys() const
{
    const MacDayListedItems listed = listedItems();
    std::vector<QString> keys;
    for (const auto* list : {&listed.pinned, &listed.plan, &listed.record})
        for (const DayItem& item : *list)
            keys.push_back(item.id());
    return keys;
}

std::set<QString> MacDayPlanModel::actionKeys(const QString& key) const
{
    if (m_selection.ids.size() <= 1 || !m_selection.contains(key))
        return {key};
    std::set<QString> keys;
    for (const DayItem& item : listedItems().plan)
        if (m_selection.contains(item.id()))
            keys.insert(item.id());
    return keys;
}

std::vector<MacPlanSetRow> MacDayPlanModel::selectedSetRows() const
{
    std::vector<MacPlanSetRow> rows;
    for (const DayItem& row : m_rows) {
        if (!m_selection.contains(row.id()))
            continue;
        const DayItem* first = firstRow(row.id());
        rows.push_back({*first, isDone(*first), m_day});
    }
    return rows;
}

std::optional<DayItem> MacDayPlanModel::leadItem() const
{
    if (!m_selection.lead)
        return std::nullopt;
    if (const DayItem* row = firstRow(*m_selection.lead))
        return *row;
    return std::nullopt;
}

std::optional<DayItem> MacDayPlanModel::soleSelectedItem() const
{
    if (m_selection.ids.size() != 1)
        return std::nullopt;
    if (const DayItem* row = firstRow(*m_selection.ids.begin()))
        return *row;
    return std::nullopt;
}

bool MacDayPlanModel::planContains(const DayItem& item) const
{
    const QString key = item.id();
    for (const DayItem& planned : listedItems().plan)
        if (planned.id() == key)
            return true;
    return false;
}

bool MacDayPlanModel::showsDay(Date date) const
{
    return m_hasDerived && m_calendar.isDate(date, m_day, CalendarComponent::day);
}

std::optional<QString> MacDayPlanModel::edgeDropKey(bool atTop) const
{
    if (!m_draggingRowId)
        return std::nullopt;
    const std::set<QString> group = actionKeys(*m_draggingRowId);
    std::vector<QString> plan;
    bool groupListed = false;
    for (const DayItem& item : listedItems().plan) {
        plan.push_back(item.id());
        groupListed = groupListed || group.count(plan.back()) > 0;
    }
    if (!groupListed)
        return std::nullopt;
    const auto target = MacRowDragging::edgeTarget(plan, group, atTop);
    return target ? std::optional<QString>(target->rowId) : std::nullopt;
}

void MacDayPlanModel::personWillComplete(const DayItem& item, Date day)
{
    MacDayCompleteShower* shower = m_shower ? m_shower : MacDayCompleteShower::shared();
    if (!shower)
        return;
    MacDayCompletionFacts facts;
    facts.celebratesFinishedDay = m_celebrates;
    facts.modelDay = m_day;
    for (const DayItem& row : m_rows) {
        const auto* event = row.asEvent();
        facts.rows.push_back({row.id(), event && event->event.isAllDay, isDone(row)});
    }
    QSet<QString> completed = m_completedSinceRead;
    celebrateIfDayComplete(facts, item.id(), day, completed, *shower);
    setCompletedSinceRead(completed);
}

const DayItem* MacDayPlanModel::firstRow(const QString& key) const
{
    for (const DayItem& row : m_rows)
        if (row.id() == key)
            return &row;
    return nullptr;
}

} // namespace tev
