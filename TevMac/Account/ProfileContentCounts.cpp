#include "TevMac/Account/ProfileContentCounts.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Store/Predicate.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/RepositoryRows.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tev {

namespace {
QString profileCountsKey(const std::optional<Uuid>& userId)
{
    return ProfileContentCounts::syncedPrefix + (userId ? userId->uuidString() : QStringLiteral("_unattributed"));
}

Result<qint64> profileCount(CoreDataManager& store, const QString& entity, const Predicate& extra)
{
    return repository::countOf(store.viewContext(), FetchRequest(entity).where(
                                                        Predicate::equals(QStringLiteral("markedAsDeleted"), false) && extra));
}
} // namespace

Result<ProfileContentCounts> ProfileContentCounts::current(CoreDataManager& store)
{
    const Predicate completed = Predicate::isNotNull(QStringLiteral("completedAt"));
    ProfileContentCounts counts;
    const std::pair<qint64*, Result<qint64>> reads[] = {
        {&counts.todosCompleted, profileCount(store, QStringLiteral("CDTodo"), completed)},
        {&counts.eventsCompleted, profileCount(store, QStringLiteral("CDEventState"), completed)},
        {&counts.habitCheckins, profileCount(store, QStringLiteral("CDHabitCompletion"), Predicate::all())},
        {&counts.goalsCompleted, profileCount(store, QStringLiteral("CDGoal"), Predicate::equals(QStringLiteral("isCompleted"), true))},
        {&counts.notes, profileCount(store, QStringLiteral("CDNote"), Predicate::isNull(QStringLiteral("deletedAt")))},
        {&counts.journalEntries, profileCount(store, QStringLiteral("CDJournalEntry"), Predicate::all())}};
    for (const auto& [field, read] : reads) {
        if (!read)
            return read.error();
        *field = read.value();
    }
    return counts;
}

std::optional<ProfileContentCounts> ProfileContentCounts::lastSynced(const std::optional<Uuid>& userId,
                                                                    const UserDefaults& defaults)
{
    const std::optional<QByteArray> data = defaults.data(profileCountsKey(userId));
    if (!data)
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(*data).object();
    ProfileContentCounts counts;
    const std::pair<const char*, qint64*> fields[] = {
        {"todosCompleted", &counts.todosCompleted}, {"eventsCompleted", &counts.eventsCompleted},
        {"habitCheckins", &counts.habitCheckins},   {"goalsCompleted", &counts.goalsCompleted},
        {"notes", &counts.notes},                   {"journalEntries", &counts.journalEntries}};
    for (const auto& [key, field] : fields) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isDouble())
            return std::nullopt; // all six are required
        *field = value.toInteger();
    }
    return counts;
}

void ProfileContentCounts::recordSynced(const std::optional<Uuid>& userId, UserDefaults& defaults) const
{
    const QJsonObject object{{QStringLiteral("todosCompleted"), todosCompleted},
                             {QStringLiteral("eventsCompleted"), eventsCompleted},
                             {QStringLiteral("habitCheckins"), habitCheckins},
                             {QStringLiteral("goalsCompleted"), goalsCompleted},
                             {QStringLiteral("notes"), notes},
                             {QStringLiteral("journalEntries"), journalEntries}};
    defaults.set(profileCountsKey(userId), QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void ProfileContentCounts::forgetAllSynced(UserDefaults& defaults)
{
    for (const QString& key : defaults.keys(syncedPrefix))
        defaults.removeObject(key);
}

void ProfileContentCounts::apply(UserProfilePatchRequest& patch) const
{
    patch.todosCompletedCount = todosCompleted;
    patch.eventsCompletedCount = eventsCompleted;
    patch.habitCheckinsCount = habitCheckins;
    patch.goalsCompletedCount = goalsCompleted;
    patch.notesCount = notes;
    patch.journalEntriesCount = journalEntries;
}

} // namespace tev
