#include "TevMac/Store/HabitCompletionRepository.h"
#include "TevMac/Store/RepositoryRows.h"

#include "TevMac/Store/RepositoryRows.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Calendar.h"

namespace tev {

namespace {

using repository::kId;
using repository::kDeleted;
using repository::kNeedsSync;

const QString kHabitId = QStringLiteral("habitId");
const QString kDate = QStringLiteral("date");

Predicate liveOfHabit(const Uuid& habitId)
{
    return Predicate::equals(kDeleted, false) && Predicate::equals(kHabitId, habitId);
}

} // namespace

std::pair<Date, Date> habitCompletionDayBounds(Date date)
{
    return repository::dayBounds(date);
}

Result<std::vector<Row<CDHabitCompletion>>> HabitCompletionRepository::fetch(const FetchRequest& request)
{
    return repository::rowsOf<CDHabitCompletion>(context(), request);
}

Result<std::vector<Row<CDHabitCompletion>>> HabitCompletionRepository::dirtyHabitCompletionRows()
{
    return repository::dirtyRows<CDHabitCompletion>(context());
}

Result<std::vector<Row<CDHabitCompletion>>> HabitCompletionRepository::pendingHabitCompletionDeletes()
{
    return repository::pendingDeletes<CDHabitCompletion>(context());
}

Result<qint64> HabitCompletionRepository::habitCompletionCount()
{
    return repository::countOf(context(), CDHabitCompletion::fetchRequest().where(Predicate::equals(kDeleted, false)));
}

Result<Row<CDHabitCompletion>> HabitCompletionRepository::habitCompletionRow(const Uuid& id)
{
    auto row = context().fetchFirst<CDHabitCompletion>(CDHabitCompletion::fetchRequest().where(Predicate::equals(kId, id)));
    if (!row)
        return row.error().toError();
    return Row<CDHabitCompletion>(row.value());
}

Result<std::vector<Row<CDHabitCompletion>>> HabitCompletionRepository::habitCompletionRows(const Uuid& habitId, Date day,
                                                                                           int limit)
{
    const auto [start, end] = habitCompletionDayBounds(day);
    FetchRequest request = CDHabitCompletion::fetchRequest().where(
        liveOfHabit(habitId) && Predicate::greaterOrEqual(kDate, start) && Predicate::less(kDate, end));
    if (limit > 0)
        request.limit(limit);
    return fetch(request);
}

Result<std::vector<Row<CDHabitCompletion>>> HabitCompletionRepository::habitCompletionRows(const Uuid& habitId, Date from,
                                                                                           Date to)
{
    const Date start = habitCompletionDayBounds(from).first;
    const Date end = habitCompletionDayBounds(to).first;
    return fetch(CDHabitCompletion::fetchRequest()
                     .where(liveOfHabit(habitId) && Predicate::greaterOrEqual(kDate, start) && Predicate::less(kDate, end))
                     .sortedBy(kDate));
}

Result<std::set<Date>> HabitCompletionRepository::completionDates(const Uuid& ofHabit)
{
    auto rows = repository::valuesOf(context(), CDHabitCompletion::fetchRequest().where(liveOfHabit(ofHabit)).properties({kDate}));
    if (!rows)
        return rows.error();
    std::set<Date> days;
    const Calendar calendar = Calendar::current();
    for (const auto& values : rows.value())
        if (const auto date = values.value(kDate).toDate())
            days.insert(calendar.startOfDay(*date));
    return days;
}

Row<CDHabitCompletion> HabitCompletionRepository::addHabitCompletion(const Uuid& habitId, Date day)
{
    const Date start = habitCompletionDayBounds(day).first;
    auto existing = habitCompletionRows(habitId, start, 1);
    if (!existing)
        return nullptr;
    if (!existing.value().empty())
        return existing.value().front();
    auto row = context().insert<CDHabitCompletion>();
    row->setId(Uuid::create());
    row->setHabitId(habitId);
    row->setDate(start);
    row->setCreatedAt(Clock::current().now());
    row->setNeedsSync(true);
    row->setMarkedAsDeleted(false);
    m_manager.save(SaveOrigin::local);
    return row;
}

int HabitCompletionRepository::removeHabitCompletion(const Uuid& habitId, Date day)
{
    int found = 0;
    for (const auto& row : habitCompletionRows(habitId, day).valueOr({})) {
        const auto id = row->id();
        if (!id)
            continue;
        ++found;
        if (auto again = habitCompletionRow(*id).valueOr(nullptr)) {
            again->setMarkedAsDeleted(true);
            again->setNeedsSync(true);
            m_manager.save(SaveOrigin::local);
        }
    }
    return found;
}

QSet<Uuid> HabitCompletionRepository::softDeleteHabitCompletions(const Uuid& habitId)
{
    QSet<Uuid> ids;
    const auto fetched = fetch(CDHabitCompletion::fetchRequest().where(liveOfHabit(habitId)));
    if (!fetched || fetched.value().empty())
        return ids;
    for (const auto& row : fetched.value()) {
        row->setMarkedAsDeleted(true);
        row->setNeedsSync(true);
        if (const auto id = row->id())
            ids.insert(*id);
    }
    m_manager.save(SaveOrigin::local);
    return ids;
}

void HabitCompletionRepository::reassignHabitCompletions(const Uuid& from, const Uuid& to)
{
    for (const auto& row : fetch(CDHabitCompletion::fetchRequest().where(Predicate::equals(kHabitId, from))).valueOr({})) {
        row->setHabitId(to);
        row->setNeedsSync(true);
    }
}

std::optional<HabitCompletionPageIndex> HabitCompletionPageIndex::make(CoreDataManager& manager,
                                                                       const std::vector<std::pair<Uuid, Date>>& entries)
{
    HabitCompletionPageIndex index;
    if (entries.empty())
        return index;
    std::optional<Date> from, to;
    QSet<Uuid> habitIds;
    for (const auto& [habitId, date] : entries) {
        const auto [start, end] = habitCompletionDayBounds(date);
        if (!from || start < *from)
            from = start;
        if (!to || end > *to)
            to = end;
        habitIds.insert(habitId);
    }
    auto rows = manager.viewContext().fetch<CDHabitCompletion>(CDHabitCompletion::fetchRequest().where(
        Predicate::in(kHabitId, habitIds.values()) && Predicate::greaterOrEqual(kDate, *from) && Predicate::less(kDate, *to)));
    if (!rows)
        return std::nullopt;
    for (const auto& row : rows.value()) {
        const auto habitId = row->habitId();
        const auto date = row->date();
        if (habitId && date)
            index.rows[Key{*habitId, habitCompletionDayBounds(*date).first}].push_back(row);
    }
    return index;
}

bool HabitCompletionRepository::insertHabitCompletion(const Uuid& habitId, Date date, HabitCompletionPageIndex& index)
{
    const HabitCompletionPageIndex::Key key{habitId, habitCompletionDayBounds(date).first};
    if (!index.rows.value(key).empty())
        return false;
    auto row = context().insert<CDHabitCompletion>();
    row->setId(Uuid::create());
    row->setHabitId(habitId);
    row->setDate(key.day);
    row->setCreatedAt(Clock::current().now());
    row->setNeedsSync(false);
    row->setMarkedAsDeleted(false);
    index.rows[key] = {row};
    return true;
}

bool HabitCompletionRepository::deleteHabitCompletionRows(const Uuid& habitId, Date date, HabitCompletionPageIndex& index)
{
    const HabitCompletionPageIndex::Key key{habitId, habitCompletionDayBounds(date).first};
    const auto rows = index.rows.value(key);
    if (rows.empty())
        return false;
    for (const auto& row : rows)
        if (row->needsSync())
            return false;
    for (const auto& row : rows)
        context().deleteObject(row);
    index.rows.remove(key);
    return true;
}

} // namespace tev
