#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/GroceryDocument.h"
#include "TevMac/Models/NoteFiling.h"
#include "TevMac/RichText/RichTextDocument.h"

#include <QString>
#include <optional>

namespace tev {

// The whole of one note as a plain value. A note is a grocery list exactly when `grocery`
// is present.
struct Note {
    Uuid id;
    QString title;
    RichTextDocument document;
    bool isArchived = false;
    bool isPinned = false;
    qint64 pinOrder = 0;
    Date createdAt;
    Date lastModified;
    std::optional<Date> deletedAt;
    bool isLocked = false;
    std::optional<GroceryDocument> grocery;
    std::optional<NoteFiling> folder;

    bool operator==(const Note&) const = default;

    // The note's document object; dates in the coder's encoding. "folder" is forgiving (an
    // unreadable filing reads as none), every other ill-typed member fails the note.
    QJsonObject toJson(Json::DateEncoding dates) const;
    static Result<Note> fromJson(const QJsonObject& object, Json::DateEncoding dates);
};

} // namespace tev
