#include "TevMac/Store/NoteSyncedBaseline.h"

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Store/CoreDataModels.h"
#include "TevMac/Store/NoteGrocery.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <cmath>

namespace tev {

namespace {

void addPart(QCryptographicHash& hash, const QByteArray& bytes)
{
    const qint64 count = qToLittleEndian(qint64(bytes.size()));
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&count), sizeof count));
    hash.addData(bytes);
}

QJsonObject encodeEntry(const NoteSyncedBaseline::Entry& e)
{
    QJsonObject o;
    o.insert(QStringLiteral("words"), e.words);
    o.insert(QStringLiteral("wasTrashed"), e.wasTrashed);
    if (e.trashedAt)
        o.insert(QStringLiteral("trashedAt"), e.trashedAt->secondsSince2001());
    if (e.pinned)
        o.insert(QStringLiteral("pinned"), *e.pinned);
    if (e.pinOrder)
        o.insert(QStringLiteral("pinOrder"), *e.pinOrder);
    if (e.archived)
        o.insert(QStringLiteral("archived"), *e.archived);
    if (e.onList) {
        QJsonObject list;
        for (auto it = e.onList->begin(); it != e.onList->end(); ++it)
            list.insert(it.key(), it.value());
        o.insert(QStringLiteral("onList"), list);
    }
    return o;
}

std::optional<NoteSyncedBaseline::Entry> decodeEntry(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue words = o.value(QStringLiteral("words"));
    const QJsonValue trashed = o.value(QStringLiteral("wasTrashed"));
    if (!words.isString() || !trashed.isBool())
        return std::nullopt;
    NoteSyncedBaseline::Entry e;
    e.words = words.toString();
    e.wasTrashed = trashed.toBool();
    auto optional = [&](const char* key, auto check) -> std::optional<QJsonValue> {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!check(v))
            throw std::invalid_argument(key);
        return v;
    };
    try {
        if (auto v = optional("trashedAt", [](const QJsonValue& v) { return v.isDouble(); }))
            e.trashedAt = Date::fromSecondsSince2001(v->toDouble());
        if (auto v = optional("pinned", [](const QJsonValue& v) { return v.isBool(); }))
            e.pinned = v->toBool();
        if (auto v = optional("pinOrder", [](const QJsonValue& v) { return v.isDouble() && std::trunc(v.toDouble()) == v.toDouble(); }))
            e.pinOrder = qint64(v->toDouble());
        if (auto v = optional("archived", [](const QJsonValue& v) { return v.isBool(); }))
            e.archived = v->toBool();
        if (auto v = optional("onList", [](const QJsonValue& v) { return v.isObject(); })) {
            QHash<QString, bool> list;
            const QJsonObject lo = v->toObject();
            for (auto it = lo.begin(); it != lo.end(); ++it) {
                if (!it.value().isBool())
                    return std::nullopt;
                list.insert(it.key(), it.value().toBool());
            }
            e.onList = list;
        }
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
    return e;
}

} // namespace

QJsonObject NoteSyncedBaseline::Entry::toJson() const
{
    return encodeEntry(*this);
}

std::optional<NoteSyncedBaseline::Entry> NoteSyncedBaseline::Entry::fromJson(const QJsonValue& value)
{
    return decodeEntry(value);
}

QString noteContentFingerprint(const std::optional<QString>& title, const std::optional<QByteArray>& documentJSON,
                               const std::optional<QByteArray>& groceryJSON)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    addPart(hash, title ? title->toUtf8() : QByteArray());
    addPart(hash, documentJSON.value_or(QByteArray()));
    addPart(hash, groceryJSON.value_or(QByteArray()));
    return QString::fromLatin1(hash.result().toHex());
}

bool sameInstant(std::optional<Date> a, std::optional<Date> b)
{
    if (!a || !b)
        return !a && !b;
    return std::abs(a->secondsSince(*b)) < 1.0;
}

QString NoteSyncedBaseline::Location::storageKey() const
{
    return keyPrefix + (profileId ? profileId->uuidString() : QStringLiteral("_unattributed"));
}

