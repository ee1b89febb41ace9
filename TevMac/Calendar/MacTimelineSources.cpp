#include "TevMac/Calendar/MacTimelineSources.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Store/Predicate.h"
#include "Platform/Store/StoreContainer.h"
#include "Platform/Store/StoreReader.h"
#include "TevMac/Store/CalendarReads.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Store/LateCheckoutHour.h"

#include <QThreadPool>

namespace tev {

namespace {

Error readError(const StoreError& error)
{
    return Error{QStringLiteral("timeline_store_read_failed"),
                 QStringLiteral("%1 %2: %3").arg(error.domain).arg(error.code).arg(error.description)};
}

FetchRequest liveRows(const QString& entity, QStringList keys)
{
    return FetchRequest(entity)
        .where(Predicate::equals(QStringLiteral("markedAsDeleted"), StoreValue(false)))
        .properties(std::move(keys));
}

// Opens a reader of its own over the store file, runs `read` and lets the reader go.
template <class T>
Result<T> readInBackgroundContext(const std::optional<QString>& path, const std::shared_ptr<const StoreModel>& model,
                                  const std::function<Result<T>(StoreReader&)>& read)
{
    if (!path)
        return Error{QStringLiteral("timeline_store_read_failed"), QStringLiteral("the store has no file")};
    auto reader = StoreReader::open(*path, model);
    if (!reader)
        return readError(reader.error());
    return read(*reader.value());
}

} // namespace

Result<std::vector<MacTimelineStateRow>> MacTimelineSources::readStateRows(StoreReader& reader)
{
    auto fetched = reader.fetchValues(liveRows(QStringLiteral("CDEventState"), MacTimelineStateRow::fetchedKeys()));
    if (!fetched)
        return readError(fetched.error());
    std::vector<MacTimelineStateRow> rows;
    rows.reserve(fetched->size());
    for (const FetchedValues& values : fetched.value())
        if (auto row = MacTimelineStateRow::of(values, std::int64_t(rows.size())))
            rows.push_back(std::move(*row));
    return rows;
}

Result<QHash<Uuid, std::int64_t>> MacTimelineSources::readTodoSortOrders(StoreReader& reader)
{
    auto fetched = reader.fetchValues(liveRows(QStringLiteral("CDTodo"), {QStringLiteral("id"), QStringLiteral("sortOrder")}));
    if (!fetched)
        return readError(fetched.error());
    QHash<Uuid, std::int64_t> orders;
    for (const FetchedValues& values : fetched.value()) {
        const auto id = values.value(u"id").toUuid();
        const auto order = values.value(u"sortOrder").toInteger();
        if (id && order && *order >= INT32_MIN && *order <= INT32_MAX)
            orders.insert(*id, *order);
    }
    return orders;
}

Date MacTimelineSources::openDayAt(Date now, const Calendar& calendar, int boundaryHour)
{
    const Date today = calendar.startOfDay(now);
    if (calendar.component(CalendarComponent::hour, now) < boundaryHour)
        return calendar.date(CalendarComponent::day, -1, today).value_or(today);
    return today;
}

MacTimelineSources MacTimelineSources::live(const CalendarStore* store, StoreContainer& container)
{
    MacTimelineSources sources;
    sources.calendar = [] { return Calendar::current(); };
    sources.scope = [] {
        const EventKitManager* manager = EventKitManager::shared();
        return manager ? manager->readScope() : MacTimelineScope{};
    };
    sources.events = [store](Date from, Date to, const MacTimelineScope& scope,
                             const QString& untitled) -> Result<std::vector<CalendarEventSnapshot>> {
        if (!store)
            return std::vector<CalendarEventSnapshot>{};
        return OffMainCalendarReads::eventSnapshots(*store, from, to, scope, untitled);
    };
    StoreContainer* containerPointer = &container;
    sources.stateRows = [containerPointer] {
        return readInBackgroundContext<std::vector<MacTimelineStateRow>>(containerPointer->storePath(),
                                                                         containerPointer->model(), readStateRows);
    };
    sources.todoSortOrders = [containerPointer] {
        return readInBackgroundContext<QHash<Uuid, std::int64_t>>(containerPointer->storePath(),
                                                                  containerPointer->model(), readTodoSortOrders);
    };
    sources.openDay = [](const Calendar& calendar) {
        return openDayAt(Clock::current().now(), calendar, cachedLateCheckoutHour());
    };
    sources.servesDesignFixture = true;
    auto pool = std::make_shared<QThreadPool>();
    pool->setMaxThreadCount(2);
    sources.run = [pool](MacTimelinePriority priority, std::function<void()> work) {
        pool->start(std::move(work), priority == MacTimelinePriority::userInitiated ? 1 : 0);
    };
    return sources;
}

} // namespace tev
