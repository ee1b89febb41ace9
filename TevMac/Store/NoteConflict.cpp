#include "TevMac/Store/NoteConflict.h"

namespace tev::NoteConflict {

namespace {

Outcome outcome(bool here, bool there)
{
    if (here)
        return there ? Outcome::bothWrote : Outcome::onlyHereWrote;
    return there ? Outcome::onlyThereWrote : Outcome::sameWords;
}

// The baseline trash time, or none when the entry cannot tell it.
std::optional<std::optional<Date>> baselineTrash(const std::optional<NoteSyncedBaseline::Entry>& e)
{
    if (!e || !e->pinned || !e->pinOrder || !e->archived)
        return std::nullopt;
    if (!e->wasTrashed)
        return std::optional<Date>();
    if (!e->trashedAt)
        return std::nullopt;
    return std::optional<Date>(e->trashedAt);
}

} // namespace

std::optional<Outcome> pinOutcome(const std::optional<NoteSyncedBaseline::Entry>& e, const Note& here, const Note& there)
{
    if (!e || !e->pinned || !e->pinOrder)
        return std::nullopt;
    auto changed = [&](const Note& n) { return n.isPinned != *e->pinned || n.pinOrder != *e->pinOrder; };
    return outcome(changed(here), changed(there));
}

std::optional<Outcome> archiveOutcome(const std::optional<NoteSyncedBaseline::Entry>& e, const Note& here, const Note& there)
{
    if (!e || !e->archived)
        return std::nullopt;
    return outcome(here.isArchived != *e->archived, there.isArchived != *e->archived);
}

std::optional<Outcome> trashOutcome(const std::optional<NoteSyncedBaseline::Entry>& e, std::optional<Date> here,
                                    std::optional<Date> there)
{
    const auto base = baselineTrash(e);
    if (!base)
        return std::nullopt;
    return outcome(!sameInstant(here, *base), !sameInstant(there, *base));
}

std::optional<bool> trashDiffers(const std::optional<NoteSyncedBaseline::Entry>& e, std::optional<Date> deletedAt)
{
    const auto base = baselineTrash(e);
    if (!base)
        return std::nullopt;
    return !sameInstant(deletedAt, *base);
}

} // namespace tev::NoteConflict
