#include "TevMac/Models/GroceryLogic.h"

#include "Platform/Foundation/TextFolding.h"
#include "TevMac/Models/ModelText.h"

#include <QCryptographicHash>
#include <algorithm>
#include <cmath>

namespace tev::GroceryLogic {

namespace {

std::int64_t wholeSeconds(Date date)
{
    return std::int64_t(std::floor(date.secondsSince1970()));
}

bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isWhiteSpace(QChar c)
{
    return c.isSpace();
}

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == QChar(0x85) || c == QChar(0x2028)
        || c == QChar(0x2029);
}

QString trimHorizontal(const QString& text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && isHorizontalSpace(text[start]))
        ++start;
    while (end > start && isHorizontalSpace(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QStringList splitLines(const QString& text)
{
    QStringList parts;
    QString current;
    for (QChar c : text) {
        if (isLineBreak(c)) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

std::vector<GroceryItem> sortedByName(std::vector<GroceryItem> items)
{
    std::stable_sort(items.begin(), items.end(), [](const GroceryItem& a, const GroceryItem& b) {
        return localizedStandardCompare(a.name, b.name) < 0;
    });
    return items;
}

} // namespace

Date stamp(Date now, std::optional<Date> after)
{
    const std::int64_t t = wholeSeconds(now);
    if (!after)
        return Date::fromSecondsSince1970(double(t));
    const std::int64_t u = wholeSeconds(*after) + 1;
    return Date::fromSecondsSince1970(double(std::max(u, t)));
}

Uuid derivedId(const GroceryItem& item)
{
    const QString text = QStringLiteral("tev.grocery.item|") + item.id.lowercaseString() + u'|' + item.name.trimmed();
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
    Uuid::Bytes bytes{};
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(digest[qsizetype(i)]);
    bytes[6] = std::uint8_t((bytes[6] & 0x0F) | 0x50);
    bytes[8] = std::uint8_t((bytes[8] & 0x3F) | 0x80);
    return Uuid(bytes);
}

std::vector<GroceryItem> repairingDuplicateIds(std::vector<GroceryItem> items)
{
    for (int pass = 0; pass < 4; ++pass) {
        std::map<Uuid, int> counts;
        for (const GroceryItem& item : items)
            ++counts[item.id];
        bool duplicated = false;
        for (const auto& [id, count] : counts)
            duplicated = duplicated || count > 1;
        if (!duplicated)
            return items;
        for (GroceryItem& item : items) {
            if (counts[item.id] > 1) {
                item.id = derivedId(item);
                if (item.nameSetAt)
                    item.replacedNaming.reset();
            }
        }
    }
    return items;
}

QString foldedKey(const QString& name)
{
    return foldedForComparison(name.trimmed(),
                               FoldingOptions(FoldingOption::caseInsensitive) | FoldingOption::diacriticInsensitive);
}

bool KeyLess::operator()(const QString& a, const QString& b) const
{
    return ModelText::compareScalars(a, b) < 0;
}

std::optional<Date> latest(std::optional<Date> a, std::optional<Date> b)
{
    if (a && b)
        return std::max(*a, *b);
    return a ? a : b;
}

const GroceryItem& nameSource(const GroceryItem& a, const GroceryItem& b)
{
    if (a.nameSetAt && b.nameSetAt)
        return *b.nameSetAt > *a.nameSetAt ? b : a;
    if (a.nameSetAt)
        return a;
    if (b.nameSetAt)
        return a.replacedNaming && a.replacedNaming->at >= *b.nameSetAt ? a : b;
    return a;
}

GroceryItem mergeItem(const GroceryItem& a, const GroceryItem& b, std::optional<bool> wasOnList)
{
    GroceryItem out;
    out.id = b.id.uuidString() < a.id.uuidString() ? b.id : a.id;
    const bool onA = a.isOnList();
    const bool onB = b.isOnList();
    auto setOn = [&](std::optional<Date> staged) {
        out.stagedAt = staged;
        out.crossedAt.reset();
    };
    auto setOff = [&](std::optional<Date> crossed) {
        out.stagedAt.reset();
        out.crossedAt = crossed;
    };
    if (onA && onB) {
        setOn(latest(a.stagedAt, b.stagedAt));
    } else if (!onA && !onB) {
        setOff(latest(a.crossedAt, b.crossedAt));
    } else {
        const GroceryItem& on = onA ? a : b;
        const GroceryItem& off = onA ? b : a;
        if (wasOnList == true) {
            setOff(off.crossedAt);
        } else if (wasOnList == false) {
            setOn(on.stagedAt);
        } else if (on.stagedAt && off.crossedAt) {
            if (wholeSeconds(*off.crossedAt) < wholeSeconds(*on.stagedAt))
                setOn(on.stagedAt);
            else
                setOff(off.crossedAt);
        } else {
            setOff(std::nullopt);
        }
    }
    const GroceryItem& n = nameSource(a, b);
    out.name = n.name;
    out.nameSetAt = n.nameSetAt;
    if (!n.nameSetAt)
        out.replacedNaming = n.replacedNaming;
    return out;
}

ItemsByKey indexByName(const std::vector<GroceryItem>& items)
{
    ItemsByKey index;
    for (const GroceryItem& item : items) {
        const QString key = foldedKey(item.name);
        if (key.isEmpty())
            continue;
        const GroceryItem normalized = item.normalized();
        auto it = index.find(key);
        if (it == index.end())
            index.emplace(key, normalized);
        else
            it->second = mergeItem(it->second, normalized, std::nullopt);
    }
    return index;
}

std::vector<GroceryItem> merge(const std::vector<GroceryItem>& local, const std::vector<GroceryItem>& remote,
                               bool remoteIsNewer, const std::optional<QHash<QString, bool>>& baseline)
{
    ItemsByKey base = indexByName(remoteIsNewer ? remote : local);
    const ItemsByKey other = indexByName(remoteIsNewer ? local : remote);
    for (const auto& [key, item] : other) {
        auto it = base.find(key);
        if (it == base.end()) {
            base.emplace(key, item);
            continue;
        }
        std::optional<bool> was;
        if (baseline && baseline->contains(key))
            was = baseline->value(key);
        it->second = mergeItem(it->second, item, was);
    }
    std::vector<GroceryItem> out;
    out.reserve(base.size());
    for (auto& [key, item] : base)
        out.push_back(item);
    return repairingDuplicateIds(std::move(out));
}

std::map<QString, Entry, KeyLess> entries(const std::vector<GroceryItem>& items)
{
    std::map<QString, Entry, KeyLess> out;
    for (const GroceryItem& item : merge(items, {}, false)) {
        Entry entry;
        entry.name = item.name;
        entry.needed = item.isOnList();
        const std::optional<Date> acted = entry.needed ? item.stagedAt : item.crossedAt;
        if (acted)
            entry.acted = wholeSeconds(*acted);
        if (item.nameSetAt)
            entry.named = wholeSeconds(*item.nameSetAt);
        if (item.replacedNaming) {
            entry.replaced = item.replacedNaming->name;
            entry.replacedAt = wholeSeconds(item.replacedNaming->at);
        }
        out.emplace(foldedKey(item.name), entry);
    }
    return out;
}

QHash<QString, bool> onListMap(const std::vector<GroceryItem>& items)
{
    QHash<QString, bool> map;
    for (const GroceryItem& item : items) {
        const QString key = foldedKey(item.name);
        if (key.isEmpty())
            continue;
        map[key] = map.value(key, false) || item.isOnList();
    }
    return map;
}

// ---- Edits -----------------------------------------------------------------------------

std::vector<GroceryItem> onListItems(const std::vector<GroceryItem>& items)
{
    std::vector<GroceryItem> out;
    std::copy_if(items.begin(), items.end(), std::back_inserter(out), [](const GroceryItem& i) { return i.isOnList(); });
    return sortedByName(std::move(out));
}

std::vector<GroceryItem> crossedOffItems(const std::vector<GroceryItem>& items)
{
    std::vector<GroceryItem> out;
    std::copy_if(items.begin(), items.end(), std::back_inserter(out), [](const GroceryItem& i) { return !i.isOnList(); });
    return sortedByName(std::move(out));
}

std::vector<GroceryItem> crossOff(const Uuid& id, std::vector<GroceryItem> items, Date now)
{
    for (GroceryItem& item : items) {
        if (item.id != id)
            continue;
        item.crossedAt = stamp(now, item.stagedAt);
        item.stagedAt.reset();
        break;
    }
    return items;
}

std::vector<GroceryItem> putBack(const Uuid& id, std::vector<GroceryItem> items, Date now)
{
    for (GroceryItem& item : items) {
        if (item.id != id)
            continue;
        item.stagedAt = stamp(now, item.crossedAt);
        item.crossedAt.reset();
        break;
    }
    return items;
}

std::vector<GroceryItem> removeItem(const Uuid& id, std::vector<GroceryItem> items)
{
    std::erase_if(items, [&](const GroceryItem& item) { return item.id == id; });
    return items;
}

std::vector<GroceryItem> rename(const Uuid& id, const QString& rawText, std::vector<GroceryItem> items, Date now)
{
    const QString name = singleLineName(rawText);
    auto renamed = std::find_if(items.begin(), items.end(), [&](const GroceryItem& i) { return i.id == id; });
    if (name.isEmpty() || renamed == items.end())
        return items;
    const QString key = foldedKey(name);
    auto target = std::find_if(items.begin(), items.end(),
                               [&](const GroceryItem& i) { return i.id != id && foldedKey(i.name) == key; });
    if (target == items.end()) {
        renamed->rename(name, now);
        return items;
    }
    const GroceryItem r = *renamed;
    const Uuid targetId = target->id;
    items = removeItem(id, std::move(items));
    GroceryItem& e = *std::find_if(items.begin(), items.end(), [&](const GroceryItem& i) { return i.id == targetId; });
    const bool eWasOn = e.isOnList();
    if (e.name != name) {
        const std::optional<Date> after = latest(r.namingTime(), e.namingTime());
        e.name = name;
        e.nameSetAt = stamp(now, after);
        e.replacedNaming.reset();
    }
    if (r.isOnList() || eWasOn) {
        if (!eWasOn) {
            e.stagedAt = stamp(now, e.crossedAt);
            e.crossedAt.reset();
        }
    } else {
        e.stagedAt.reset();
        e.crossedAt = latest(r.crossedAt, e.crossedAt);
    }
    return items;
}

// ---- Typed and pasted names ------------------------------------------------------------

QString cleanPastedItem(const QString& line)
{
    static const QString bullets = QStringLiteral("\u2022\u25E6\u25AA\u2023\u2043\u00B7\u2013\u2014");
    static const QString listMarks = QStringLiteral("-*+>");
    static const QString checkMarks = QStringLiteral("\u2610\u2611\u2612\u2713\u2714");
    QString text = trimHorizontal(line);
    bool bulleted = false;
    if (!text.isEmpty() && bullets.contains(text[0])) {
        text.remove(0, 1);
        bulleted = true;
    } else if (text.size() >= 2 && listMarks.contains(text[0]) && isWhiteSpace(text[1])) {
        text.remove(0, 1);
        bulleted = true;
    }
    if (!bulleted) {
        qsizetype digits = 0;
        while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9')
            ++digits;
        if (digits >= 1 && digits <= 3 && digits + 1 < text.size() && (text[digits] == u'.' || text[digits] == u')')
            && isWhiteSpace(text[digits + 1]))
            text.remove(0, digits + 1);
    }
    qsizetype lead = 0;
    while (lead < text.size() && isWhiteSpace(text[lead]))
        ++lead;
    text.remove(0, lead);
    if (!text.isEmpty() && checkMarks.contains(text[0])) {
        text.remove(0, 1);
    } else if (text.startsWith(u"[ ]") || text.startsWith(u"[x]") || text.startsWith(u"[X]")) {
        if (text.size() == 3 || isWhiteSpace(text[3]))
            text.remove(0, 3);
    }
    return trimHorizontal(text);
}

bool isSeparatorLine(const QString& line)
{
    static const QString marks = QStringLiteral("-*_=\u2013\u2014\u2022");
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.isSpace() || marks.contains(c); });
}

QStringList itemNames(const QString& pasted)
{
    QStringList names;
    QSet<QString> taken;
    for (const QString& part : splitLines(pasted)) {
        const QString cleaned = cleanPastedItem(part);
        if (cleaned.isEmpty() || isSeparatorLine(cleaned))
            continue;
        const QString key = foldedKey(cleaned);
        if (taken.contains(key))
            continue;
        taken.insert(key);
        names << cleaned;
    }
    return names;
}

QString singleLineName(const QString& text)
{
    QStringList parts;
    for (const QString& part : splitLines(text)) {
        const QString trimmed = trimHorizontal(part);
        if (!trimmed.isEmpty())
            parts << trimmed;
    }
    return parts.join(u' ');
}

std::optional<QString> editedText(const QString& text, const QString& baseline)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == baseline)
        return std::nullopt;
    return trimmed;
}

} // namespace tev::GroceryLogic
