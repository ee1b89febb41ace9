#include "TevMac/Store/HabitRepository.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Models/HabitNoteDraft.h"
#include "TevMac/Store/OldHabitCalendar.h"
#include "TevMac/Store/GoalHabitRowValues.h"
#include "TevMac/Store/RepositoryRows.h"

#include <QMutex>
#include <limits>

namespace tev {

namespace {

using repository::kId;
using repository::kDeleted;
using repository::kNeedsSync;
using repository::live;

const QString kSortOrder = QStringLiteral("sortOrder");


Predicate activeHabits()
{
    return live() && Predicate::equals(QStringLiteral("isArchived"), false);
}

std::optional<qint64> storedTarget(const std::optional<std::int64_t>& target)
{
    if (target && *target >= 1)
        return *target;
    return std::nullopt;
}

void writeSyncedFields(CDHabit& row, const Habit& habit)
{
    row.setTitle(habit.title);
    row.setLastModified(habit.lastModified);
    row.setIsArchived(habit.isArchived);
    row.setArchivedAt(habit.archivedAt);
    row.setSortOrder(habit.sortOrder);
    row.setScheduledWeekdays(Habit::weekdaysColumnText(habit.scheduledWeekdays));
    row.setTargetDays(storedTarget(habit.targetDays));
    row.setNotesJSON(HabitNote::encodeList(habit.notes));
    row.setSlipDays(HabitSlipDay::encodeList(habit.slipDays ? std::optional(HabitSlipDay::folded(*habit.slipDays)) : std::nullopt));
    row.setQuitJSON(QuitState::jsonData(habit.quitState()));
    row.setCalendarSeries(habit.calendarSeries);
}

Error noLiveQuitRow()
{
    return Error{QStringLiteral("no_live_row"), QStringLiteral("The habit no longer exists or keeps no quit record.")};
}

} // namespace

void retireLegacyKeptSinceKeys(UserDefaults& defaults, bool hadHabitsToRepair)
{
    bool hadLegacy = false;
    for (const QString& key : {QStringLiteral("TevBreakHabitKeptSince"), QStringLiteral("TevBreakHabitKeptSinceLegacyFolded")}) {
        if (defaults.object(key).isValid()) {
            defaults.removeObject(key);
            hadLegacy = true;
        }
    }
    if (!hadLegacy && !hadHabitsToRepair)
        return;
    const QString prefix = QStringLiteral("TevBreakHabitKeptSince.");
    const QVariantMap all = defaults.dictionaryRepresentation();
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        if (it.key().startsWith(prefix))
            defaults.removeObject(it.key());
}

Result<std::vector<Row<CDHabit>>> HabitRepository::fetch(const FetchRequest& request)
{
    return repository::rowsOf<CDHabit>(context(), request);
}

Result<std::vector<Row<CDHabit>>> HabitRepository::dirtyHabitRows()
{
    return repository::dirtyRows<CDHabit>(context());
}

Result<std::vector<Row<CDHabit>>> HabitRepository::pendingHabitDeletes()
{
    return repository::pendingDeletes<CDHabit>(context());
}

Result<Row<CDHabit>> HabitRepository::habitRowIncludingDeleted(const Uuid& id)
{
    return repository::documentRow<CDHabit>(context(), id, true);
}

Result<Row<CDHabit>> HabitRepository::habitRow(const Uuid& id)
{
    return repository::documentRow<CDHabit>(context(), id, false);
}

bool HabitRepository::purgeHabit(const Uuid& id, bool deferSave)
{
    auto habits = context().fetch<CDHabit>(CDHabit::fetchRequest().where(Predicate::equals(kId, id)));
    if (!habits)
        return false;
    bool deleted = false;
    for (const auto& row : habits.value()) {
        context().deleteObject(row);
        deleted = true;
    }
    if (auto checkIns = context().fetch<CDHabitCompletion>(
            CDHabitCompletion::fetchRequest().where(Predicate::equals(QStringLiteral("habitId"), id)))) {
        for (const auto& row : checkIns.value()) {
            context().deleteObject(row);
            deleted = true;
        }
    }
    if (!deferSave)
        m_manager.save(SaveOrigin::local);
    return deleted;
}

void HabitRepository::purgeHabitRow(const Row<CDHabit>& row, bool deferSave)
{
    if (!row)
        return;
    if (const auto id = row->id()) {
        if (auto checkIns = context().fetch<CDHabitCompletion>(
                CDHabitCompletion::fetchRequest().where(Predicate::equals(QStringLiteral("habitId"), *id))))
            for (const auto& checkIn : checkIns.value())
                context().deleteObject(checkIn);
    }
    context().deleteObject(row);
    if (!deferSave)
        m_manager.save(SaveOrigin::local);
}

Result<std::optional<std::vector<HabitNote>>> HabitRepository::mergedHabitNotes(
    const Uuid& id, const std::optional<std::vector<HabitNote>>& incoming)
{
    const auto found = habitRowIncludingDeleted(id);
    if (!found)
        return found.error();
    const auto& row = found.value();
    return HabitNote::merged(HabitNote::decodeList(row ? row->notesJSON() : std::nullopt), incoming);
}

Result<std::optional<std::vector<HabitSlipDay>>> HabitRepository::mergedSlipDays(
    const Uuid& habitId, const std::optional<std::vector<HabitSlipDay>>& incoming)
{
    const auto found = habitRowIncludingDeleted(habitId);
    if (!found)
        return found.error();
    std::optional<std::vector<HabitSlipDay>> stored;
    if (const auto& row = found.value())
        stored = HabitSlipDay::decodeList(row->slipDays());
    if (!stored && !incoming)
        return std::optional<std::vector<HabitSlipDay>>();
    std::vector<HabitSlipDay> all = stored.value_or(std::vector<HabitSlipDay>{});
    if (incoming)
        all.insert(all.end(), incoming->begin(), incoming->end());
    return std::optional<std::vector<HabitSlipDay>>(HabitSlipDay::folded(all));
}

std::optional<Uuid> HabitRepository::resolvedCalendarSeries(const Uuid& habitId, const std::optional<Uuid>& incoming)
{
    // Read after the upsert's own lookup succeeded; a failure here keeps the pulled series.
    auto row = habitRowIncludingDeleted(habitId).valueOr(nullptr);
    const auto local = row ? row->calendarSeries() : std::nullopt;
    if (!local)
        return incoming;
    if (!incoming || *incoming == *local)
        return local;
    const int localGeneration = OldHabitCalendar::generation(*local, habitId).value_or(-1);
    const int pulledGeneration = OldHabitCalendar::generation(*incoming, habitId).value_or(-1);
    if (localGeneration != pulledGeneration)
        return localGeneration > pulledGeneration ? local : incoming;
    return local->uuidString() >= incoming->uuidString() ? local : incoming;
}

std::optional<Uuid> HabitRepository::pendingCalendarSeries(const CDHabit& row)
{
    const auto series = row.calendarSeries();
    if (!series || row.markedAsDeleted())
        return std::nullopt;
    auto todo = context().fetchFirst<CDTodo>(CDTodo::fetchRequest().where(Predicate::equals(kId, *series)));
    if (!todo || !todo.value() || todo.value()->markedAsDeleted() || todo.value()->serverVersion() != 0)
        return std::nullopt;
    return series;
}

Result<void> HabitRepository::upsertHabit(const Habit& fromCloud, qint32 serverVersion, bool deferSave, bool notesDiffer,
                                          bool slipDaysDiffer, bool quitDiffers)
{
    const auto pulled = repository::pulledRow<CDHabit>(context(), QStringLiteral("habit"), fromCloud.id, fromCloud.createdAt,
                                                       serverVersion);
    if (!pulled)
        return pulled.error();
    const auto& row = pulled->row;
    writeSyncedFields(*row, fromCloud);
    // A new row holds nothing the pulled document lacks.
    row->setNeedsSync(!pulled->created && (notesDiffer || slipDaysDiffer || quitDiffers));
    row->setServerVersion(serverVersion);
    if (!deferSave)
        m_manager.save(SaveOrigin::cloud);
    return {};
}

void HabitRepository::insertHabit(const Habit& habit)
{
    // Taken before the insert so that the new row (order 0 until set) does not count itself.
    const qint32 order = habit.sortOrder != 0 ? habit.sortOrder : nextHabitSortOrder();
    auto row = context().insert<CDHabit>();
    row->setId(habit.id);
    row->setTitle(habit.title);
    row->setCreatedAt(habit.createdAt);
    row->setLastModified(habit.lastModified);
    row->setIsArchived(habit.isArchived);
    row->setArchivedAt(habit.archivedAt);
    row->setMarkedAsDeleted(false);
    row->setSortOrder(order);
    row->setScheduledWeekdays(Habit::weekdaysColumnText(habit.scheduledWeekdays));
    row->setTargetDays(std::nullopt);
    row->setSlipDays(std::nullopt);
    row->setQuitJSON(QuitState::jsonData(habit.quitState()));
    row->setCalendarSeries(habit.calendarSeries);
    row->setNeedsSync(true);
    m_manager.save(SaveOrigin::local);
}

qint32 HabitRepository::nextHabitSortOrder()
{
    auto rows = context().fetchValues(CDHabit::fetchRequest().where(activeHabits()).properties({kSortOrder}));
    if (!rows || rows.value().empty())
        return 0;
    qint64 highest = std::numeric_limits<qint64>::min();
    for (const auto& values : rows.value())
        highest = std::max(highest, values.value(kSortOrder).toInteger().value_or(0));
    if (highest >= std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    return qint32(highest + 1);
}

Result<Habit> HabitRepository::writeNotes(const Uuid& id, const HabitNoteListEdit& make)
{
    const auto found = habitRow(id);
    if (!found)
        return found.error();
    const auto& row = found.value();
    if (!row || !row->quitJSON())
        return noLiveQuitRow();
    const auto edited = HabitNoteColumn::read(row->notesJSON()).edited(make);
    if (!edited)
        return edited.error();
    row->setNotesJSON(edited.value());
    repository::stampAndSave(m_manager, *row);
    return repository::habitValue(*row);
}

Result<Habit> HabitRepository::addHabitNote(const Uuid& id, const QString& text)
{
    return writeNotes(id, [&](const std::optional<std::vector<HabitNote>>& stored) {
        return HabitNote::appending(text, stored, Clock::current().now());
    });
}

Result<Habit> HabitRepository::editHabitNotes(const Uuid& id, const HabitNoteListEdit& edit)
{
    return writeNotes(id, edit);
}

bool HabitRepository::saveHabitNoteDraft(const Uuid& id, const std::optional<Uuid>& noteId, const std::optional<QString>& text)
{
    const auto found = habitRow(id);
    if (!found || !found.value())
        return false;
    const auto& row = found.value();
    const auto next = HabitNoteDraft::settingWords(noteId, text, row->noteDraftJSON(), row->notesJSON());
    if (next == row->noteDraftJSON())
        return false;
    row->setNoteDraftJSON(next);
    m_manager.save(SaveOrigin::localHeld);
    return true;
}

Result<std::vector<Row<CDHabit>>> HabitRepository::habitRowsBySortOrder()
{
    return fetch(CDHabit::fetchRequest().where(live()).sortedBy(kSortOrder));
}

Result<std::vector<Row<CDHabit>>> HabitRepository::activeHabitRows()
{
    return fetch(CDHabit::fetchRequest().where(activeHabits()).sortedBy(kSortOrder));
}

Result<std::vector<Habit>> HabitRepository::fetchHabits()
{
    auto rows = repository::valuesOf(context(), CDHabit::fetchRequest().where(live()).sortedBy(kSortOrder).properties(
        {kId, QStringLiteral("title"), QStringLiteral("createdAt"), QStringLiteral("lastModified"), QStringLiteral("isArchived"),
         QStringLiteral("archivedAt"), kSortOrder, QStringLiteral("scheduledWeekdays"), QStringLiteral("targetDays"),
         QStringLiteral("notesJSON"), QStringLiteral("slipDays"), QStringLiteral("quitJSON"), QStringLiteral("calendarSeries")}));
    if (!rows)
        return rows.error();
    std::vector<Habit> habits;
    QSet<Uuid> seen;
    for (const auto& values : rows.value()) {
        Habit habit = repository::habitValue(values);
        if (seen.contains(habit.id))
            continue;
        seen.insert(habit.id);
        habits.push_back(std::move(habit));
    }
    return habits;
}

bool HabitRepository::archiveHabit(const Uuid& id, Date at)
{
    const auto found = habitRow(id);
    if (!found || !found.value() || found.value()->isArchived())
        return false;
    const auto& row = found.value();
    row->setIsArchived(true);
    row->setArchivedAt(at);
    repository::stampAndSave(m_manager, *row);
    return true;
}

Row<CDHabit> HabitRepository::unarchiveHabit(const Uuid& id)
{
    // Null when nothing changed: a failed lookup, no live row, or not archived.
    auto row = habitRow(id).valueOr(nullptr);
    if (!row || !row->isArchived())
        return nullptr;
    row->setIsArchived(false);
    row->setArchivedAt(std::nullopt);
    row->setSortOrder(nextHabitSortOrder());
    repository::stampAndSave(m_manager, *row);
    return row;
}

Row<CDHabit> HabitRepository::deleteHabit(const Uuid& id)
{
    auto row = habitRow(id).valueOr(nullptr);
    if (!row)
        return nullptr;
    row->setMarkedAsDeleted(true);
    row->setNeedsSync(true);
    row->setLastModified(Clock::current().now());
    m_completionsDeletedWithHabit.insert(id, m_completions.softDeleteHabitCompletions(id));
    m_manager.save(SaveOrigin::local);
    return row;
}

bool HabitRepository::restoreHabit(const Uuid& id)
{
    auto row = habitRowIncludingDeleted(id).valueOr(nullptr);
    if (!row || !row->markedAsDeleted())
        return false;
    row->setMarkedAsDeleted(false);
    row->setNeedsSync(true);
    row->setLastModified(Clock::current().now());
    restoreHabitCompletions(id, m_completionsDeletedWithHabit.take(id));
    m_manager.save(SaveOrigin::local);
    return true;
}

void HabitRepository::restoreHabitCompletions(const Uuid& habitId, const QSet<Uuid>& ids)
{
    if (ids.isEmpty())
        return;
    auto rows = context().fetch<CDHabitCompletion>(CDHabitCompletion::fetchRequest().where(
        Predicate::equals(kDeleted, true) && Predicate::equals(kNeedsSync, true)
        && Predicate::equals(QStringLiteral("habitId"), habitId) && Predicate::in(kId, ids.values())));
    if (!rows)
        return;
    for (const auto& row : rows.value()) {
        row->setMarkedAsDeleted(false);
        row->setNeedsSync(true);
    }
}

std::optional<int> HabitRepository::repairHabitSchedules(UserDefaults& defaults)
{
    static const Predicate repair = live() && Predicate::isNotNull(QStringLiteral("targetDays"));
    auto rows = context().fetch<CDHabit>(CDHabit::fetchRequest().where(repair));
    if (!rows)
        return std::nullopt;
    retireLegacyKeptSinceKeys(defaults, !rows.value().empty());
    if (rows.value().empty())
        return std::nullopt;
    const Date now = Clock::current().now();
    for (const auto& row : rows.value()) {
        if (row->targetDays().value_or(0) > 0)
            row->setScheduledWeekdays(std::nullopt);
        row->setTargetDays(std::nullopt);
        row->setLastModified(now);
        row->setNeedsSync(true);
    }
    m_manager.save(SaveOrigin::local);
    return int(rows.value().size());
}

} // namespace tev
