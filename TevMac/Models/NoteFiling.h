#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"

#include <optional>

namespace tev {

// Where a note (or a folder) is filed and when that choice was made. A filing without a
// folder id is a dated choice of the top level, unlike having no filing at all.
struct NoteFiling {
    std::optional<Uuid> folderId;
    Date set;

    bool operator==(const NoteFiling&) const = default;

    // The filing that wins when two copies meet: an absent one loses, then the later `set`,
    // then the greater upper-case folder id text (no folder counting as ""), then `a`.
    // {"id": folder id or null, "set": date}; "set" reads truncated to whole seconds.
    QJsonObject toJson(Json::DateEncoding dates) const;
    static Result<NoteFiling> fromJson(const QJsonValue& value, Json::DateEncoding dates);

    static std::optional<NoteFiling> latest(const std::optional<NoteFiling>& a, const std::optional<NoteFiling>& b);
};

// The later of (old + 1 second) and now, both in whole seconds: a local edit's set time
// always beats the one it replaces, whatever the clock says.
Date bumpedSetTime(std::optional<Date> old, Date now);

} // namespace tev
