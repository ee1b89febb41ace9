#include "TevMac/Store/TodoLedgers.h"

#include "Platform/Foundation/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tev {

namespace {
// Both ledgers are JSON objects keyed by the upper-case id text; dates are seconds since 2001.
std::optional<QJsonObject> readObject(const QString& key, UserDefaults& defaults)
{
    const auto data = defaults.data(key);
    if (!data)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*data);
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}
} // namespace

namespace TodoSetAside {

QHash<Uuid, Entry> entries(UserDefaults& defaults)
{
    QHash<Uuid, Entry> result;
    const auto object = readObject(key, defaults);
    if (!object)
        return result;
    for (auto it = object->begin(); it != object->end(); ++it) {
        const auto oldId = Uuid::fromString(it.key());
        const QJsonObject value = it.value().toObject();
        const auto newId = Uuid::fromString(value.value(QStringLiteral("newId")).toString());
        const QJsonValue at = value.value(QStringLiteral("at"));
        // An entry of the wrong shape means the whole ledger is not ours to trust.
        if (!oldId || !newId || !at.isDouble())
            return {};
        result.insert(*oldId, Entry{*newId, Date::fromSecondsSince2001(at.toDouble())});
    }
    return result;
}

std::optional<Entry> entry(const Uuid& forOldId, UserDefaults& defaults)
{
    const auto all = entries(defaults);
    const auto it = all.find(forOldId);
    if (it == all.end())
        return std::nullopt;
    return *it;
}

void write(const QHash<Uuid, Entry>& entries, UserDefaults& defaults)
{
    QJsonObject object;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        object.insert(it.key().uuidString(),
                      QJsonObject{{QStringLiteral("newId"), it->newId.uuidString()},
                                  {QStringLiteral("at"), it->at.secondsSince2001()}});
    defaults.set(key, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace TodoSetAside

QHash<Uuid, Date> loadActsAwaitingAnswer(UserDefaults& defaults)
{
    QHash<Uuid, Date> result;
    const auto object = readObject(todoActsAwaitingAnswerKey, defaults);
    if (!object)
        return result;
    for (auto it = object->begin(); it != object->end(); ++it) {
        const auto id = Uuid::fromString(it.key());
        if (!id || !it.value().isDouble())
            return {};
        result.insert(*id, Date::fromSecondsSince2001(it.value().toDouble()));
    }
    return result;
}

void saveActsAwaitingAnswer(const QHash<Uuid, Date>& acts, UserDefaults& defaults)
{
    if (acts.isEmpty()) {
        defaults.removeObject(todoActsAwaitingAnswerKey);
        return;
    }
    QJsonObject object;
    for (auto it = acts.begin(); it != acts.end(); ++it)
        object.insert(it.key().uuidString(), it->secondsSince2001());
    defaults.set(todoActsAwaitingAnswerKey, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void forgetActsAwaitingAnswer(const std::vector<Uuid>& ids, UserDefaults& defaults)
{
    if (ids.empty())
        return;
    QHash<Uuid, Date> acts = loadActsAwaitingAnswer(defaults);
    bool changed = false;
    for (const Uuid& id : ids)
        changed |= acts.remove(id) > 0;
    if (changed || acts.isEmpty())
        saveActsAwaitingAnswer(acts, defaults);
}

bool isActAwaitingAnswer(const Uuid& id, Date at, UserDefaults& defaults)
{
    const auto acts = loadActsAwaitingAnswer(defaults);
    const auto it = acts.find(id);
    return it != acts.end() && *it == at;
}

} // namespace tev
