#pragma once

#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"

#include <QByteArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace tev {

// The unsaved words of a dated note being written; noteId is absent for a note not yet added.
struct HabitNoteDraft {
    std::optional<Uuid> noteId;
    QString text;

    bool operator==(const HabitNoteDraft&) const = default;

    static Result<HabitNoteDraft> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;

    // A JSON array of drafts, or the older single draft object; anything else is empty.
    static std::vector<HabitNoteDraft> list(const std::optional<QByteArray>& data);
    // The stored drafts with the draft of `noteId` replaced; drafts of notes no longer
    // visible are dropped. None when no draft is left.
    static std::optional<QByteArray> replacing(const std::optional<HabitNoteDraft>& draft,
                                               const std::optional<Uuid>& noteId,
                                               const std::optional<QByteArray>& data,
                                               const QSet<Uuid>& liveNoteIds);
    // The drafts column `data` after the words of `noteId` are set to `text` (none drops the
    // draft), keeping drafts only of notes the notes column `notes` still shows.
    static std::optional<QByteArray> settingWords(const std::optional<Uuid>& noteId, const std::optional<QString>& text,
                                                  const std::optional<QByteArray>& data,
                                                  const std::optional<QByteArray>& notes);
    static std::optional<HabitNoteDraft> draft(const std::optional<Uuid>& noteId, const std::optional<QByteArray>& data);
};

} // namespace tev
