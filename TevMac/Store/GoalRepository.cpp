#include "TevMac/Store/GoalRepository.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Calendar.h"
#include "TevMac/Models/HabitNoteDraft.h"
#include "TevMac/Store/LateCheckoutHour.h"
#include "TevMac/Store/GoalHabitRowValues.h"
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

Result<std::vector<Row<CDGoal>>> GoalRepository::fetch(const FetchRequest& request)
{
    return repository::rowsOf<CDGoal>(context(), request);
}

Result<qint64> GoalRepository::count(const Predicate& predicate)
{
    return repository::countOf(context(), CDGoal::fetchRequest().where(predicate));
}

Result<qint64> GoalRepository::completedGoalCount()
{
    return count(live() && Predicate::equals(QStringLiteral("isCompleted"), true));
}

Result<qint64> GoalRepository::completedGoalCount(GoalKind ofKind)
{
    const Predicate kind = ofKind == GoalKind::goal
        ? (Predicate::isNull(QStringLiteral("kind")) || Predicate::notEquals(QStringLiteral("kind"), kCountdown))
        : Predicate::equals(QStringLiteral("kind"), kCountdown);
    return count(live() && Predicate::equals(QStringLiteral("isCompleted"), true) && kind);
}

Result<std::vector<Row<CDGoal>>> GoalRepository::dirtyGoalRows()
{
    return repository::dirtyRows<CDGoal>(context());
}

Result<std::vector<Row<CDGoal>>> GoalRepository::pendingGoalDeletes()
{
    return repository::pendingDeletes<CDGoal>(context());
}

Result<Row<CDGoal>> GoalRepository::goalRowIncludingDeleted(const Uuid& id)
{
    return repository::documentRow<CDGoal>(context(), id, true);
}

Result<Row<CDGoal>> GoalRepository::goalRow(const Uuid& id)
{
    return repository::documentRow<CDGoal>(context(), id, false);
}

Result<std::vector<Row<CDGoal>>> GoalRepository::goalRowsByDate()
{
    return fetch(CDGoal::fetchRequest().where(live()).sortedBy(kEventDate));
}

Result<std::vector<Goal>> GoalRepository::fetchGoals()
{
    auto rows = repository::valuesOf(context(), CDGoal::fetchRequest().where(live()).sortedBy(kEventDate).properties(
        {kId, QStringLiteral("title"), kEventDate, QStringLiteral("createdAt"), QStringLiteral("lastModified"),
         QStringLiteral("isCompleted"), QStringLiteral("completedAt"), QStringLiteral("kind"), QStringLiteral("updatesJSON")}));
    if (!rows)
        return rows.error();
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

Result<std::vector<LightweightGoal>> GoalRepository::widgetGoals()
{
    auto rows = repository::valuesOf(context(), CDGoal::fetchRequest().where(live()).sortedBy(kEventDate).properties(
        {kId, QStringLiteral("title"), QStringLiteral("createdAt"), kEventDate, QStringLiteral("isCompleted"),
         QStringLiteral("completedAt"), QStringLiteral("kind")}));
    if (!rows)
        return rows.error();
    std::vector<LightweightGoal> goals;
    for (const auto& values : rows.value())
        if (auto goal = lightweightGoalFromFetchedValues(values))
            goals.push_back(std::move(*goal));
    return goals;
}

bool GoalRepository::insertGoal(const Goal& goal)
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
    return true;
}

bool GoalRepository::updateGoal(const Uuid& id, const std::optional<QString>& title, std::optional<Date> eventDate)
{
    const auto found = goalRow(id);
    if (!found || !found.value())
        return false;
    const auto& row = found.value();
    if (title)
        row->setTitle(*title);
    if (eventDate) {
        const Calendar calendar = Calendar::current();
        const Date stored = row->eventDate().value_or(Date::distantPast());
        if (!calendar.isDate(stored, *eventDate))
            row->setEventDate(calendar.startOfDay(*eventDate));
    }
    // An edit of the live row is stamped even when it redates within the same day.
    repository::stampAndSave(m_manager, *row);
    return true;
}

