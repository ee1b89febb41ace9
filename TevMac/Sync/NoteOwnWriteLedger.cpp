#include "TevMac/Sync/NoteOwnWriteLedger.h"

#include "Platform/Crypto/Digest.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Store/NoteRepository.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tev {

namespace {

QJsonObject ownWriteEntryJson(const NoteOwnWriteLedger::Entry& entry)
{
    QJsonObject o{{QStringLiteral("version"), entry.version}, {QStringLiteral("fingerprint"), entry.fingerprint}};
    if (entry.scheme)
        o.insert(QStringLiteral("scheme"), *entry.scheme);
    if (entry.stamp)
        o.insert(QStringLiteral("stamp"), entry.stamp->secondsSince2001());
    if (entry.synced)
        o.insert(QStringLiteral("synced"), entry.synced->toJson());
    if (entry.followsFullPull)
        o.insert(QStringLiteral("followsFullPull"), *entry.followsFullPull);
    return o;
}

std::optional<NoteOwnWriteLedger::Entry> ownWriteEntryFromJson(const QJsonValue& value)
{
    const QJsonObject o = value.toObject();
    const QJsonValue version = o.value(QStringLiteral("version"));
    const QJsonValue fingerprint = o.value(QStringLiteral("fingerprint"));
    if (!Json::isInteger(version) || !fingerprint.isString())
        return std::nullopt;
    NoteOwnWriteLedger::Entry entry;
    entry.version = version.toInteger();
    entry.fingerprint = fingerprint.toString();
    const QJsonValue scheme = o.value(QStringLiteral("scheme"));
    if (Json::isInteger(scheme))
        entry.scheme = scheme.toInteger();
    else if (!scheme.isUndefined() && !scheme.isNull())
        return std::nullopt;
    const QJsonValue stamp = o.value(QStringLiteral("stamp"));
    if (stamp.isDouble())
        entry.stamp = Date::fromSecondsSince2001(stamp.toDouble());
    else if (!stamp.isUndefined() && !stamp.isNull())
        return std::nullopt;
    const QJsonValue synced = o.value(QStringLiteral("synced"));
    if (!synced.isUndefined() && !synced.isNull()) {
        entry.synced = NoteSyncedBaseline::Entry::fromJson(synced);
        if (!entry.synced)
            return std::nullopt;
    }
    const QJsonValue follows = o.value(QStringLiteral("followsFullPull"));
    if (follows.isBool())
        entry.followsFullPull = follows.toBool();
    else if (!follows.isUndefined() && !follows.isNull())
        return std::nullopt;
    return entry;
}

QString ownWriteDigest(const QJsonObject& content)
{
    auto bytes = Json::encode(content, Json::EncodeOptions{.sortedKeys = true});
    return QString::fromLatin1(Sha256::hash(bytes ? bytes.value() : QByteArray()).toHex());
}

// The covered parts of a note in their document form (wire dates).
QJsonObject ownWriteWordsContent(const Note& note)
{
    const QJsonObject whole = note.toJson(Json::DateEncoding::iso8601WithFraction);
    QJsonObject content{{QStringLiteral("title"), note.title},
                        {QStringLiteral("document"), whole.value(QStringLiteral("document"))}};
    if (note.grocery)
        content.insert(QStringLiteral("grocery"), note.grocery->toJson());
    return content;
}

bool ownWriteIsRecent(const NoteOwnWriteLedger::Entry& entry, Date near)
{
    return entry.stamp && std::abs(near.secondsSince2001() - entry.stamp->secondsSince2001()) < NoteOwnWriteLedger::recentWindow;
}

} // namespace

