#include "TevMac/Models/QuitRecord.h"

#include "TevMac/Models/ModelText.h"

#include <algorithm>
#include <compare>

namespace tev {

namespace {

int compareText(const QString& a, const QString& b)
{
    return ModelText::compareScalars(a, b);
}

int compareDate(Date a, Date b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// (readable set time?, set time, moment, kept raw set time)
struct StampKey {
    int readable;
    Date set;
    Date at;
    QString kept;

    int compare(const StampKey& o) const
    {
        if (readable != o.readable)
            return readable < o.readable ? -1 : 1;
        if (int c = compareDate(set, o.set))
            return c;
        if (int c = compareDate(at, o.at))
            return c;
        return compareText(kept, o.kept);
    }
};

StampKey stampKey(Date at, Date set, const QuitExtras& extras, const QString& keptKey)
{
    auto it = extras.find(keptKey);
    if (it != extras.end())
        return {0, Date::distantPast(), at, canonicalJSONText(it->second)};
    return {1, set, at, QString()};
}

// (set time present?, set time, kind of words, words, kept raw set time)
struct WordsKey {
    int present;
    Date set;
    int kind;
    QString words;
    QString kept;

    int compare(const WordsKey& o) const
    {
        if (present != o.present)
            return present < o.present ? -1 : 1;
        if (int c = compareDate(set, o.set))
            return c;
        if (kind != o.kind)
            return kind < o.kind ? -1 : 1;
        if (int c = compareText(words, o.words))
            return c;
        return compareText(kept, o.kept);
    }
};

WordsKey wordsKey(const std::optional<QuitWords>& words, const std::optional<Date>& set, const QuitExtras& extras,
                  const QString& keptKey)
{
    WordsKey key{set ? 1 : 0, set.value_or(Date::distantPast()), 0, QString(), QString()};
    if (words) {
        if (const QString* text = words->asText()) {
            key.kind = 2;
            key.words = *text;
        } else {
            key.kind = 1;
            key.words = canonicalJSONText(*words->asRaw());
        }
    }
    auto it = extras.find(keptKey);
    if (it != extras.end())
        key.kept = canonicalJSONText(it->second);
    return key;
}

QuitExtras mergedExtras(const QuitExtras& earlier, const QuitExtras& later)
{
    QuitExtras out = earlier;
    for (const auto& [key, value] : later) {
        auto it = out.find(key);
        if (it == out.end())
            out.emplace(key, value);
        else
            it->second = laterByCanonicalText(it->second, value);
    }
    return out;
}

// The key of a merged field follows the copy that won the field.
void takeKept(QuitExtras& extras, const QuitExtras& winner, const QString& key)
{
    auto it = winner.find(key);
    if (it != winner.end())
        extras[key] = it->second;
    else
        extras.erase(key);
}

QuitForeignSlip combined(const QuitForeignSlip& earlier, const QuitForeignSlip& later)
{
    const bool laterWins = compareText(canonicalJSONText(later.raw), canonicalJSONText(earlier.raw)) > 0;
    QuitForeignSlip out;
    out.raw = laterWins ? later.raw : earlier.raw;
    out.deleted = earlier.deleted || later.deleted;
    if (!out.deleted) {
        if (earlier.deletedRaw && later.deletedRaw)
            out.deletedRaw = compareText(canonicalJSONText(*later.deletedRaw), canonicalJSONText(*earlier.deletedRaw)) > 0
                                 ? later.deletedRaw
                                 : earlier.deletedRaw;
        else
            out.deletedRaw = earlier.deletedRaw ? earlier.deletedRaw : later.deletedRaw;
    }
    return out;
}

Date cutToSecond(Date date)
{
    return date.roundedDownToSecond();
}

} // namespace

std::optional<QuitSince> QuitSince::merged(const std::optional<QuitSince>& local, const std::optional<QuitSince>& pulled)
{
    if (!local)
        return pulled;
    if (!pulled)
        return local;
    const QString set = QStringLiteral("set");
    const bool pulledWins = stampKey(pulled->at, pulled->set, pulled->extras, set)
                                .compare(stampKey(local->at, local->set, local->extras, set)) > 0;
    const QuitSince& winner = pulledWins ? *pulled : *local;
    QuitSince out;
    out.at = winner.at;
    out.set = winner.set;
    out.extras = mergedExtras(local->extras, pulled->extras);
    takeKept(out.extras, winner.extras, set);
    return out;
}

QuitSlip QuitSlip::merged(const QuitSlip& a, const QuitSlip& b)
{
    const QString atSet = QStringLiteral("atSet");
    const QString lessonSet = QStringLiteral("lessonSet");
    const bool momentB = stampKey(b.at, b.atSet, b.extras, atSet).compare(stampKey(a.at, a.atSet, a.extras, atSet)) > 0;
    const bool lessonB = wordsKey(b.lessonWords, b.lessonSet, b.extras, lessonSet)
                             .compare(wordsKey(a.lessonWords, a.lessonSet, a.extras, lessonSet)) > 0;
    const QuitSlip& moment = momentB ? b : a;
    const QuitSlip& lesson = lessonB ? b : a;
    QuitSlip out;
    out.id = a.id;
    out.at = moment.at;
    out.atSet = moment.atSet;
    out.lessonWords = lesson.lessonWords;
    out.lessonSet = lesson.lessonSet;
    out.deleted = a.deleted || b.deleted;
    out.extras = mergedExtras(a.extras, b.extras);
    takeKept(out.extras, moment.extras, atSet);
    takeKept(out.extras, lesson.extras, lessonSet);
    return out.tidied();
}

std::vector<QuitSlipEntry> QuitRecord::normalizedSlips(const std::vector<QuitSlipEntry>& entries)
{
    std::vector<QuitSlip> known;
    std::vector<std::pair<std::optional<Uuid>, QuitForeignSlip>> foreign;
    QSet<Uuid> deletedIds;
    QSet<Uuid> foreignIds;
    std::map<Uuid, size_t> knownIndex;
    std::map<Uuid, size_t> foreignById;
    std::map<QString, size_t> foreignByText;

    for (const QuitSlipEntry& entry : entries) {
        if (const QuitSlip* slip = entry.slip()) {
            auto it = knownIndex.find(slip->id);
            if (it != knownIndex.end())
                known[it->second] = QuitSlip::merged(known[it->second], *slip);
            else {
                knownIndex.emplace(slip->id, known.size());
                known.push_back(*slip);
            }
            if (slip->deleted)
                deletedIds.insert(slip->id);
            continue;
        }
        const QuitForeignSlip& slip = *entry.foreign();
        if (const std::optional<Uuid> id = slip.id()) {
            foreignIds.insert(*id);
            auto it = foreignById.find(*id);
            if (it != foreignById.end())
                foreign[it->second].second = combined(foreign[it->second].second, slip);
            else {
                foreignById.emplace(*id, foreign.size());
                foreign.emplace_back(id, slip);
            }
            if (slip.deleted)
                deletedIds.insert(*id);
        } else {
            const QString text = canonicalJSONText(slip.raw);
            auto it = foreignByText.find(text);
            if (it != foreignByText.end())
                foreign[it->second].second = combined(foreign[it->second].second, slip);
            else {
                foreignByText.emplace(text, foreign.size());
                foreign.emplace_back(std::nullopt, slip);
            }
        }
    }

    std::vector<QuitSlip> keptKnown;
    for (const QuitSlip& slip : known)
        if (!foreignIds.contains(slip.id))
            keptKnown.push_back(slip);
    // Upper-case id text order is the byte order of the ids.
    std::stable_sort(keptKnown.begin(), keptKnown.end(), [](const QuitSlip& x, const QuitSlip& y) { return x.id < y.id; });

    std::vector<std::pair<QString, QuitForeignSlip>> sortedForeign;
    for (auto& [id, slip] : foreign) {
        QuitForeignSlip out = slip;
        if (id && deletedIds.contains(*id)) {
            out.deleted = true;
            out.deletedRaw.reset();
        }
        sortedForeign.emplace_back(canonicalJSONText(out.raw), out);
    }
    std::stable_sort(sortedForeign.begin(), sortedForeign.end(),
                     [](const auto& x, const auto& y) { return compareText(x.first, y.first) < 0; });

    std::vector<QuitSlipEntry> out;
    out.reserve(keptKnown.size() + sortedForeign.size());
    for (QuitSlip& slip : keptKnown)
        out.push_back({std::move(slip)});
    for (auto& [text, slip] : sortedForeign)
        out.push_back({std::move(slip)});
    return out;
}

std::optional<QuitRecord> QuitRecord::merged(const std::optional<QuitRecord>& local, const std::optional<QuitRecord>& pulled)
{
    if (!local)
        return pulled;
    if (!pulled)
        return local;
    const QString whySetKey = QStringLiteral("whySet");
    QuitRecord out;
    out.since = QuitSince::merged(local->since, pulled->since);
    std::vector<QuitSlipEntry> all = local->slips;
    all.insert(all.end(), pulled->slips.begin(), pulled->slips.end());
    out.slips = normalizedSlips(all);
    const bool pulledWhy = wordsKey(pulled->whyWords, pulled->whySet, pulled->extras, whySetKey)
                               .compare(wordsKey(local->whyWords, local->whySet, local->extras, whySetKey)) > 0;
    const QuitRecord& why = pulledWhy ? *pulled : *local;
    out.whyWords = why.whyWords;
    out.whySet = why.whySet;
    out.extras = mergedExtras(local->extras, pulled->extras);
    takeKept(out.extras, why.extras, whySetKey);
    return out.tidied();
}

std::vector<QuitSlip> QuitRecord::liveSlips() const
{
    std::vector<QuitSlip> live;
    for (const QuitSlipEntry& entry : slips) {
        const QuitSlip* slip = entry.slip();
        if (!slip || slip->deleted || slip->extras.contains(QStringLiteral("deleted")))
            continue;
        live.push_back(*slip);
    }
    std::stable_sort(live.begin(), live.end(), [](const QuitSlip& x, const QuitSlip& y) {
        if (x.at != y.at)
            return x.at < y.at;
        if (x.atSet != y.atSet)
            return x.atSet < y.atSet;
        return x.id < y.id;
    });
    return live;
}

bool QuitState::equivalent(const std::optional<QuitState>& a, const std::optional<QuitState>& b)
{
    if (!a && !b)
        return true;
    if (!a || !b)
        return false;
    if (a->asUnreadable() && b->asUnreadable())
        return canonicalJSONText(*a->asUnreadable()) == canonicalJSONText(*b->asUnreadable());
    if (!a->asRecord() || !b->asRecord())
        return false;
    auto cut = [](const QuitRecord& record) {
        QuitRecord out = record.tidied();
        if (out.since) {
            out.since->at = cutToSecond(out.since->at);
            out.since->set = cutToSecond(out.since->set);
        }
        for (QuitSlipEntry& entry : out.slips) {
            if (QuitSlip* slip = entry.slip()) {
                slip->at = cutToSecond(slip->at);
                slip->atSet = cutToSecond(slip->atSet);
                if (slip->lessonSet)
                    slip->lessonSet = cutToSecond(*slip->lessonSet);
            }
        }
        if (out.whySet)
            out.whySet = cutToSecond(*out.whySet);
        return out;
    };
    return cut(*a->asRecord()) == cut(*b->asRecord());
}

} // namespace tev