bool GoalRepository::completeGoal(const Uuid& id, std::optional<Date> day)
{
    const auto found = goalRow(id);
    if (!found || !found.value() || found.value()->isCompleted())
        return false;
    const auto& row = found.value();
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
    repository::stampAndSave(m_manager, *row);
    return true;
}

bool GoalRepository::setGoalCompletionDate(const Uuid& id, Date day)
{
    const auto found = goalRow(id);
    if (!found || !found.value() || !found.value()->isCompleted())
        return false;
    const auto& row = found.value();
    const Date completedAt = Calendar::current().startOfDay(day);
    if (row->completedAt() == completedAt)
        return false;
    row->setCompletedAt(completedAt);
    repository::stampAndSave(m_manager, *row);
    return true;
}

bool GoalRepository::reopenGoal(const Uuid& id)
{
    const auto found = goalRow(id);
    if (!found || !found.value() || !found.value()->isCompleted())
        return false;
    const auto& row = found.value();
    row->setIsCompleted(false);
    row->setCompletedAt(std::nullopt);
    repository::stampAndSave(m_manager, *row);
    return true;
}

bool GoalRepository::restoreGoalCompletion(const Uuid& id, Date completedAt)
{
    const auto found = goalRow(id);
    if (!found || !found.value() || found.value()->isCompleted())
        return false;
    const auto& row = found.value();
    row->setIsCompleted(true);
    row->setCompletedAt(completedAt);
    repository::stampAndSave(m_manager, *row);
    return true;
}

bool GoalRepository::deleteGoal(const Uuid& id)
{
    const auto found = goalRow(id);
    if (!found || !found.value())
        return false;
    const auto& row = found.value();
    row->setMarkedAsDeleted(true);
    repository::stampAndSave(m_manager, *row);
    return true;
}

Result<Goal> GoalRepository::writeNotes(const Uuid& id, const HabitNoteListEdit& make)
{
    const auto found = goalRow(id);
    if (!found)
        return found.error();
    const auto& row = found.value();
    if (!row)
        return noLiveRow();
    const auto edited = HabitNoteColumn::read(row->updatesJSON()).edited(make);
    if (!edited)
        return edited.error();
    row->setUpdatesJSON(edited.value());
    repository::stampAndSave(m_manager, *row);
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

bool GoalRepository::saveGoalNoteDraft(const Uuid& id, const std::optional<Uuid>& noteId, const std::optional<QString>& text)
{
    const auto found = goalRow(id);
    if (!found || !found.value())
        return false;
    const auto& row = found.value();
    const auto next = HabitNoteDraft::settingWords(noteId, text, row->updateDraftJSON(), row->updatesJSON());
    if (next == row->updateDraftJSON())
        return false;
    row->setUpdateDraftJSON(next);
    m_manager.save(SaveOrigin::localHeld);
    return true;
}

Result<std::optional<std::vector<HabitNote>>> GoalRepository::mergedGoalUpdates(
    const Uuid& id, const std::optional<std::vector<HabitNote>>& incoming)
{
    const auto found = goalRowIncludingDeleted(id);
    if (!found)
        return found.error();
    const auto& row = found.value();
    return HabitNote::merged(HabitNote::decodeList(row ? row->updatesJSON() : std::nullopt), incoming);
}

Result<void> GoalRepository::upsertGoal(const Goal& fromCloud, qint32 serverVersion, bool deferSave, bool needsSync)
{
    const QString kind = fromCloud.unknownKind.value_or(storedKind(fromCloud.kind));
    const auto pulled = repository::pulledRow<CDGoal>(context(), QStringLiteral("goal"), fromCloud.id, fromCloud.createdAt,
                                                      serverVersion);
    if (!pulled)
        return pulled.error();
    const auto& row = pulled->row;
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
    return {};
}

} // namespace tev
