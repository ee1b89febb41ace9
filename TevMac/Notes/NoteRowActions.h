#pragma once

#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/NoteFolder.h"
#include "TevMac/Models/NoteFolderTree.h"

#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace tev {

// What can be done to a note row, in menu order.
enum class NoteRowAction {
    pin, unpin, moveToFolder, lock, unlock, turnIntoGroceryList, turnIntoRegularNote,
    archive, unarchive, moveToTrash, restore, deletePermanently,
};

// The actions offered for a note, section by section, by where it sits. Pin, lock and
// grocery flags count only for an active note; a locked note offers no grocery toggle.
std::vector<std::vector<NoteRowAction>> noteRowActionSections(NoteFolderScope scope, bool isPinned, bool isLocked,
                                                              bool isGrocery);

// What can be done to a folder row, in menu order.
enum class NoteFolderAction { rename, pin, unpin, moveToFolder, archive, unarchive, moveToTrash, restore, deletePermanently };

// The change the action applies to the folder's contents; none when it stays on the folder.
std::optional<NoteFolderCascade::Change> cascadeChange(NoteFolderAction action);
// Whether the app lock must be passed first: only for actions that take locked notes along,
// and only when one of them is not unlocked now.
bool needsUnlock(NoteFolderAction action, const QSet<Uuid>& lockedNotes, const QSet<Uuid>& unlocked);
// The same test for note row actions on a selection.
bool anyStillLocked(const QSet<Uuid>& lockedNotes, const QSet<Uuid>& unlocked);

namespace NoteListCaptions {
// "(no title)": shown for a note whose trimmed title is empty.
QString untitledTitle();
// The trimmed title, or the placeholder.
QString shownTitle(const QString& title);
// "Today" for 0, else "<n> days" (days left before a deleted note is purged).
QString daysCaption(qint64 days);
} // namespace NoteListCaptions

} // namespace tev
