#include "TevMac/Notes/NotesStore.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/TextFolding.h"

#include <algorithm>

namespace tev {

bool NotesStore::precedesInPinnedOrder(const NoteListItem& a, const NoteListItem& b)
{
    if (a.pinOrder != b.pinOrder)
        return a.pinOrder < b.pinOrder;
    const int byTitle = localizedStandardCompare(a.title, b.title);
    if (byTitle != 0)
        return byTitle < 0;
    return a.id.uuidString() < b.id.uuidString();
}

void NotesStore::sortByTitle(std::vector<NoteListItem>& rows)
{
    // Each title is collated once, into a key; the sort then compares keys.
    std::vector<std::pair<QByteArray, std::size_t>> keyed;
    keyed.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        keyed.emplace_back(localizedStandardSortKey(rows[i].title), i);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<NoteListItem> sorted;
    sorted.reserve(rows.size());
    for (const auto& entry : keyed)
        sorted.push_back(std::move(rows[entry.second]));
    rows = std::move(sorted);
}

void NotesStore::sortByPinnedOrder(std::vector<NoteListItem>& rows)
{
    std::sort(rows.begin(), rows.end(), precedesInPinnedOrder);
}

qsizetype NotesStore::titleInsertionIndex(const QString& title, const std::vector<NoteListItem>& rows)
{
    qsizetype lower = 0;
    qsizetype upper = qsizetype(rows.size());
    while (lower < upper) {
        const qsizetype middle = (lower + upper) / 2;
        if (localizedStandardCompare(title, rows[size_t(middle)].title) < 0)
            upper = middle;
        else
            lower = middle + 1;
    }
    return lower;
}

void NotesStore::placeRowByTitle(const NoteListItem& row, std::vector<NoteListItem>& rows)
{
    auto it = std::find_if(rows.begin(), rows.end(), [&](const NoteListItem& r) { return r.id == row.id; });
    if (it == rows.end()) {
        rows.insert(rows.begin() + titleInsertionIndex(row.title, rows), row);
        return;
    }
    const size_t i = size_t(it - rows.begin());
    const bool fitsLeft = i == 0 || localizedStandardCompare(row.title, rows[i - 1].title) >= 0;
    const bool fitsRight = i + 1 == rows.size() || localizedStandardCompare(rows[i + 1].title, row.title) >= 0;
    if (fitsLeft && fitsRight) {
        rows[i] = row;
        return;
    }
    rows.erase(it);
    rows.insert(rows.begin() + titleInsertionIndex(row.title, rows), row);
}

void NotesStore::removeRow(const Uuid& id, List list)
{
    // Look before copying: most saves change nothing in most lists.
    const std::vector<NoteListItem>& current = listRef(list);
    auto found = std::find_if(current.begin(), current.end(), [&](const NoteListItem& r) { return r.id == id; });
    if (found == current.end())
        return;
    std::vector<NoteListItem> rows = current;
    rows.erase(rows.begin() + (found - current.begin()));
    writeList(list, std::move(rows), true);
}

void NotesStore::replaceRow(qsizetype index, const NoteListItem& row, List list)
{
    NoteListItem dated = listRef(list)[size_t(index)];
    dated.lastModified = row.lastModified;
    if (dated == row)
        return;
    std::vector<NoteListItem> rows = listRef(list);
    rows[size_t(index)] = row;
    writeList(list, std::move(rows), true);
}

void NotesStore::upsertRow(const NoteListItem& row, List list)
{
    const std::vector<NoteListItem>& current = listRef(list);
    auto it = std::find_if(current.begin(), current.end(), [&](const NoteListItem& r) { return r.id == row.id; });
    if (it != current.end()) {
        NoteListItem dated = *it;
        dated.lastModified = row.lastModified;
        if (dated == row)
            return;
    }
    std::vector<NoteListItem> rows = current;
    placeRowByTitle(row, rows);
    writeList(list, std::move(rows), true);
}

std::pair<std::vector<NoteListItem>, QHash<Uuid, NoteListItem>> NotesStore::splitRows(const std::vector<NoteListItem>& rows,
                                                                                        const QSet<Uuid>& removing)
{
    if (removing.isEmpty())
        return {rows, {}};
    std::vector<NoteListItem> kept;
    QHash<Uuid, NoteListItem> removed;
    for (const NoteListItem& row : rows) {
        if (removing.contains(row.id)) {
            if (!removed.contains(row.id))
                removed.insert(row.id, row);
        } else {
            kept.push_back(row);
        }
    }
    return {std::move(kept), std::move(removed)};
}

std::vector<Uuid> NotesStore::uniqueIds(const std::vector<Uuid>& ids)
{
    std::vector<Uuid> unique;
    QSet<Uuid> seen;
    for (const Uuid& id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            unique.push_back(id);
        }
    }
    return unique;
}

std::optional<QHash<Uuid, qint64>> NotesStore::assignPinOrders(const std::vector<Uuid>& ids,
                                                               const QHash<Uuid, qint64>& preferred,
                                                               const std::vector<qint64>& inUse)
{
    constexpr qint64 highest = 32767;
    QSet<qint64> used(inUse.begin(), inUse.end());
    qint64 top = inUse.empty() ? -1 : *std::max_element(inUse.begin(), inUse.end());
    QHash<Uuid, qint64> assigned;
    for (const Uuid& id : ids) {
        qint64 order = top + 1;
        if (auto p = preferred.constFind(id); p != preferred.constEnd() && *p >= 0 && *p <= highest && !used.contains(*p))
            order = *p;
        if (order > highest)
            return std::nullopt;
        used.insert(order);
        assigned.insert(id, order);
        top = std::max(top, order);
    }
    return assigned;
}

void NotesStore::renumberPins()
{
    for (size_t i = 0; i < m_pinnedNotes.size(); ++i) {
        if (m_pinnedNotes[i].pinOrder == qint64(i))
            continue;
        std::vector<NoteListItem> rows = m_pinnedNotes;
        rows[i].pinOrder = qint64(i);
        writeList(List::pinned, std::move(rows), true);
        if (auto record = m_repository.noteRow(m_pinnedNotes[i].id).valueOr(nullptr)) {
            record->setIsPinned(true);
            record->setPinOrder(qint16(std::min<qint64>(qint64(i), 32767)));
            record->setLastModified(Clock::current().now());
            record->setNeedsSync(true);
            manager().save(SaveOrigin::local);
        }
    }
}

void NotesStore::setLockedInRows(const Uuid& id, bool locked)
{
    for (List list : {List::notes, List::pinned, List::archived, List::trashed}) {
        std::vector<NoteListItem> rows = listRef(list);
        auto it = std::find_if(rows.begin(), rows.end(), [&](const NoteListItem& r) { return r.id == id; });
        if (it == rows.end())
            continue;
        it->isLocked = locked;
        writeList(list, std::move(rows), true);
    }
}

} // namespace tev
