#include "TevMac/Notes/NotesStore.h"

#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TextFolding.h"

#include <algorithm>

namespace tev {

namespace {

void notesSortByPinOrder(std::vector<NotesShelfRow>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), NotesShelfRow::pinOrderPrecedes);
}

void notesSortByName(std::vector<NotesShelfRow>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), NotesShelfRow::namePrecedes);
}

NotesShelfRow notesFolderRow(const NoteFolder& folder, const QHash<Uuid, qint64>& counts)
{
    return NotesShelfRow::folder(folder, counts.value(folder.id, 0));
}

} // namespace

QHash<Uuid, qint64> NotesStore::folderNoteCounts(const std::vector<NoteListItem>& notes, const NoteFolderTree& tree,
                                                 Shelf shelf)
{
    QHash<Uuid, qint64> counts;
    for (const NoteListItem& note : notes) {
        if (auto place = tree.place(note, shelf))
            ++counts[*place];
    }
    std::vector<Uuid> onShelf;
    for (auto it = tree.folders.constBegin(); it != tree.folders.constEnd(); ++it)
        if (tree.sitsOn(it.key(), shelf))
            onShelf.push_back(it.key());
    QHash<Uuid, int> memo;
    std::vector<std::pair<int, Uuid>> byDepth;
    byDepth.reserve(onShelf.size());
    for (const Uuid& id : onShelf)
        byDepth.emplace_back(tree.depth(id, shelf, memo), id);
    std::stable_sort(byDepth.begin(), byDepth.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [depth, id] : byDepth) {
        const auto parent = tree.parentId(id, shelf);
        auto own = counts.constFind(id);
        if (!parent || own == counts.constEnd())
            continue;
        counts[*parent] += *own;
    }
    return counts;
}

NotesShelfListing NotesStore::activeShelfListing(const std::vector<NoteListItem>& pinned,
                                                 const std::vector<NoteListItem>& notes, const NoteFolderTree& tree,
                                                 const QHash<Uuid, qint64>& counts, const std::optional<Uuid>& folder)
{
    const auto children = tree.children(folder, Shelf::active);
    NotesShelfListing listing;
    for (const NoteListItem& note : pinned)
        if (tree.place(note, Shelf::active) == folder)
            listing.pinned.push_back(NotesShelfRow::note(note));
    for (const NoteFolder& child : children)
        if (child.isPinned)
            listing.pinned.push_back(notesFolderRow(child, counts));
    notesSortByPinOrder(listing.pinned);
    for (const NoteListItem& note : notes)
        if (tree.place(note, Shelf::active) == folder)
            listing.rows.push_back(NotesShelfRow::note(note));
    for (const NoteFolder& child : children)
        if (!child.isPinned)
            listing.rows.push_back(notesFolderRow(child, counts));
    notesSortByName(listing.rows);
    return listing;
}

NotesShelfListing NotesStore::archivedShelfListing(const std::vector<NoteListItem>& notes, const NoteFolderTree& tree,
                                                   const QHash<Uuid, qint64>& counts, const std::optional<Uuid>& folder)
{
    NotesShelfListing listing;
    for (const NoteListItem& note : notes)
        if (tree.place(note, Shelf::archived) == folder)
            listing.rows.push_back(NotesShelfRow::note(note));
    for (const NoteFolder& child : tree.children(folder, Shelf::archived))
        listing.rows.push_back(notesFolderRow(child, counts));
    notesSortByName(listing.rows);
    return listing;
}

std::vector<NotesShelfRow> NotesStore::searchNoteRows(const std::vector<NoteListItem>& notes,
                                                      const std::optional<Uuid>& folder, Shelf shelf,
                                                      const NoteFolderTree& tree, QHash<Uuid, std::vector<Uuid>>& paths)
{
    std::vector<NotesShelfRow> rows;
    for (const NoteListItem& note : notes) {
        const auto path = tree.path(tree.place(note, shelf), folder, shelf);
        if (!path)
            continue;
        if (!path->empty())
            paths.insert(note.id, *path);
        rows.push_back(NotesShelfRow::note(note));
    }
    return rows;
}

NotesShelfListing NotesStore::searchShelfListing(const std::vector<NoteListItem>& pinned,
                                                 const std::vector<NoteListItem>& notes, const NoteFolderTree& tree,
                                                 const QHash<Uuid, qint64>& counts, const QString& query, Shelf shelf,
                                                 const std::optional<Uuid>& folder)
{
    QStringList terms = searchTerms(query);
    for (QString& term : terms)
        term = NoteSearchText::searchFolded(term);

    NotesShelfListing listing;
    std::vector<NoteFolder> hits;
    for (auto it = tree.folders.constBegin(); it != tree.folders.constEnd(); ++it) {
        if (!tree.sitsOn(it.key(), shelf))
            continue;
        if (!NoteSearchText::containsEveryTerm(NoteSearchText::searchFolded(it->name), terms))
            continue;
        const auto path = tree.path(tree.parentId(it.key(), shelf), folder, shelf);
        if (!path)
            continue;
        if (!path->empty())
            listing.paths.insert(it.key(), *path);
        hits.push_back(it.value());
    }
    if (shelf == Shelf::active) {
        listing.pinned = searchNoteRows(pinned, folder, shelf, tree, listing.paths);
        for (const NoteFolder& hit : hits)
            if (hit.isPinned)
                listing.pinned.push_back(notesFolderRow(hit, counts));
        notesSortByPinOrder(listing.pinned);
    }
    listing.rows = searchNoteRows(notes, folder, shelf, tree, listing.paths);
    for (const NoteFolder& hit : hits)
        if (shelf == Shelf::archived || !hit.isPinned)
            listing.rows.push_back(notesFolderRow(hit, counts));
    notesSortByName(listing.rows);
    return listing;
}

NotesShelfListing NotesStore::recentlyDeletedListing(const std::vector<NoteListItem>& notes, const NoteFolderTree& tree)
{
    QHash<Uuid, qint64> counts;
    std::vector<std::pair<Date, NotesShelfRow>> dated;
    for (const NoteListItem& note : notes) {
        if (!note.deletedAt)
            continue;
        const auto place = tree.trashPlace(note.folderId, *note.deletedAt);
        if (!place) {
            dated.emplace_back(*note.deletedAt, NotesShelfRow::note(note));
            continue;
        }
        for (std::optional<Uuid> cursor = place; cursor; cursor = tree.trashParentId(*cursor))
            ++counts[*cursor];
    }
    for (auto it = tree.folders.constBegin(); it != tree.folders.constEnd(); ++it) {
        if (!it->deletedAt || tree.trashParentId(it.key()))
            continue;
        dated.emplace_back(*it->deletedAt, notesFolderRow(it.value(), counts));
    }
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    NotesShelfListing listing;
    for (auto& [at, row] : dated)
        listing.rows.push_back(std::move(row));
    return listing;
}

} // namespace tev
