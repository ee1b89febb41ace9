#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/RichText/RichTextDocument.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace tev {

// One answered journal question with its words.
struct JournalEntry {
    Uuid id;
    Date date; // the day the answer belongs to
    RichTextDocument document;
    Date createdAt;
    Date lastModified;
    std::optional<QString> promptKind; // free text; the daily questions' raw values or "mind"
    std::optional<Date> completedAt;

    bool operator==(const JournalEntry&) const = default;

    // The sync document: the document nested as an object. Unknown keys are ignored.
    static Result<JournalEntry> fromJson(const QJsonObject& object,
                                         Json::DateEncoding dates = Json::DateEncoding::iso8601WithFraction);
    Result<QJsonObject> toJson(Json::DateEncoding dates = Json::DateEncoding::iso8601WithFraction) const;
};

// The light form lists hold: the answer's plain text instead of its document.
struct JournalEntryListItem {
    Uuid id;
    Date date;
    Date createdAt;
    Date lastModified;
    QString plainText;
    std::optional<QString> promptKind;
    std::optional<Date> completedAt;

    bool operator==(const JournalEntryListItem&) const = default;
};

} // namespace tev