QByteArray NoteSyncedBaseline::encoded() const
{
    QJsonObject map;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        map.insert(it.key().uuidString(), encodeEntry(it.value()));
    QJsonObject root;
    root.insert(QStringLiteral("entries"), map);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<NoteSyncedBaseline> NoteSyncedBaseline::decoded(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue map = doc.object().value(QStringLiteral("entries"));
    if (!map.isObject())
        return std::nullopt;
    NoteSyncedBaseline baseline;
    const QJsonObject entries = map.toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const auto id = Uuid::fromString(it.key());
        auto entry = decodeEntry(it.value());
        if (!id || !entry)
            return std::nullopt;
        baseline.entries.insert(*id, *entry);
    }
    return baseline;
}

NoteSyncedBaseline NoteSyncedBaseline::load(const Location& location)
{
    if (!location.defaults)
        return {};
    const auto data = location.defaults->data(location.storageKey());
    if (!data)
        return {};
    return decoded(*data).value_or(NoteSyncedBaseline());
}

void NoteSyncedBaseline::write(const Location& location, const NoteSyncedBaseline& loaded, const NoteSyncedBaseline& changed)
{
    if (!location.defaults || changed == loaded)
        return;
    if (changed.entries.isEmpty())
        location.defaults->removeObject(location.storageKey());
    else
        location.defaults->set(location.storageKey(), changed.encoded());
}

void NoteSyncedBaseline::apply(NoteSyncedBaseline& baseline, const QSet<Uuid>& removing, const QHash<Uuid, Entry>& updating)
{
    for (const auto& id : removing)
        baseline.entries.remove(id);
    for (auto it = updating.begin(); it != updating.end(); ++it)
        baseline.entries.insert(it.key(), it.value());
}

void NoteSyncedBaseline::record(const Location& location, const Entry& entry, const Uuid& noteId)
{
    if (location.staged && location.staged->contains(noteId))
        return;
    const NoteSyncedBaseline loaded = load(location);
    NoteSyncedBaseline changed = loaded;
    changed.entries.insert(noteId, entry);
    write(location, loaded, changed);
}

void NoteSyncedBaseline::forgetState(const Location& location, const Uuid& noteId)
{
    auto forget = [](Entry& e) {
        e.pinned.reset();
        e.pinOrder.reset();
        e.archived.reset();
        e.onList.reset();
    };
    if (location.staged) {
        if (auto it = location.staged->find(noteId); it != location.staged->end())
            forget(it.value());
    }
    const NoteSyncedBaseline loaded = load(location);
    if (!loaded.entries.contains(noteId))
        return;
    NoteSyncedBaseline changed = loaded;
    forget(changed.entries[noteId]);
    write(location, loaded, changed);
}

void NoteSyncedBaseline::clearAll(UserDefaults& defaults)
{
    for (const QString& key : defaults.keys(keyPrefix))
        defaults.removeObject(key);
}

std::optional<QHash<QString, bool>> NoteSyncedBaseline::syncedOnList(const Location& location, const Uuid& noteId,
                                                                    const CDNote& row)
{
    if (location.staged) {
        if (auto it = location.staged->constFind(noteId); it != location.staged->constEnd())
            return it->onList;
    }
    if (!row.needsSync())
        return groceryOnListMap(row.groceryJSON());
    const NoteSyncedBaseline stored = load(location);
    if (auto it = stored.entries.constFind(noteId); it != stored.entries.constEnd())
        return it->onList;
    return std::nullopt;
}

bool NoteSyncedBaseline::pulledTrashIsSyncedTrash(const std::optional<Entry>& entry, std::optional<Date> localDeletedAt,
                                                  std::optional<Date> pulledDeletedAt)
{
    if (localDeletedAt || !entry || !entry->wasTrashed || !entry->trashedAt || !pulledDeletedAt)
        return false;
    return std::abs(pulledDeletedAt->secondsSince(*entry->trashedAt)) < 1.0;
}

} // namespace tev
