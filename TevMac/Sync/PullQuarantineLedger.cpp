#include "TevMac/Sync/PullQuarantineLedger.h"

#include "Platform/Foundation/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>

namespace tev {

PullRowFailure PullRowFailure::of(const SyncEntityRow& row, const PullRowError& error)
{
    return PullRowFailure{row.entityId, row.version, row.sequence, row.serverUpdatedAt, error.stage,
                          row.entityType.rawValue(), error.countsStrike};
}

namespace {

QJsonObject ledgerEntryJson(const PullQuarantineLedger::Entry& entry)
{
    // Integers stay exact (migrated entries carry the largest version).
    QJsonObject object{{QStringLiteral("version"), QJsonValue(entry.version)},
                       {QStringLiteral("sequence"), QJsonValue(entry.sequence)},
                       {QStringLiteral("serverUpdatedAt"), entry.serverUpdatedAt.secondsSince2001()},
                       {QStringLiteral("strikes"), QJsonValue(entry.strikes)},
                       {QStringLiteral("build"), entry.build}};
    if (entry.kind)
        object.insert(QStringLiteral("kind"), *entry.kind);
    return object;
}

std::optional<PullQuarantineLedger::Entry> ledgerEntryFromJson(const QJsonValue& value)
{
    const QJsonObject o = value.toObject();
    for (const char* key : {"version", "sequence", "serverUpdatedAt", "strikes"})
        if (!o.value(QLatin1String(key)).isDouble())
            return std::nullopt;
    if (!o.value(u"build").isString())
        return std::nullopt;
    PullQuarantineLedger::Entry entry;
    entry.version = o.value(u"version").toInteger();
    entry.sequence = o.value(u"sequence").toInteger();
    entry.serverUpdatedAt = Date::fromSecondsSince2001(o.value(u"serverUpdatedAt").toDouble());
    entry.strikes = o.value(u"strikes").toInteger();
    entry.build = o.value(u"build").toString();
    if (o.value(u"kind").isString())
        entry.kind = o.value(u"kind").toString();
    return entry;
}

std::optional<PullQuarantineLedger::Entries> decodeLedger(const QByteArray& bytes)
{
    const auto doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject() || !doc.object().value(u"entries").isObject())
        return std::nullopt;
    PullQuarantineLedger::Entries entries;
    const QJsonObject all = doc.object().value(u"entries").toObject();
    for (auto it = all.begin(); it != all.end(); ++it) {
        auto entry = ledgerEntryFromJson(it.value());
        if (!entry)
            return std::nullopt;
        entries.insert(it.key(), *entry);
    }
    return entries;
}

} // namespace

PullQuarantineLedger::Entries PullQuarantineLedger::load() const
{
    const QString key = storageKey();
    const QString legacyKey = m_keys.key(legacyPrefix);
    if (const auto bytes = m_keys.defaults->data(key)) {
        if (auto entries = decodeLedger(*bytes)) {
            if (m_keys.defaults->object(legacyKey).isValid())
                m_keys.defaults->removeObject(legacyKey);
            return *entries;
        }
    }
    if (const auto counts = m_keys.defaults->dictionary(legacyKey)) {
        Entries migrated;
        for (auto it = counts->begin(); it != counts->end(); ++it) {
            bool ok = false;
            const qint64 count = it.value().toLongLong(&ok);
            if (!ok)
                return {};
            if (count >= quarantineStrikes)
                migrated.insert(it.key(), Entry{std::numeric_limits<qint64>::max(), 0, Date::distantPast(), count,
                                                QStringLiteral("legacy"), std::nullopt});
        }
        save(migrated);
        m_keys.defaults->removeObject(legacyKey);
        return migrated;
    }
    return {};
}

void PullQuarantineLedger::save(const Entries& entries) const
{
    if (entries.isEmpty()) {
        m_keys.defaults->removeObject(storageKey());
        return;
    }
    QJsonObject all;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        all.insert(it.key(), ledgerEntryJson(it.value()));
    const QJsonObject root{{QStringLiteral("entries"), all}};
    m_keys.defaults->set(storageKey(), QJsonDocument(root).toJson(QJsonDocument::Compact));
}

void PullQuarantineLedger::release(const Uuid& entityId) const
{
    if (!m_keys.defaults->object(storageKey()).isValid())
        return;
    Entries entries = load();
    if (entries.remove(entityId.uuidString()) > 0)
        save(entries);
}

void PullQuarantineLedger::removeAllStored() const
{
    m_keys.removeAll(keyPrefix);
    m_keys.removeAll(legacyPrefix);
    m_keys.defaults->removeObject(QStringLiteral("TevSyncPullQuarantineFailureCounts"));
}

qint64 PullQuarantineLedger::recordFailure(Entries& entries, const PullRowFailure& failure, const QString& build)
{
    const QString key = failure.entityId.uuidString();
    auto it = entries.find(key);
    if (it != entries.end() && it->version == failure.version && it->build == build) {
        ++it->strikes;
        it->sequence = failure.sequence;
        it->serverUpdatedAt = failure.serverUpdatedAt;
        if (failure.kind)
            it->kind = failure.kind;
        return it->strikes;
    }
    entries.insert(key, Entry{failure.version, failure.sequence, failure.serverUpdatedAt, 1, build, failure.kind});
    return 1;
}

PullQuarantineLedger::ChunkVerdict PullQuarantineLedger::recordFailures(Entries& entries,
                                                                        const std::vector<PullRowFailure>& failures,
                                                                        qsizetype chunkSize, const QString& build)
{
    ChunkVerdict verdict;
    if (failures.empty())
        return verdict;
    const auto allAt = [&](PullRowError::Stage stage) {
        return std::all_of(failures.begin(), failures.end(), [stage](const auto& f) { return f.stage == stage; });
    };
    if (chunkSize >= 2 && qsizetype(failures.size()) == chunkSize
        && (allAt(PullRowError::Stage::decrypt) || allAt(PullRowError::Stage::transport))) {
        verdict.stillBlocking = true;
        verdict.chunkWide = true;
        return verdict;
    }
    for (const auto& failure : failures) {
        if (failure.stage == PullRowError::Stage::transport && !failure.countsStrike) {
            verdict.stillBlocking = true;
            continue;
        }
        if (recordFailure(entries, failure, build) >= quarantineStrikes)
            verdict.quarantined.push_back(failure);
        else
            verdict.stillBlocking = true;
    }
    return verdict;
}

std::optional<qint64> PullQuarantineLedger::rewindTargetForNewBuild(Entries& entries, const QString& build, qint64 cursor)
{
    std::optional<qint64> target;
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->build == build) {
            ++it;
            continue;
        }
        if (it->isQuarantined()) {
            const qint64 candidate = std::max<qint64>(0, it->sequence - 1);
            target = target ? std::min(*target, candidate) : candidate;
        }
        it = entries.erase(it);
    }
    if (target && *target < cursor)
        return target;
    return std::nullopt;
}

bool PullQuarantineLedger::holdsKind(const Entries& entries, const QString& kind)
{
    return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return !e.kind || *e.kind == kind; });
}

bool PullQuarantineLedger::skips(const Entries& entries, const SyncEntityRow& row, const QString& build)
{
    const auto it = entries.constFind(row.entityId.uuidString());
    return it != entries.constEnd() && it->isQuarantined() && it->build == build && row.version <= it->version;
}

} // namespace tev
