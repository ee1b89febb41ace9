#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"
#include "Platform/Store/Predicate.h"
#include "Platform/Store/StoreContext.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/TombstoneResurrect.h"

#include <optional>
#include <utility>
#include <vector>

namespace tev::repository {

// Attribute names every synced document entity shares.
inline const QString kId = QStringLiteral("id");
inline const QString kDeleted = QStringLiteral("markedAsDeleted");
inline const QString kNeedsSync = QStringLiteral("needsSync");

// Rows not marked deleted.
inline Predicate live()
{
    return Predicate::equals(kDeleted, false);
}

// The rows a request matches, or why the fetch failed. A failed fetch is never an empty list:
// a caller that wants one must say so (`valueOr({})`) where that is the sound reading.
template <class T>
Result<std::vector<Row<T>>> rowsOf(StoreContext& context, const FetchRequest& request)
{
    auto rows = context.fetch<T>(request);
    if (!rows)
        return rows.error().toError();
    return std::move(rows).value();
}

// The dictionary fetch of a request, or why it failed.
inline Result<std::vector<FetchedValues>> valuesOf(StoreContext& context, const FetchRequest& request)
{
    auto rows = context.fetchValues(request);
    if (!rows)
        return rows.error().toError();
    return std::move(rows).value();
}

// How many rows a request matches, or why the count failed: a failed count is never 0. A
// caller that shows the figure keeps its last good one.
inline Result<qint64> countOf(StoreContext& context, const FetchRequest& request)
{
    auto n = context.count(request);
    if (!n)
        return n.error().toError();
    return qint64(n.value());
}

// The row of a synced document entity with `id` (null when there is none), or why the fetch
// failed: "none" and "failed" differ, so a write never takes a failed lookup for a missing row.
// Rows marked deleted count only when `includingDeleted`.
template <class T>
Result<Row<T>> documentRow(StoreContext& context, const Uuid& id, bool includingDeleted)
{
    // Rows a running pull read for its page are answered from memory.
    if (const auto* memo = context.memoizedRowsWithId(T::entityName(), id)) {
        for (const auto& row : *memo) {
            if (includingDeleted || row->value(u"markedAsDeleted").toBool() == std::optional<bool>(false))
                return Row<T>(std::static_pointer_cast<T>(row));
        }
        return Row<T>();
    }
    Predicate match = Predicate::equals(QStringLiteral("id"), id);
    if (!includingDeleted)
        match = match && Predicate::equals(QStringLiteral("markedAsDeleted"), false);
    auto row = context.fetchFirst<T>(T::fetchRequest().where(match));
    if (!row)
        return row.error().toError();
    return Row<T>(row.value());
}

// Deletes every row of T with `id`, tombstones included; how many went, or none when the
// fetch failed (and nothing was deleted).
template <class T>
std::optional<std::size_t> deleteRowsWithId(StoreContext& context, const Uuid& id)
{
    auto rows = context.fetch<T>(T::fetchRequest().where(Predicate::equals(QStringLiteral("id"), id)));
    if (!rows)
        return std::nullopt;
    for (const auto& row : rows.value())
        context.deleteObject(row);
    return rows.value().size();
}

// The fetches every synced kind offers the sync engines: its dirty rows (changed here, not yet
// committed), its pending deletions (soft-deleted here, not yet committed), and the purge that
// deletes a row for good once the commit acknowledged its deletion. A failed read is a failure,
// never an empty queue: the cycle fails and the rows stay marked for the next one.
template <class T>
Result<std::vector<Row<T>>> dirtyRows(StoreContext& context)
{
    return rowsOf<T>(context, T::fetchRequest().where(Predicate::equals(kNeedsSync, true) && live()));
}

template <class T>
Result<std::vector<Row<T>>> pendingDeletes(StoreContext& context)
{
    return rowsOf<T>(context, T::fetchRequest().where(Predicate::equals(kNeedsSync, true) && Predicate::equals(kDeleted, true)));
}

// Deletes every row of T with `id`, tombstones included, and saves unless deferred. Whether a
// row went; a failed fetch deletes and saves nothing.
template <class T>
bool purgeRowsWithId(CoreDataManager& manager, const Uuid& id, bool deferSave)
{
    const auto deleted = deleteRowsWithId<T>(manager.viewContext(), id);
    if (!deleted)
        return false;
    if (!deferSave)
        manager.save(SaveOrigin::local);
    return *deleted > 0;
}

// The row a pulled document of `kind` lands in, or why the lookup failed (a failed lookup is no
// missing row: a new row would be a second copy). A stored tombstone is revived, leaving the
// breadcrumb that the pull overruled a local delete; a missing row is inserted live with the
// document's id and creation date. `created` says which.
template <class T>
struct PulledRow {
    Row<T> row;
    bool created = false;
};

template <class T>
Result<PulledRow<T>> pulledRow(StoreContext& context, const QString& kind, const Uuid& id, Date createdAt, qint32 serverVersion)
{
    auto found = documentRow<T>(context, id, true);
    if (!found)
        return found.error();
    if (auto row = found.value()) {
        if (row->markedAsDeleted()) {
            row->setMarkedAsDeleted(false);
            reportTombstoneResurrect(kind, id, serverVersion);
        }
        return PulledRow<T>{std::move(row), false};
    }
    auto row = context.insert<T>();
    row->setId(id);
    row->setCreatedAt(createdAt);
    row->setMarkedAsDeleted(false);
    return PulledRow<T>{std::move(row), true};
}

// Stamps a local edit of `row` (modified now, to be synced) and saves it.
template <class T>
void stampAndSave(CoreDataManager& manager, T& row)
{
    row.setLastModified(Clock::current().now());
    row.setNeedsSync(true);
    manager.save(SaveOrigin::local);
}

inline Date nowDate()
{
    return Clock::current().now();
}

// The start of `date`'s day in the current calendar and the start of the next.
inline std::pair<Date, Date> dayBounds(Date date)
{
    const Calendar calendar = Calendar::current();
    const Date start = calendar.startOfDay(date);
    return {start, calendar.date(CalendarComponent::day, 1, start).value_or(start.addingSeconds(86400))};
}

} // namespace tev::repository
