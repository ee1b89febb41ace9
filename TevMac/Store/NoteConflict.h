#pragma once

#include "TevMac/Models/Note.h"
#include "TevMac/Store/NoteSyncedBaseline.h"

#include <optional>

namespace tev {

// Which side changed a group of note fields since the synced baseline. Without a usable
// baseline entry a comparison gives no outcome.
namespace NoteConflict {

enum class Outcome { sameWords = 0, onlyHereWrote = 1, onlyThereWrote = 2, bothWrote = 3 };

std::optional<Outcome> pinOutcome(const std::optional<NoteSyncedBaseline::Entry>& baseline, const Note& here, const Note& there);
std::optional<Outcome> archiveOutcome(const std::optional<NoteSyncedBaseline::Entry>& baseline, const Note& here,
                                      const Note& there);
std::optional<Outcome> trashOutcome(const std::optional<NoteSyncedBaseline::Entry>& baseline,
                                    std::optional<Date> hereDeletedAt, std::optional<Date> thereDeletedAt);
std::optional<bool> trashDiffers(const std::optional<NoteSyncedBaseline::Entry>& baseline, std::optional<Date> deletedAt);

} // namespace NoteConflict
} // namespace tev