NoteOwnWriteLedger::Entries NoteOwnWriteLedger::load() const
{
    const auto data = m_keys.defaults->data(storageKey());
    if (!data)
        return {};
    auto object = Json::decodeObject(*data);
    if (!object)
        return {};
    const QJsonValue entriesValue = object->value(QStringLiteral("entries"));
    if (!entriesValue.isObject())
        return {};
    Entries entries;
    const QJsonObject map = entriesValue.toObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const auto id = Uuid::fromString(it.key());
        if (!id)
            return {};
        std::vector<Entry> list;
        if (it.value().isArray()) {
            for (const QJsonValue element : it.value().toArray()) {
                auto entry = ownWriteEntryFromJson(element);
                if (!entry)
                    return {};
                list.push_back(*entry);
            }
        } else {
            // The older form: one entry per note.
            auto entry = ownWriteEntryFromJson(it.value());
            if (!entry)
                return {};
            list.push_back(*entry);
        }
        if (!list.empty())
            entries[*id] = std::move(list);
    }
    return entries;
}

void NoteOwnWriteLedger::save(const Entries& entries) const
{
    if (entries.empty()) {
        m_keys.defaults->removeObject(storageKey());
        return;
    }
    QJsonObject map;
    for (const auto& [id, list] : entries) {
        QJsonArray array;
        for (const auto& entry : list)
            array.append(ownWriteEntryJson(entry));
        map.insert(id.uuidString(), array);
    }
    if (auto bytes = Json::encode(QJsonObject{{QStringLiteral("entries"), map}}))
        m_keys.defaults->set(storageKey(), bytes.value());
}

std::optional<NoteOwnWriteLedger::Entries> NoteOwnWriteLedger::loadIfStored() const
{
    if (!m_keys.defaults->data(storageKey()))
        return std::nullopt;
    Entries entries = load();
    if (entries.empty())
        return std::nullopt;
    return entries;
}

void NoteOwnWriteLedger::change(const std::function<void(Entries&)>& edit) const
{
    const Entries loaded = load();
    Entries changed = loaded;
    edit(changed);
    if (changed != loaded)
        save(changed);
}

void NoteOwnWriteLedger::record(const std::vector<NoteOwnWrite>& writes) const
{
    if (writes.empty())
        return;
    change([&](Entries& entries) {
        for (const NoteOwnWrite& write : writes) {
            const Entry entry{write.version, write.fingerprint, 2, write.stamp, write.synced, write.followsFullPull};
            auto& list = entries[write.entityId];
            if (std::find(list.begin(), list.end(), entry) != list.end())
                continue;
            list.push_back(entry);
            while (list.size() > maxEntriesPerNote)
                list.erase(list.begin());
        }
    });
}

void NoteOwnWriteLedger::dropEntries(const QHash<Uuid, qint64>& versions,
                                     const std::function<bool(qint64 entry, qint64 requested)>& drops) const
{
    if (versions.isEmpty() || !m_keys.defaults->data(storageKey()))
        return;
    change([&](Entries& entries) {
        for (auto it = versions.begin(); it != versions.end(); ++it) {
            auto found = entries.find(it.key());
            if (found == entries.end())
                continue;
            std::erase_if(found->second, [&](const Entry& e) { return drops(e.version, it.value()); });
            if (found->second.empty())
                entries.erase(found);
        }
    });
}

void NoteOwnWriteLedger::prune(const QHash<Uuid, qint64>& through) const
{
    dropEntries(through, [](qint64 entry, qint64 requested) { return entry <= requested; });
}

void NoteOwnWriteLedger::remove(const QHash<Uuid, qint64>& versions) const
{
    dropEntries(versions, [](qint64 entry, qint64 requested) { return entry == requested; });
}

QString NoteOwnWriteLedger::fingerprint(const Note& note)
{
    QJsonObject content = ownWriteWordsContent(note);
    content.insert(QStringLiteral("isPinned"), note.isPinned);
    content.insert(QStringLiteral("pinOrder"), note.pinOrder);
    content.insert(QStringLiteral("isArchived"), note.isArchived);
    content.insert(QStringLiteral("isLocked"), note.isLocked);
    if (note.deletedAt)
        content.insert(QStringLiteral("trashedSecond"), qint64(std::floor(note.deletedAt->secondsSince1970())));
    if (note.folder)
        content.insert(QStringLiteral("folder"), note.folder->toJson(Json::DateEncoding::iso8601WithFraction));
    return ownWriteDigest(content);
}

