#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/NoteFiling.h"

#include <QString>
#include <optional>

namespace tev {

enum class NoteFolderScope { active, archived, deleted };

// One note folder with a set time per group of fields (name; pin; archive and trash state;
// parent filing), so that two copies merge group by group, the later setting winning.
struct NoteFolder {
    Uuid id;
    QString name;
    bool isPinned = false;
    qint64 pinOrder = 0;
    bool isArchived = false;
    std::optional<Date> deletedAt;
    Date createdAt;
    Date lastModified;
    Date nameSet;
    Date pinSet;
    Date stateSet;
    std::optional<NoteFiling> parent;

    bool operator==(const NoteFolder&) const = default;

    // Equal on every field but id, createdAt and lastModified.
    bool hasSameFields(const NoteFolder& other) const;
    NoteFolderScope scope() const;
    // The local copy (this) merged with an incoming copy of the same folder.
    NoteFolder merged(const NoteFolder& incoming) const;

    // The folder's sync document. Missing members take their documented defaults; set
    // times read truncated to whole seconds; an unreadable "parent" reads as none.
    QJsonObject toJson(Json::DateEncoding dates) const;
    static Result<NoteFolder> fromJson(const QJsonObject& object, Json::DateEncoding dates);
};

// Whether folder name `a` sorts after `b` in the plain order of Unicode scalar values (no
// normalisation); a proper prefix sorts first. The tie-break of merges and of the tree.
bool folderNameSortsAfter(const QString& a, const QString& b);

} // namespace tev
