#include "TevMac/Models/NoteFolderTree.h"

#include <algorithm>

namespace tev {

bool NoteFolderTree::sitsOn(const Uuid& folder, Shelf shelf) const
{
    const auto s = scope(folder);
    return s && *s == (shelf == Shelf::active ? NoteFolderScope::active : NoteFolderScope::archived);
}

std::optional<Uuid> NoteFolderTree::place(const NoteListItem& note, Shelf shelf) const
{
    if (!note.folderId || !folders.contains(*note.folderId))
        return std::nullopt;
    if (sitsOn(*note.folderId, shelf))
        return note.folderId;
    return parentId(*note.folderId, shelf);
}

std::vector<NoteFolder> NoteFolderTree::children(const std::optional<Uuid>& folder, Shelf shelf) const
{
    std::vector<NoteFolder> found;
    for (auto it = folders.constBegin(); it != folders.constEnd(); ++it) {
        if (sitsOn(it.key(), shelf) && parentId(it.key(), shelf) == folder)
            found.push_back(it.value());
    }
    return found;
}

int NoteFolderTree::depth(const Uuid& folder, Shelf shelf, QHash<Uuid, int>& memo) const
{
    std::vector<Uuid> walked;
    std::optional<Uuid> cursor = folder;
    int base = -1;
    while (cursor) {
        if (auto known = memo.constFind(*cursor); known != memo.constEnd()) {
            base = *known;
            break;
        }
        walked.push_back(*cursor);
        cursor = parentId(*cursor, shelf);
    }
    for (auto it = walked.rbegin(); it != walked.rend(); ++it)
        memo.insert(*it, ++base);
    return memo.value(folder, 0);
}

std::vector<Uuid> NoteFolderTree::ancestry(const std::optional<Uuid>& folder, Shelf shelf) const
{
    std::vector<Uuid> chain;
    for (std::optional<Uuid> cursor = folder; cursor; cursor = parentId(*cursor, shelf))
        chain.push_back(*cursor);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

std::optional<std::vector<Uuid>> NoteFolderTree::path(const std::optional<Uuid>& place, const std::optional<Uuid>& stop,
                                                      Shelf shelf) const
{
    std::vector<Uuid> chain;
    std::optional<Uuid> cursor = place;
    while (cursor && cursor != stop) {
        chain.push_back(*cursor);
        cursor = parentId(*cursor, shelf);
    }
    if (cursor != stop)
        return std::nullopt;
    std::reverse(chain.begin(), chain.end());
    return chain;
}

} // namespace tev
