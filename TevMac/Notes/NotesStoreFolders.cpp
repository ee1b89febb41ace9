#include "TevMac/Notes/NotesStore.h"

#include "Platform/Foundation/Clock.h"

#include <algorithm>

namespace tev {

NoteFolder NotesStore::createFolder(const QString& name, const std::optional<Uuid>& parent)
{
    const Date now = Clock::current().now();
    const Date whole = now.roundedDownToSecond();
    NoteFolder folder;
    folder.id = Uuid::create();
    folder.name = name.trimmed();
    folder.createdAt = now;
    folder.lastModified = now;
    folder.nameSet = whole;
    folder.pinSet = whole;
    folder.stateSet = whole;
    if (parent)
        folder.parent = NoteFiling{parent, whole};
    m_repository.insertNoteFolderRow(folder);
    reload();
    return folder;
}

bool NotesStore::renameFolder(const Uuid& id, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    auto it = std::find_if(m_folders.begin(), m_folders.end(), [&](const NoteFolder& f) { return f.id == id; });
    if (it != m_folders.end()
        && it->name.normalized(QString::NormalizationForm_C) == trimmed.normalized(QString::NormalizationForm_C))
        return false;
    m_repository.renameFolder(id, trimmed);
    reload();
    return true;
}

void NotesStore::pinFolder(const Uuid& id)
{
    std::optional<qint64> highest;
    const auto gather = [&highest](qint64 order) { highest = std::max(highest.value_or(order), order); };
    for (const NoteListItem& row : m_pinnedNotes)
        gather(row.pinOrder);
    for (const NoteFolder& folder : m_folders)
        if (folder.isPinned)
            gather(folder.pinOrder);
    m_repository.pinFolder(id, highest ? *highest + 1 : 0);
    reload();
}

std::vector<NoteFolderCascade::NoteFacts> NotesStore::noteFacts() const
{
    std::vector<NoteFolderCascade::NoteFacts> facts;
    for (const auto* list : {&m_pinnedNotes, &m_notes, &m_archivedNotes, &m_trashedNotes})
        for (const NoteListItem& row : *list)
            facts.push_back({row.id, row.folderId, row.isArchived, row.deletedAt, row.isLocked});
    return facts;
}

NotesStore::CascadeReach NotesStore::cascadeReach(NoteFolderCascade::Change change, const Uuid& folder) const
{
    using C = NoteFolderCascade::Change;
    const auto scope = m_folderTree.scope(folder);
    if (!scope)
        return {};
    const auto facts = noteFacts();
    std::optional<NoteFolderCascade::Reach> reach;
    switch (change) {
    case C::archive:
        if (*scope == NoteFolderScope::active)
            reach = NoteFolderCascade::shelfReach(folder, Shelf::active, m_folderTree, facts);
        break;
    case C::unarchive:
        if (*scope == NoteFolderScope::archived)
            reach = NoteFolderCascade::shelfReach(folder, Shelf::archived, m_folderTree, facts);
        break;
    case C::moveToTrash:
        if (*scope != NoteFolderScope::deleted)
            reach = NoteFolderCascade::shelfReach(folder, *scope == NoteFolderScope::active ? Shelf::active : Shelf::archived,
                                                  m_folderTree, facts);
        break;
    case C::restore:
    case C::deletePermanently:
        if (*scope == NoteFolderScope::deleted)
            reach = NoteFolderCascade::trashReach(folder, m_folderTree, facts);
        break;
    case C::moveToFolder:
        if (*scope == NoteFolderScope::active)
            reach = NoteFolderCascade::moveReach(folder, m_folderTree, facts);
        break;
    }
    if (!reach)
        return {};
    return {reach->folders, reach->notes, reach->lockedNotes};
}

QString NotesStore::analyticsKind(const Uuid& noteId) const
{
    std::optional<NoteListItem> row = pinnedItem(noteId);
    if (!row)
        row = activeItem(noteId);
    if (!row)
        row = archivedItem(noteId);
    return row && row->isGrocery ? QStringLiteral("grocery_list") : QStringLiteral("note");
}

} // namespace tev
