#include "TevMac/Notes/NoteRowActions.h"

#include <QCoreApplication>

namespace tev {

std::vector<std::vector<NoteRowAction>> noteRowActionSections(NoteFolderScope scope, bool isPinned, bool isLocked,
                                                              bool isGrocery)
{
    using A = NoteRowAction;
    switch (scope) {
    case NoteFolderScope::archived:
        return {{A::unarchive}, {A::moveToTrash}};
    case NoteFolderScope::deleted:
        return {{A::restore}, {A::deletePermanently}};
    case NoteFolderScope::active:
        break;
    }
    std::vector<A> first{isPinned ? A::unpin : A::pin, A::moveToFolder};
    if (isLocked) {
        first.push_back(A::unlock);
    } else {
        first.push_back(A::lock);
        first.push_back(isGrocery ? A::turnIntoRegularNote : A::turnIntoGroceryList);
    }
    return {first, {A::archive, A::moveToTrash}};
}

std::optional<NoteFolderCascade::Change> cascadeChange(NoteFolderAction action)
{
    using C = NoteFolderCascade::Change;
    switch (action) {
    case NoteFolderAction::rename:
    case NoteFolderAction::pin:
    case NoteFolderAction::unpin: return std::nullopt;
    case NoteFolderAction::moveToFolder: return C::moveToFolder;
    case NoteFolderAction::archive: return C::archive;
    case NoteFolderAction::unarchive: return C::unarchive;
    case NoteFolderAction::moveToTrash: return C::moveToTrash;
    case NoteFolderAction::restore: return C::restore;
    case NoteFolderAction::deletePermanently: return C::deletePermanently;
    }
    return std::nullopt;
}

bool anyStillLocked(const QSet<Uuid>& lockedNotes, const QSet<Uuid>& unlocked)
{
    for (const Uuid& id : lockedNotes) {
        if (!unlocked.contains(id))
            return true;
    }
    return false;
}

bool needsUnlock(NoteFolderAction action, const QSet<Uuid>& lockedNotes, const QSet<Uuid>& unlocked)
{
    switch (action) {
    case NoteFolderAction::moveToFolder:
    case NoteFolderAction::archive:
    case NoteFolderAction::moveToTrash:
    case NoteFolderAction::deletePermanently: return anyStillLocked(lockedNotes, unlocked);
    default: return false;
    }
}

namespace NoteListCaptions {

QString untitledTitle()
{
    static const QString text = QCoreApplication::translate("NoteListItem", "(no title)",
                                                            "Stands in for a note's title when it has none");
    return text;
}

QString shownTitle(const QString& title)
{
    const QString trimmed = title.trimmed();
    return trimmed.isEmpty() ? untitledTitle() : trimmed;
}

QString daysCaption(qint64 days)
{
    if (days == 0)
        return QCoreApplication::translate("NoteListItem", "Today",
                                           "Relative distance on a goal/countdown row, and the Recently Deleted note "
                                           "caption: the date is today");
    return QCoreApplication::translate("NoteListItem", "%1 days",
                                       "Relative distance on a goal/countdown row, and the Recently Deleted note caption "
                                       "(days until the note is purged). %1 is the number of days")
        .arg(days);
}

} // namespace NoteListCaptions
} // namespace tev
