#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Uuid.h"
#include "Platform/Store/Predicate.h"
#include "Platform/Store/StoreContext.h"

#include <optional>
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

// The rows a request matches; none when the fetch fails.
template <class T>
std::vector<Row<T>> rowsOf(StoreContext& context, const FetchRequest& request)
{
    auto rows = context.fetch<T>(request);
    return rows ? std::move(rows).value() : std::vector<Row<T>>();
}

// The row of a synced document entity with `id`, none when there is none or the fetch fails.
// Rows marked deleted count only when `includingDeleted`.
template <class T>
Row<T> documentRow(StoreContext& context, const Uuid& id, bool includingDeleted)
{
    Predicate match = Predicate::equals(QStringLiteral("id"), id);
    if (!includingDeleted)
        match = match && Predicate::equals(QStringLiteral("markedAsDeleted"), false);
    auto row = context.fetchFirst<T>(T::fetchRequest().where(match));
    return row ? row.value() : nullptr;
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

inline Date nowDate()
{
    return Clock::current().now();
}

} // namespace tev::repository
