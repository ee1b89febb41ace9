#include "TevMac/Calendar/MacTimelineStore.h"

#include <QElapsedTimer>

namespace tev {

namespace {

struct TodoRead {
    MacTimelineTodoIndex index;
    std::optional<Error> ordersFailure;
};

} // namespace

void MacTimelineStore::startTodoRead(bool evenIfStopped)
{
    if (!m_todosWanted || m_todosRunning || m_isTurning || (!evenIfStopped && m_isStopped) || !m_latestTodos)
        return;
    m_todosWanted = false;
    const Calendar calendar = m_sources.calendar();
    const Date openDay = m_sources.openDay(calendar);
    const SharedTodos todos = m_latestTodos->first;
    const int revision = m_latestTodos->second;
    const auto readOrders = m_sources.todoSortOrders;
    // A failed read of the orders keeps the ones the present index was built with.
    const QHash<Uuid, std::int64_t> previous = m_todoIndex ? m_todoIndex->sortOrders : QHash<Uuid, std::int64_t>();
    const int account = m_accountEpoch;
    m_todosRunning = true;
    runOffMain<std::shared_ptr<TodoRead>>(
        MacTimelinePriority::userInitiated,
        [todos, revision, readOrders, previous, openDay, calendar] {
            QElapsedTimer interval;
            interval.start();
            auto orders = readOrders();
            auto read = std::make_shared<TodoRead>();
            if (!orders)
                read->ordersFailure = orders.error();
            read->index = MacTimelineTodoIndex(*todos, orders ? orders.value() : previous, revision, openDay, calendar);
            qCDebug(timelineLog) << "Timeline to-do index" << interval.nsecsElapsed() / 1000 << "us";
            return read;
        },
        [this, account](std::shared_ptr<TodoRead> read) {
            if (account != m_accountEpoch)
                return;
            todoIndexArrived(std::move(read->index));
            if (read->ordersFailure) {
                qCWarning(timelineLog) << "Timeline to-do orders read failed:" << read->ordersFailure->code
                                       << read->ordersFailure->message;
                // Owed again: the next change notice or hold reads the orders anew.
                m_todosWanted = true;
            }
        });
}

void MacTimelineStore::startStatesRead(bool evenIfStopped)
{
    if (!m_statesWanted || m_statesRunning || m_isTurning || (!evenIfStopped && m_isStopped))
        return;
    m_statesWanted = false;
    const Calendar calendar = m_sources.calendar();
    const auto readRows = m_sources.stateRows;
    const int account = m_accountEpoch;
    m_statesRunning = true;
    runOffMain<Result<MacTimelineStateIndex>>(
        MacTimelinePriority::userInitiated,
        [readRows, calendar]() -> Result<MacTimelineStateIndex> {
            QElapsedTimer interval;
            interval.start();
            auto rows = readRows();
            qCDebug(timelineLog) << "Timeline states read" << interval.nsecsElapsed() / 1000 << "us";
            if (!rows)
                return rows.error();
            return MacTimelineStateIndex::build(rows.value(), calendar);
        },
        [this, account](Result<MacTimelineStateIndex> index) {
            if (account != m_accountEpoch)
                return;
            if (!index) {
                m_statesRunning = false;
                // The installed index stays; the read stays owed for the next change notice or hold.
                qCWarning(timelineLog) << "Timeline states read failed:" << index.error().code << index.error().message;
                m_statesWanted = true;
                return;
            }
            stateIndexArrived(std::move(index.value()));
        });
}

void MacTimelineStore::todoIndexArrived(MacTimelineTodoIndex index)
{
    m_todosRunning = false;
    if (m_isTurning)
        m_heldTodoIndex = std::move(index);
    else
        installTodoIndex(std::move(index));
    startTodoRead(false);
}

void MacTimelineStore::stateIndexArrived(MacTimelineStateIndex index)
{
    m_statesRunning = false;
    if (m_isTurning)
        m_heldStateIndex = std::move(index);
    else
        installStateIndex(std::move(index));
    startStatesRead(false);
}

void MacTimelineStore::installTodoIndex(MacTimelineTodoIndex index)
{
    m_todoIndex = std::move(index);
    publishMarks();
    dropPreviews();
    bumpGeneration();
}

void MacTimelineStore::installStateIndex(MacTimelineStateIndex index)
{
    m_stateIndex = std::move(index);
    dropPreviews();
    bumpGeneration();
}

} // namespace tev
