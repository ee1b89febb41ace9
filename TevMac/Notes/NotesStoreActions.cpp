#include "TevMac/Notes/NotesStore.h"

#include "Platform/Foundation/Clock.h"

#include <algorithm>
#include <map>

namespace tev {

struct NotesStore::BatchMove {
    std::vector<List> sources;
    // Writes the rows of the candidates; answers the ids it updated.
    std::function<QSet<Uuid>(const std::vector<Uuid>& candidates, Date now)> write;
    // Changes a moved row, fills the result and names the list it goes to.
    std::function<List(NoteListItem& row, MoveResult& result, Date now)> change;
};

namespace {

// Newest first: before the first row not deleted later than this one.
qsizetype notesDeletionDateIndex(const std::vector<NoteListItem>& rows, std::optional<Date> deletedAt)
{
    const Date at = deletedAt.value_or(Date::distantPast());
    qsizetype lower = 0;
    qsizetype upper = qsizetype(rows.size());
    while (lower < upper) {
        const qsizetype middle = (lower + upper) / 2;
        if (!(rows[size_t(middle)].deletedAt.value_or(Date::distantPast()) > at))
            upper = middle;
        else
            lower = middle + 1;
    }
    return lower;
}

} // namespace

NotesStore::MoveResult NotesStore::runBatchMove(const BatchMove& move, const std::vector<Uuid>& ids)
{
    const Date now = Clock::current().now();
    const QSet<Uuid> updated = move.write(ids, now);

    QHash<Uuid, NoteListItem> moved;
    for (List source : move.sources) {
        auto [kept, removed] = splitRows(listRef(source), updated);
        if (removed.isEmpty())
            continue;
        for (auto it = removed.constBegin(); it != removed.constEnd(); ++it)
            moved.insert(it.key(), it.value());
        writeList(source, std::move(kept), false);
    }
    if (moved.isEmpty())
        return {};

    MoveResult result;
    std::map<List, std::vector<NoteListItem>> working;
    for (const Uuid& id : ids) {
        auto it = moved.find(id);
        if (it == moved.end())
            continue;
        NoteListItem row = *it;
        moved.erase(it);
        const List target = move.change(row, result, now);
        row.lastModified = now;
        if (!working.contains(target))
            working.emplace(target, listRef(target));
        std::vector<NoteListItem>& rows = working[target];
        switch (target) {
        case List::pinned: rows.push_back(row); break;
        case List::trashed: rows.insert(rows.begin() + notesDeletionDateIndex(rows, row.deletedAt), row); break;
        case List::notes:
        case List::archived: rows.insert(rows.begin() + titleInsertionIndex(row.title, rows), row); break;
        }
        result.ids.push_back(id);
    }
    for (auto& [target, rows] : working) {
        if (target == List::pinned)
            sortByPinnedOrder(rows);
        writeList(target, std::move(rows), false);
    }
    askWidgetsToUpdate();
    return result;
}

namespace {

std::vector<Uuid> notesCandidates(const std::vector<Uuid>& ids, std::initializer_list<const std::vector<NoteListItem>*> lists)
{
    QSet<Uuid> present;
    for (const auto* list : lists)
        for (const NoteListItem& row : *list)
            present.insert(row.id);
    std::vector<Uuid> candidates;
    for (const Uuid& id : NotesStore::uniqueIds(ids))
        if (present.contains(id))
            candidates.push_back(id);
    return candidates;
}

} // namespace

NotesStore::MoveResult NotesStore::pin(const std::vector<Uuid>& ids, const QHash<Uuid, qint64>& preferredOrders)
{
    const auto candidates = notesCandidates(ids, {&m_notes});
    if (candidates.empty())
        return {};
    const auto ordersInUse = [this] {
        std::vector<qint64> orders;
        for (const NoteListItem& row : m_pinnedNotes)
            orders.push_back(row.pinOrder);
        return orders;
    };
    auto orders = assignPinOrders(candidates, preferredOrders, ordersInUse());
    if (!orders) {
        renumberPins();
        orders = assignPinOrders(candidates, {}, ordersInUse());
        if (!orders)
            return {};
    }
    const QHash<Uuid, qint64> assigned = *orders;
    return runBatchMove({{List::notes},
                         [this, assigned](const std::vector<Uuid>&, Date now) { return m_repository.pinNotes(assigned, now); },
                         [assigned](NoteListItem& row, MoveResult& result, Date) {
                             row.isPinned = true;
                             row.pinOrder = assigned.value(row.id);
                             result.pinOrders.insert(row.id, row.pinOrder);
                             return List::pinned;
                         }},
                        candidates);
}

NotesStore::MoveResult NotesStore::unpin(const std::vector<Uuid>& ids)
{
    const auto candidates = notesCandidates(ids, {&m_pinnedNotes});
    if (candidates.empty())
        return {};
    return runBatchMove({{List::pinned},
                         [this](const std::vector<Uuid>& c, Date now) { return m_repository.unpinNotes(c, now); },
                         [](NoteListItem& row, MoveResult& result, Date) {
                             result.pinOrders.insert(row.id, row.pinOrder);
                             row.isPinned = false;
                             row.pinOrder = 0;
                             return List::notes;
                         }},
                        candidates);
}

NotesStore::MoveResult NotesStore::archive(const std::vector<Uuid>& ids)
{
    const auto candidates = notesCandidates(ids, {&m_pinnedNotes, &m_notes});
    if (candidates.empty())
        return {};
    return runBatchMove({{List::pinned, List::notes},
                         [this](const std::vector<Uuid>& c, Date now) { return m_repository.archiveNotes(c, now); },
                         [](NoteListItem& row, MoveResult& result, Date) {
                             if (row.isPinned)
                                 result.pinOrders.insert(row.id, row.pinOrder);
                             row.isArchived = true;
                             row.isPinned = false;
                             row.pinOrder = 0;
                             return List::archived;
                         }},
                        candidates);
}

NotesStore::MoveResult NotesStore::unarchive(const std::vector<Uuid>& ids)
{
    const auto candidates = notesCandidates(ids, {&m_archivedNotes});
    if (candidates.empty())
        return {};
    return runBatchMove({{List::archived},
                         [this](const std::vector<Uuid>& c, Date now) { return m_repository.unarchiveNotes(c, now); },
                         [](NoteListItem& row, MoveResult&, Date) {
                             row.isArchived = false;
                             return List::notes;
                         }},
                        candidates);
}

NotesStore::MoveResult NotesStore::moveToRecentlyDeleted(const std::vector<Uuid>& ids, const QHash<Uuid, Date>& preferredDates)
{
    const auto candidates = notesCandidates(ids, {&m_pinnedNotes, &m_notes, &m_archivedNotes});
    if (candidates.empty())
        return {};
    const auto chosen = [preferredDates](const Uuid& id, Date now) { return preferredDates.value(id, now); };
    return runBatchMove({{List::pinned, List::notes, List::archived},
                         [this, chosen](const std::vector<Uuid>& c, Date now) {
                             QHash<Uuid, Date> dates;
                             for (const Uuid& id : c)
                                 dates.insert(id, chosen(id, now));
                             return m_repository.trashNotes(dates, now);
                         },
                         [this, chosen](NoteListItem& row, MoveResult& result, Date now) {
                             if (row.isPinned)
                                 result.pinOrders.insert(row.id, row.pinOrder);
                             row.isPinned = false;
                             row.pinOrder = 0;
                             row.deletedAt = chosen(row.id, now);
                             result.deletionDates.insert(row.id, *row.deletedAt);
                             removeSearchEntry(row.id);
                             return List::trashed;
                         }},
                        candidates);
}

NotesStore::MoveResult NotesStore::restore(const std::vector<Uuid>& ids)
{
    const auto candidates = notesCandidates(ids, {&m_trashedNotes});
    if (candidates.empty())
        return {};
    MoveResult result = runBatchMove({{List::trashed},
                                      [this](const std::vector<Uuid>& c, Date now) { return m_repository.restoreNotes(c, now); },
                                      [](NoteListItem& row, MoveResult& result, Date) {
                                          if (row.deletedAt)
                                              result.deletionDates.insert(row.id, *row.deletedAt);
                                          row.deletedAt.reset();
                                          return row.isArchived ? List::archived : List::notes;
                                      }},
                                     candidates);
    if (!result.ids.empty())
        m_searchIndex.reset();
    return result;
}

} // namespace tev
