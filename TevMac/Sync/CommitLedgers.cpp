#include "TevMac/Sync/CommitLedgers.h"

#include "Platform/Crypto/Digest.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace tev {

std::optional<CachedCommitId> CachedCommitId::load(const SyncUserKeys& keys)
{
    const auto data = keys.defaults->data(keys.key(keyPrefix));
    if (!data)
        return std::nullopt;
    auto object = Json::decodeObject(*data);
    if (!object)
        return std::nullopt;
    const QJsonObject& o = object.value();
    const auto id = Uuid::fromString(o.value(QStringLiteral("commitId")).toString());
    const QJsonValue fingerprint = o.value(QStringLiteral("fingerprint"));
    const QJsonValue expires = o.value(QStringLiteral("expiresAt"));
    if (!id || !fingerprint.isString() || !expires.isDouble())
        return std::nullopt;
    return CachedCommitId{*id, fingerprint.toString(), Date::fromSecondsSince2001(expires.toDouble())};
}

void CachedCommitId::save(const SyncUserKeys& keys, const CachedCommitId& cached)
{
    const QJsonObject object{{QStringLiteral("commitId"), cached.commitId.uuidString()},
                             {QStringLiteral("fingerprint"), cached.fingerprint},
                             {QStringLiteral("expiresAt"), cached.expiresAt.secondsSince2001()}};
    if (auto bytes = Json::encode(object))
        keys.defaults->set(keys.key(keyPrefix), bytes.value());
}

void CachedCommitId::clearAll(const SyncUserKeys& keys)
{
    keys.removeAll(keyPrefix);
}

QString CachedCommitId::batchFingerprint(const std::vector<PendingCommitEntity>& batch)
{
    QStringList parts;
    parts.reserve(qsizetype(batch.size()));
    for (const auto& entity : batch) {
        const QString modified = entity.capturedLastModified
            ? Json::doubleDescription(entity.capturedLastModified->secondsSince1970())
            : QStringLiteral("nil");
        parts.append(entity.entityId.uuidString() + QLatin1Char(':') + QString::number(entity.nextVersion())
                     + QLatin1Char(':') + modified + QLatin1Char(':')
                     + (entity.isDeleted ? QLatin1Char('d') : QLatin1Char('l')));
    }
    parts.sort();
    return QString::fromLatin1(Sha256::hash(parts.join(QLatin1Char(',')).toUtf8()).toHex());
}

// ---- Undecodable-document reports ------------------------------------------------------

namespace {

UndecodableDocumentReports::Reports decodeReports(const std::optional<QByteArray>& data)
{
    UndecodableDocumentReports::Reports reports;
    if (!data)
        return reports;
    auto object = Json::decodeObject(*data);
    if (!object)
        return reports;
    const QJsonValue reported = object->value(QStringLiteral("reported"));
    const QJsonValue next = object->value(QStringLiteral("nextOrder"));
    if (!reported.isObject() || !Json::isInteger(next))
        return {};
    const QJsonObject map = reported.toObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const QJsonValue version = entry.value(QStringLiteral("version"));
        const QJsonValue build = entry.value(QStringLiteral("build"));
        const QJsonValue order = entry.value(QStringLiteral("order"));
        if (!Json::isInteger(version) || !build.isString() || !Json::isInteger(order))
            return {};
        reports.reported[it.key()] = {qint32(version.toInteger()), build.toString(), order.toInteger()};
    }
    reports.nextOrder = next.toInteger();
    return reports;
}

QByteArray encodeReports(const UndecodableDocumentReports::Reports& reports)
{
    QJsonObject map;
    for (const auto& [key, entry] : reports.reported)
        map.insert(key, QJsonObject{{QStringLiteral("version"), entry.version},
                                    {QStringLiteral("build"), entry.build},
                                    {QStringLiteral("order"), entry.order}});
    const QJsonObject object{{QStringLiteral("reported"), map}, {QStringLiteral("nextOrder"), reports.nextOrder}};
    return Json::encode(object).valueOr(QByteArray());
}

} // namespace

UndecodableDocumentReports::Reports UndecodableDocumentReports::load(const SyncUserKeys& keys)
{
    const QString key = keys.key(keyPrefix);
    if (m_cache && m_cache->first == key)
        return m_cache->second;
    Reports reports = decodeReports(keys.defaults->data(key));
    m_cache = std::make_pair(key, reports);
    return reports;
}

bool UndecodableDocumentReports::shouldReport(const SyncUserKeys& keys, const Uuid& entityId, const QString& stage,
                                              qint32 version, const QString& build)
{
    const Reports loaded = load(keys);
    const QString reportKey = stage + QLatin1Char('.') + entityId.uuidString();
    if (auto it = loaded.reported.find(reportKey);
        it != loaded.reported.end() && it->second.version == version && it->second.build == build)
        return false;
    Reports changed = loaded;
    changed.reported[reportKey] = {version, build, changed.nextOrder};
    changed.nextOrder += 1;
    if (changed.reported.size() > std::size_t(maxReports)) {
        auto oldest = std::min_element(changed.reported.begin(), changed.reported.end(),
                                       [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
        changed.reported.erase(oldest);
    }
    if (!(changed == loaded)) {
        const QString key = keys.key(keyPrefix);
        m_cache = std::make_pair(key, changed);
        const QByteArray bytes = encodeReports(changed);
        if (!bytes.isEmpty())
            keys.defaults->set(key, bytes);
    }
    return true;
}

void UndecodableDocumentReports::clearAll(const SyncUserKeys& keys)
{
    m_cache.reset();
    keys.removeAll(keyPrefix);
}

// ---- Too-large rows --------------------------------------------------------------------

void SyncTooLargeEntities::assign(std::map<Uuid, SyncEntityKind> entities)
{
    if (entities == m_entities)
        return;
    m_entities = std::move(entities);
    emit entitiesChanged();
}

void SyncTooLargeEntities::mark(const Uuid& id, const SyncEntityKind& kind)
{
    auto next = m_entities;
    next[id] = kind;
    assign(std::move(next));
}

void SyncTooLargeEntities::clear(const Uuid& id)
{
    auto next = m_entities;
    next.erase(id);
    assign(std::move(next));
}

void SyncTooLargeEntities::prune(const std::function<bool(const Uuid&, const SyncEntityKind&)>& keeping)
{
    auto next = m_entities;
    std::erase_if(next, [&](const auto& pair) { return !keeping(pair.first, pair.second); });
    if (next.size() != m_entities.size())
        assign(std::move(next));
}

void SyncTooLargeEntities::clearAll()
{
    assign({});
}

} // namespace tev