QString NoteOwnWriteLedger::wordsOnlyFingerprint(const Note& note)
{
    return ownWriteDigest(ownWriteWordsContent(note));
}

bool NoteOwnWriteLedger::holdsVersion(const Uuid& note, qint64 version, const Entries& entries)
{
    const auto found = entries.find(note);
    return found != entries.end()
        && std::any_of(found->second.begin(), found->second.end(), [&](const Entry& e) { return e.version == version; });
}

std::optional<NoteOwnWriteLedger::Entry> NoteOwnWriteLedger::recentEntry(const Uuid& note, qint64 version,
                                                                         std::optional<Date> near,
                                                                         const Entries& entries)
{
    if (!near)
        return std::nullopt;
    const auto found = entries.find(note);
    if (found == entries.end())
        return std::nullopt;
    for (auto it = found->second.rbegin(); it != found->second.rend(); ++it) {
        if (it->version == version && it->scheme == 2)
            return ownWriteIsRecent(*it, *near) ? std::optional<Entry>(*it) : std::nullopt;
    }
    return std::nullopt;
}

NoteOwnWriteVerdict NoteOwnWriteLedger::verdict(const Uuid& note, qint64 version, const Note& pulled,
                                                Date serverUpdatedAt, const std::optional<QString>& baselineWords,
                                                const Entries& entries)
{
    const auto found = entries.find(note);
    const std::vector<Entry> list = found == entries.end() ? std::vector<Entry>() : found->second;
    if (std::none_of(list.begin(), list.end(), [&](const Entry& e) { return e.version <= version; }))
        return {NoteOwnWriteVerdict::Kind::noRecord, false};
    std::optional<QString> scheme2;
    std::optional<QString> wordsOnly;
    bool legacyEligible = false;
    bool legacyChecked = false;
    for (const Entry& entry : list) {
        if (entry.version != version)
            continue;
        if (entry.scheme == 2 && ownWriteIsRecent(entry, serverUpdatedAt)) {
            if (!scheme2)
                scheme2 = fingerprint(pulled);
            if (entry.fingerprint == *scheme2)
                return {NoteOwnWriteVerdict::Kind::ownWrite, false};
        }
    }
    for (const Entry& entry : list) {
        if (entry.version != version || entry.scheme)
            continue;
        if (!legacyChecked) {
            legacyChecked = true;
            legacyEligible = !baselineWords || *baselineWords != noteContentFingerprint(pulled);
        }
        if (!legacyEligible)
            break;
        if (!wordsOnly)
            wordsOnly = wordsOnlyFingerprint(pulled);
        if (entry.fingerprint == *wordsOnly)
            return {NoteOwnWriteVerdict::Kind::ownWrite, false};
    }
    const bool older = std::any_of(list.begin(), list.end(), [&](const Entry& e) { return e.version < version; });
    return {NoteOwnWriteVerdict::Kind::notOwnWrite, older};
}

std::optional<NoteOwnWriteLedger::Entry> NoteOwnWriteLedger::fullPullEntry(const Uuid& note, qint64 below, Date near,
                                                                           const Entries& entries)
{
    const auto found = entries.find(note);
    if (found == entries.end())
        return std::nullopt;
    std::optional<Entry> best;
    for (const Entry& entry : found->second) {
        if (entry.scheme != 2 || entry.version >= below)
            continue;
        if (!best || entry.version >= best->version)
            best = entry;
    }
    if (!best || best->followsFullPull != true || !ownWriteIsRecent(*best, near))
        return std::nullopt;
    return best;
}

} // namespace tev
