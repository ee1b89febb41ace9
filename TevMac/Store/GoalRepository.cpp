#include "TevMac/Store/GoalRepository.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Calendar.h"
#include "TevMac/Models/HabitNoteDraft.h"
#include "TevMac/Store/LateCheckoutHour.h"
#include "TevMac/Store/NoteRepository.h"
#include "TevMac/Store/RepositoryRowValues.h"
#include "TevMac/Store/RepositoryRows.h"

#include <QSet>

namespace tev {

namespace {

using repository::kId;
using repository::kDeleted;
using repository::kNeedsSync;
using repository::live;

const QString kEventDate = QStringLiteral("eventDate");
const QString kCountdown = QStringLiteral("countdown");


QString storedKind(GoalKind kind)
{
    return kind == GoalKind::countdown ? kCountdown : QStringLiteral("goal");
}

Error noLiveRow()
{
    return Error{QStringLiteral("no_live_row"), QStringLiteral("The goal no longer exists.")};
}

} // namespace

std::optional<LightweightGoal> lightweightGoalFromFetchedValues(const FetchedValues& values)
{
    const auto id = values.value(u"id").toUuid();
    if (!id)
        return std::nullopt;
    const Date now = Clock::current().now();
    LightweightGoal goal;
    goal.id = *id;
    goal.title = values.value(u"title").toString().value_or(QString());
    goal.createdAt = values.value(u"createdAt").toDate().value_or(now);
    goal.eventDate = values.value(u"eventDate").toDate().value_or(now);
    goal.isCompleted = values.value(u"isCompleted").toBool().value_or(false);
    goal.completedAt = values.value(u"completedAt").toDate();
    goal.kind = values.value(u"kind").toString() == kCountdown ? GoalKind::countdown : GoalKind::goal;
    return goal;
}

std::vector<Row<CDGoal>> GoalRepository::fetch(const FetchRequest& request)
{
    auto rows = context().fetch<CDGoal>(request);
    if (!rows)
        return {};
    return std::move(rows.value());
}

qint64 GoalRepository::count(const Predicate& predicate)
{
    auto n = context().count(CDGoal::fetchRequest().where(predicate));
    return n ? n.value() : 0;
}

qint64 GoalRepository::completedGoalCount()
{
    return count(live() && Predicate::equals(QStringLiteral("isCompleted"), true));
}

qint64 GoalRepository::completedGoalCount(GoalKind ofKind)
{
    const Predicate kind = ofKind == GoalKind::goal
        ? (Predicate::isNull(QStringLiteral("kind")) || Predicate::notEquals(QStringLiteral("kind"), kCountdown))
        : Predicate::equals(QStringLiteral("kind"), kCountdown);
    return count(live() && Predicate::equals(QStringLiteral("isCompleted"), true) && kind);
}

std::vector<Row<CDGoal>> GoalRepository::dirtyGoalRows()
{
    return fetch(CDGoal::fetchRequest().where(Predicate::equals(kNeedsSync, true) && live()));
}

std::vector<Row<CDGoal>> GoalRepository::pendingGoalDeletes()
{
    return fetch(CDGoal::fetchRequest().where(Predicate::equals(kNeedsSync, true) && Predicate::equals(kDeleted, true)));
}

Row<CDGoal> GoalRepository::goalRowIncludingDeleted(const Uuid& id)
{
    return repository::documentRow<CDGoal>(context(), id, true);
}

Row<CDGoal> GoalRepository::goalRow(const Uuid& id)
{
    return repository::documentRow<CDGoal>(context(), id, false);
}

std::vector<Row<CDGoal>> GoalRepository::goalRowsByDate()
{
    return fetch(CDGoal::fetchRequest().where(live()).sortedBy(kEventDate));
}

std::vector<Goal> GoalRepository::fetchGoals()
{
    auto rows = context().fetchValues(CDGoal::fetchRequest().where(live()).sortedBy(kEventDate).properties(
        {kId, QStringLiteral("title"), kEventDate, QStringLiteral("createdAt"), QStringLiteral("lastModified"),
         QStringLiteral("isCompleted"), QStringLiteral("completedAt"), QStringLiteral("kind"), QStringLiteral("updatesJSON")}));
    if (!rows)
        return {};
    std::vector<Goal> goals;
    QSet<Uuid> seen;
    for (const auto& values : rows.value()) {
        Goal goal = repository::goalValue(values);
        if (seen.contains(goal.id))
            continue;
        seen.insert(goal.id);
        goals.push_back(std::move(goal));
    }
    return goals;
}

std::vector<LightweightGoal> GoalRepository::widgetGoals()
{
    auto rows = context().fetchValues(CDGoal::fetchRequest().where(live()).sortedBy(kEventDate).properties(
        {kId, QStringLiteral("title"), QStringLiteral("createdAt"), kEventDate, QStringLiteral("isCompleted"),
         QStringLiteral("completedAt"), QStringLiteral("kind")}));
    if (!rows)
        return {};
    std::vector<LightweightGoal> goals;
    for (const auto& values : rows.value())
        if (auto goal = lightweightGoalFromFetchedValues(values))
            goals.push_back(std::move(*goal));
    return goals;
}

void GoalRepository::stampAndSave(CDGoal& row)
{
    row.setLastModified(Clock::current().now());
    row.setNeedsSync(true);
    m_manager.save(SaveOrigin::local);
}

void GoalRepository::insertGoal(const Goal& goal)
{
    auto row = context().insert<CDGoal>();
    row->setId(goal.id);
    row->setTitle(goal.title);
    row->setCreatedAt(goal.createdAt);
    row->setLastModified(goal.lastModified);
    row->setIsCompleted(goal.isCompleted);
    row->setCompletedAt(goal.completedAt);
    row->setEventDate(Calendar::current().startOfDay(goal.eventDate));
    row->setKind(storedKind(goal.kind));
    row->setUpdatesJSON(HabitNote::encodeList(goal.updates));
    row->setNeedsSync(true);
    row->setMarkedAsDeleted(false);
    m_manager.save(SaveOrigin::local);
}

void GoalRepository::updateGoal(const Uuid& id, const std::optional<QString>& title, std::optional<Date> eventDate)
{
    auto row = goalRow(id);
    if (!row)
        return;
    if (title)
        row->setTitle(*title);
    if (eventDate) {
        const Calendar calendar = Calendar::current();
        const Date stored = row->eventDate().value_or(Date::distantPast());
        if (!calendar.isDate(stored, *eventDate))
            row->setEventDate(calendar.startOfDay(*eventDate));
    }
    stampAndSave(*row);
}

void GoalRepository::completeGoal(const Uuid& id, std::optional<Date> day)
{
    auto row = goalRow(id);
    if (!row || row->isCompleted())
        return;
    row->setIsCompleted(true);
    const Calendar calendar = Calendar::current();
    if (day) {
        row->setCompletedAt(calendar.startOfDay(*day));
    } else {
        const Date now = Clock::current().now();
        Date open = calendar.startOfDay(now);
        if (calendar.component(CalendarComponent::hour, now) < cachedLateCheckoutHour())
            open = calendar.date(CalendarComponent::day, -1, open).value_or(open);
        if (calendar.isDate(open, now)) {
            row->setCompletedAt(now);
        } else if (const auto next = calendar.date(CalendarComponent::day, 1, open)) {
            row->setCompletedAt(next->addingSeconds(-1));
        } else {
            row->setCompletedAt(now);
        }
    }
    stampAndSave(*row);
}

void GoalRepository::setGoalCompletionDate(const Uuid& id, Date day)
{
    auto row = goalRow(id);
    if (!row || !row->isCompleted())
        return;
    row->setCompletedAt(Calendar::current().startOfDay(day));
    stampAndSave(*row);
}

void GoalRepository::reopenGoal(const Uuid& id)
{
    auto row = goalRow(id);
    if (!row || !row->isCompleted())
        return;
    row->setIsCompleted(false);
    row->setCompletedAt(std::nullopt);
    stampAndSave(*row);
}

Result<Goal> GoalRepository::writeNotes(const Uuid& id, const HabitNoteListEdit& make)
{
    auto row = goalRow(id);
    if (!row)
        return noLiveRow();
    const auto stored = HabitNoteColumn::read(row->updatesJSON()).editableNotes();
    if (!stored)
        return stored.error();
    std::vector<HabitNote> notes = make(stored.value());
    HabitNote::sortInStoredOrder(notes);
    row->setUpdatesJSON(HabitNote::encodeList(notes));
    stampAndSave(*row);
    return repository::goalValue(*row);
}

Result<Goal> GoalRepository::addGoalUpdate(const Uuid& id, const QString& text)
{
    return writeNotes(id, [&](const std::optional<std::vector<HabitNote>>& stored) {
        return HabitNote::appending(text, stored, Clock::current().now());
    });
}

Result<Goal> GoalRepository::editGoalUpdates(const Uuid& id, const HabitNoteListEdit& edit)
{
    return writeNotes(id, edit);
}

void GoalRepository::saveGoalNoteDraft(const Uuid& id, const std::optional<Uuid>& noteId, const std::optional<QString>& text)
{
    auto row = goalRow(id);
    if (!row)
        return;
    QSet<Uuid> visible;
    for (const auto& note : HabitNote::visible(HabitNote::decodeList(row->updatesJSON())))
        visible.insert(note.id);
    std::optional<HabitNoteDraft> draft;
    if (text)
        draft = HabitNoteDraft{noteId, *text};
    const auto next = HabitNoteDraft::replacing(draft, noteId, row->updateDraftJSON(), visible);
    if (next == row->updateDraftJSON())
        return;
    row->setUpdateDraftJSON(next);
    m_manager.save(SaveOrigin::localHeld);
}

std::optional<std::vector<HabitNote>> GoalRepository::mergedGoalUpdates(const Uuid& id,
                                                                        const std::optional<std::vector<HabitNote>>& incoming)
{
    std::optional<std::vector<HabitNote>> stored;
    if (auto row = goalRowIncludingDeleted(id))
        stored = HabitNote::decodeList(row->updatesJSON());
    return HabitNote::merged(stored, incoming);
}

void GoalRepository::upsertGoal(const Goal& fromCloud, qint32 serverVersion, bool deferSave, bool needsSync)
{
    const QString kind = fromCloud.unknownKind.value_or(storedKind(fromCloud.kind));
    auto row = goalRowIncludingDeleted(fromCloud.id);
    if (row) {
        if (row->markedAsDeleted()) {
            row->setMarkedAsDeleted(false);
            NoteRepository::reportTombstoneResurrect(QStringLiteral("goal"), fromCloud.id, serverVersion);
        }
    } else {
        row = context().insert<CDGoal>();
        row->setId(fromCloud.id);
        row->setCreatedAt(fromCloud.createdAt);
        row->setMarkedAsDeleted(false);
    }
    row->setTitle(fromCloud.title);
    row->setEventDate(fromCloud.eventDate);
    row->setLastModified(fromCloud.lastModified);
    row->setIsCompleted(fromCloud.isCompleted);
    row->setCompletedAt(fromCloud.completedAt);
    row->setKind(kind);
    row->setUpdatesJSON(HabitNote::encodeList(fromCloud.updates));
    row->setNeedsSync(needsSync);
    row->setServerVersion(serverVersion);
    if (!deferSave)
        m_manager.save(SaveOrigin::cloud);
}

} // namespace tev
