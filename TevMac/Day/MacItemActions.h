#pragma once

#include "Platform/Foundation/Uuid.h"

#include <QString>
#include <functional>
#include <optional>

namespace tev {

// What the Item menu acts on: the bundle of the focused item or selection. An empty action
// shows its command disabled; an empty title lets the menu show its own.
struct MacItemActions {
    using Action = std::function<void()>;
    using FolderAction = std::function<void(const std::optional<Uuid>& folder)>;

    Action edit;
    std::optional<QString> editTitle;
    Action toggleComplete;
    std::optional<QString> completeTitle;
    Action duplicate;
    Action stopRepeating;
    Action moveToTomorrow;
    std::optional<QString> moveToNextDayTitle;
    Action moveToAnotherDay;
    Action moveUp;
    Action moveDown;
    Action archive;
    Action remove; // "delete"
    std::optional<QString> deleteTitle;
    Action openInNewWindow;
    Action pin;
    Action unpin;
    Action lock;
    Action removeLock;
    Action unarchive;
    Action restore;
    Action deletePermanently;
    FolderAction moveToFolder;
    std::optional<std::optional<Uuid>> folderPlace;
    FolderAction newFolderForNotes;
};

} // namespace tev
