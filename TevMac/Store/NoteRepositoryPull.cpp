#include "TevMac/Store/NoteRepository.h"
#include "TevMac/Store/TombstoneResurrect.h"

#include "TevMac/Store/RepositoryRows.h"
#include "Platform/Foundation/Clock.h"
#include "TevMac/Models/GroceryLogic.h"

namespace tev {

namespace {

using repository::nowDate;

using Outcome = NoteConflict::Outcome;


void unpin(Note& note)
{
    note.isPinned = false;
    note.pinOrder = 0;
}

// The local trash state onto the merged note (a trash date the server has not seen yet
// is kept only when it is later than the server's update).
void takeLocalTrash(Note& merged, const Note& local, std::optional<Date> serverUpdatedAt, Date now)
{
    if (!local.deletedAt) {
        merged.deletedAt.reset();
        return;
    }
    merged.deletedAt = (serverUpdatedAt && *local.deletedAt > *serverUpdatedAt) ? *local.deletedAt : now;
    unpin(merged);
}

void trashWins(Note& merged, const Note& local, std::optional<Date> serverUpdatedAt, Date now)
{
    if (local.deletedAt && !merged.deletedAt)
        takeLocalTrash(merged, local, serverUpdatedAt, now);
}

Date latestOf(Date a, std::optional<Date> b, std::optional<Date> c)
{
    Date result = a;
    if (b && *b > result)
        result = *b;
    if (c && *c > result)
        result = *c;
    return result;
}

bool rowHoldsNoWords(const CDNote& row)
{
    if (!row.title().value_or(QString()).trimmed().isEmpty())
        return false;
    if (const auto list = GroceryDocument::decode(row.groceryJSON()))
        return list->items.empty();
    // Undecodable words are still words.
    const auto decoded = decodeNoteDocumentOrEmpty(row.documentJSON());
    return !decoded.unreadable && !decoded.document.hasContent();
}

} // namespace

std::optional<NoteSyncedBaseline::Entry> NoteRepository::storedBaselineEntry(const Uuid& id)
{
    const NoteSyncedBaseline stored = NoteSyncedBaseline::load(baselineLocation());
    auto it = stored.entries.constFind(id);
    return it == stored.entries.constEnd() ? std::nullopt : std::optional<NoteSyncedBaseline::Entry>(*it);
}

void NoteRepository::writeNoteFields(CDNote& row, const Note& note, qint64 serverVersion)
{
    row.setTitle(note.title);
    row.setIsArchived(note.isArchived);
    row.setIsPinned(note.isPinned);
    row.setPinOrder(clampedPinOrder(note.pinOrder));
    row.setLastModified(note.lastModified);
    row.setDeletedAt(note.deletedAt);
    row.setSchemaVersion(1);
    row.setServerVersion(qint32(serverVersion));
    row.setIsLocked(note.isLocked);
}

Result<void> NoteRepository::upsertNote(const Note& pulled, qint64 serverVersion, bool deferSave, bool recordBaseline)
{
    // A lookup that failed is not a missing row: a new row would be a second copy of the note.
    const auto found = noteRowIncludingDeleted(pulled.id);
    if (!found)
        return found.error();
    auto row = found.value();
    if (row) {
        if (row->markedAsDeleted()) {
            row->setMarkedAsDeleted(false);
            reportTombstoneResurrect(QStringLiteral("note"), pulled.id, qint32(serverVersion));
        }
        writeNoteFields(*row, pulled, serverVersion);
        const auto filing = NoteFiling::latest(folderFiling(*row), pulled.folder);
        setFolderFiling(*row, filing);
        row->setNeedsSync(filing != pulled.folder);
    } else {
        row = context().insert<CDNote>();
        row->setId(pulled.id);
        writeNoteFields(*row, pulled, serverVersion);
        row->setCreatedAt(pulled.createdAt);
        row->setNeedsSync(false);
        row->setMarkedAsDeleted(false);
        setFolderFiling(*row, pulled.folder);
    }
    storeContent(*row, pulled);
    if (recordBaseline)
        stageBaselineEntry(pulled.id, baselineEntry(*row));
    if (!deferSave)
        m_manager.save(SaveOrigin::cloud);
    return {};
}

std::optional<NoteRepository::LandingContext> NoteRepository::prepareNoteLanding(const Uuid& id, const Note& pulled,
                                                                                 qint64 serverVersion)
{
    auto row = noteRowIncludingDeleted(id).valueOr(nullptr);
    if (!row || row->markedAsDeleted() || !row->needsSync() || row->serverVersion() >= serverVersion)
        return std::nullopt;
    LandingContext ctx;
    ctx.row = row;
    auto converted = NoteRowSnapshot(*row).toNote();
    ctx.local = std::move(converted.note);
    ctx.decodeFailed = converted.unreadable;
    if (ctx.decodeFailed)
        reportUndecodableNoteDocumentIfNeeded(*row);
    if (ctx.local.grocery && pulled.grocery)
        return std::nullopt;
    ctx.baseline = storedBaselineEntry(id);

    const QString rowWords = noteContentFingerprint(row->title(), row->documentJSON(), row->groceryJSON());
    const QString pulledWords = noteContentFingerprint(pulled);
    const bool sameDirectly = !ctx.decodeFailed && ctx.local.title == pulled.title && ctx.local.document == pulled.document
        && !ctx.local.grocery && !pulled.grocery;
    if (sameDirectly || rowWords == pulledWords) {
        ctx.outcome = Outcome::sameWords;
    } else if (!ctx.baseline) {
        ctx.outcome = Outcome::bothWrote;
    } else if (ctx.baseline->words == pulledWords) {
        const bool trashedThereOnly = pulled.deletedAt && !ctx.local.deletedAt
            && NoteConflict::trashOutcome(ctx.baseline, ctx.local.deletedAt, pulled.deletedAt) != Outcome::onlyHereWrote;
        ctx.outcome = (ctx.decodeFailed || trashedThereOnly) ? Outcome::bothWrote : Outcome::onlyHereWrote;
    } else if (rowWords != ctx.baseline->words) {
        ctx.outcome = Outcome::bothWrote;
    } else {
        const auto localItems = ctx.local.grocery ? std::optional<std::vector<GroceryItem>>(ctx.local.grocery->items) : std::nullopt;
        ctx.outcome = keepLocalListOverPulledDocument(localItems, pulled, nowDate()) ? Outcome::bothWrote : Outcome::onlyThereWrote;
    }
    return ctx;
}

std::optional<NoteConflictLanding> NoteRepository::landPulledNote(const Uuid& id, const Note& pulled, qint64 serverVersion,
                                                                  std::optional<Date> serverUpdatedAt, Date now, bool deferSave)
{
    auto prepared = prepareNoteLanding(id, pulled, serverVersion);
    if (!prepared || prepared->outcome == Outcome::bothWrote)
        return std::nullopt;
    const LandingContext& ctx = *prepared;
    const Note& local = ctx.local;
    const auto rowModified = ctx.row->lastModified();
    const bool pulledNewer = !serverUpdatedAt || !rowModified || *serverUpdatedAt > *rowModified;

    enum class TrashRule { trashWins, local, pulled };
    bool noBaselineTakesLocal = false;
    bool bothChangedTakesLocal = true;
    TrashRule trashWithoutBaseline = TrashRule::trashWins;
    Note merged = pulled;
    switch (ctx.outcome) {
    case Outcome::onlyThereWrote:
        break;
    case Outcome::onlyHereWrote:
        merged.title = local.title;
        merged.document = local.document;
        merged.grocery = local.grocery;
        break;
    case Outcome::sameWords:
        if (pulledNewer) {
            bothChangedTakesLocal = false;
            trashWithoutBaseline = TrashRule::pulled;
        } else {
            noBaselineTakesLocal = true;
            trashWithoutBaseline = TrashRule::local;
        }
        break;
    case Outcome::bothWrote:
        return std::nullopt;
    }

    const auto pin = NoteConflict::pinOutcome(ctx.baseline, local, pulled);
    const bool takePin = pin ? (*pin == Outcome::onlyHereWrote || (*pin == Outcome::bothWrote && bothChangedTakesLocal))
                             : noBaselineTakesLocal;
    if (takePin) {
        merged.isPinned = local.isPinned;
        merged.pinOrder = local.pinOrder;
    }
    merged.folder = NoteFiling::latest(local.folder, pulled.folder);
    const auto archive = NoteConflict::archiveOutcome(ctx.baseline, local, pulled);
    const bool takeArchive = archive
        ? (*archive == Outcome::onlyHereWrote || (*archive == Outcome::bothWrote && bothChangedTakesLocal))
        : noBaselineTakesLocal;
    if (takeArchive) {
        merged.isArchived = local.isArchived;
        if (local.isArchived)
            unpin(merged);
    }
    const Note beforeLockAndTrash = merged;
    merged.isLocked = local.isLocked || pulled.isLocked;
    const auto trash = NoteConflict::trashOutcome(ctx.baseline, local.deletedAt, merged.deletedAt);
    TrashRule rule = TrashRule::pulled;
    if (!trash)
        rule = trashWithoutBaseline;
    else if (*trash == Outcome::onlyHereWrote)
        rule = TrashRule::local;
    else if (*trash == Outcome::bothWrote)
        rule = TrashRule::trashWins;
    if (rule == TrashRule::local)
        takeLocalTrash(merged, local, serverUpdatedAt, now);
    else if (rule == TrashRule::trashWins)
        trashWins(merged, local, serverUpdatedAt, now);
    if (!(merged == beforeLockAndTrash))
        merged.lastModified = latestOf(merged.lastModified, local.lastModified, merged.deletedAt);
    if (ctx.outcome == Outcome::onlyHereWrote && merged.deletedAt && local.deletedAt)
        merged.deletedAt = std::max(*merged.deletedAt, *local.deletedAt);
    if (merged.isArchived || merged.deletedAt)
        unpin(merged);

    if (merged == pulled) {
        (void)upsertNote(pulled, serverVersion, deferSave, true);
        const bool stillThere = ctx.row->context() != nullptr;
        return NoteConflictLanding{pulled, stillThere && ctx.row->needsSync()};
    }
    if (local.lastModified > merged.lastModified)
        merged.lastModified = local.lastModified;
    if (!writeLandedNote(merged, serverVersion, pulled))
        return std::nullopt;
    if (!deferSave)
        m_manager.save(SaveOrigin::cloud);
    return NoteConflictLanding{merged, true};
}

std::optional<Note> NoteRepository::applyPulledNoteKeepingLocalState(const Note& pulled, qint64 serverVersion,
                                                                     std::optional<Date> serverUpdatedAt, Date now, bool deferSave)
{
    const auto found = noteRowIncludingDeleted(pulled.id);
    if (!found)
        return std::nullopt; // nothing written; the pull's own lookup reports the failure
    auto row = found.value();
    if (!row) {
        (void)upsertNote(pulled, serverVersion, deferSave, true);
        return std::nullopt;
    }
    auto converted = NoteRowSnapshot(*row).toNote();
    if (converted.unreadable)
        reportUndecodableNoteDocumentIfNeeded(*row);
    const Note& local = converted.note;
    const auto baseline = storedBaselineEntry(pulled.id);
    Note merged = pulled;
    if (NoteConflict::pinOutcome(baseline, local, pulled) == Outcome::onlyHereWrote) {
        merged.isPinned = local.isPinned;
        merged.pinOrder = local.pinOrder;
    }
    merged.folder = NoteFiling::latest(local.folder, pulled.folder);
    if (baseline && baseline->archived && local.isArchived != *baseline->archived && pulled.isArchived == *baseline->archived) {
        merged.isArchived = local.isArchived;
        if (local.isArchived)
            unpin(merged);
    }
    const Note beforeLockAndTrash = merged;
    merged.isLocked = local.isLocked || pulled.isLocked;
    const auto trash = NoteConflict::trashOutcome(baseline, local.deletedAt, merged.deletedAt);
    if (trash == Outcome::onlyHereWrote)
        takeLocalTrash(merged, local, serverUpdatedAt, now);
    else if (!trash || *trash == Outcome::bothWrote)
        trashWins(merged, local, serverUpdatedAt, now);
    if (!(merged == beforeLockAndTrash))
        merged.lastModified = latestOf(merged.lastModified, row->lastModified(), merged.deletedAt);
    if (merged.isArchived || merged.deletedAt)
        unpin(merged);
    if (merged == pulled) {
        (void)upsertNote(pulled, serverVersion, deferSave, true);
        return std::nullopt;
    }
    if (const auto modified = row->lastModified(); modified && *modified > merged.lastModified)
        merged.lastModified = *modified;
    if (!writeLandedNote(merged, serverVersion, pulled)) {
        (void)upsertNote(pulled, serverVersion, deferSave, true);
        return std::nullopt;
    }
    if (!deferSave)
        m_manager.save(SaveOrigin::cloud);
    return merged;
}

bool NoteRepository::writeLandedNote(const Note& note, qint64 serverVersion, const std::optional<Note>& pulled)
{
    auto row = noteRowIncludingDeleted(note.id).valueOr(nullptr);
    if (!row)
        return false;
    if (pulled) {
        NoteSyncedBaseline::Entry entry = tev::baselineEntry(*pulled);
        if (!pulled->grocery)
            entry.onList = NoteSyncedBaseline::syncedOnList(baselineLocation(), note.id, *row);
        stageBaselineEntry(note.id, entry);
    }
    writeNoteFields(*row, note, serverVersion);
    setFolderFiling(*row, NoteFiling::latest(folderFiling(*row), note.folder));
    row->setNeedsSync(true);
    storeContent(*row, note);
    return true;
}

void NoteRepository::mergeNoteFiling(const Note& pulled)
{
    auto row = noteRowIncludingDeleted(pulled.id).valueOr(nullptr);
    if (!row)
        return;
    const auto current = folderFiling(*row);
    const auto merged = NoteFiling::latest(current, pulled.folder);
    if (merged != current)
        setFolderFiling(*row, merged);
}

void NoteRepository::reviveTombstonedNote(const Uuid& id, const Note& pulled, Date serverUpdatedAt)
{
    auto row = noteRowIncludingDeleted(id).valueOr(nullptr);
    if (!row || !row->markedAsDeleted())
        return;
    const auto baseline = storedBaselineEntry(id);
    if (rowHoldsNoWords(*row)) {
        storeContent(*row, pulled);
        row->setTitle(pulled.title);
    }
    bool pinTaken = false;
    bool trashTaken = false;
    const bool keepTrashAndPin = baseline && noteContentFingerprint(pulled) == baseline->words
        && NoteConflict::trashDiffers(baseline, pulled.deletedAt) == false;
    if (!keepTrashAndPin) {
        const bool wasInTrash = row->deletedAt().has_value();
        row->setDeletedAt(pulled.deletedAt);
        trashTaken = true;
        if (wasInTrash) {
            row->setIsPinned(pulled.isPinned);
            row->setPinOrder(clampedPinOrder(pulled.pinOrder));
            pinTaken = true;
        }
    }
    const bool matchesBaseline = !row->isLocked() && baseline && baseline->pinned && baseline->pinOrder && baseline->archived
        && noteContentFingerprint(row->title(), row->documentJSON(), row->groceryJSON()) == baseline->words
        && row->isArchived() == *baseline->archived
        && (pinTaken || (row->isPinned() == *baseline->pinned && row->pinOrder() == *baseline->pinOrder))
        && (trashTaken || NoteConflict::trashDiffers(baseline, row->deletedAt()) == false);
    row->setNeedsSync(!matchesBaseline);
    row->setMarkedAsDeleted(false);
    const Date ceiling = serverUpdatedAt.addingSeconds(-0.001);
    if (const auto modified = row->lastModified(); modified && *modified > ceiling)
        row->setLastModified(ceiling);
}

// ---- Grocery-list notes ----

std::optional<Note> NoteRepository::mergeGroceryNoteVersions(const Note& here, const Note& there, std::optional<Date> hereModifiedAt,
                                                             std::optional<Date> serverUpdatedAt,
                                                             const std::optional<NoteSyncedBaseline::Entry>& baseline, Date now)
{
    if (!here.grocery || !there.grocery)
        return std::nullopt;
    const bool thereNewer = !hereModifiedAt || (serverUpdatedAt && *serverUpdatedAt > *hereModifiedAt);
    const auto mergedItems = GroceryLogic::merge(here.grocery->items, there.grocery->items, thereNewer,
                                                 baseline ? baseline->onList : std::nullopt);
    Note result = thereNewer ? there : here;
    const bool keptPulledList = thereNewer && GroceryLogic::entries(mergedItems) == GroceryLogic::entries(there.grocery->items);
    result.grocery = keptPulledList ? *there.grocery : GroceryDocument{mergedItems};

    const Note& newer = thereNewer ? there : here;
    auto fromLocal = [&](std::optional<Outcome> outcome) {
        if (!outcome || *outcome == Outcome::bothWrote)
            return !thereNewer;
        return *outcome == Outcome::onlyHereWrote;
    };
    const bool pinFromLocal = fromLocal(NoteConflict::pinOutcome(baseline, here, there));
    result.isPinned = pinFromLocal ? here.isPinned : there.isPinned;
    result.pinOrder = pinFromLocal ? here.pinOrder : there.pinOrder;
    const bool archiveFromLocal = fromLocal(NoteConflict::archiveOutcome(baseline, here, there));
    result.isArchived = archiveFromLocal ? here.isArchived : there.isArchived;
    result.isLocked = here.isLocked || there.isLocked;
    result.folder = NoteFiling::latest(here.folder, there.folder);

    const auto trash = NoteConflict::trashOutcome(baseline, here.deletedAt, there.deletedAt);
    if (trash == Outcome::sameWords) {
        result.deletedAt = there.deletedAt;
    } else if (trash == Outcome::onlyHereWrote) {
        if (!here.deletedAt)
            result.deletedAt.reset();
        else if (thereNewer)
            result.deletedAt = (serverUpdatedAt && *here.deletedAt > *serverUpdatedAt) ? *here.deletedAt : now;
        else
            result.deletedAt = here.deletedAt;
    } else if (trash == Outcome::onlyThereWrote) {
        if (!there.deletedAt)
            result.deletedAt.reset();
        else if (thereNewer)
            result.deletedAt = there.deletedAt;
        else
            result.deletedAt = (hereModifiedAt && *there.deletedAt > *hereModifiedAt) ? *there.deletedAt : now;
    } else if (NoteSyncedBaseline::pulledTrashIsSyncedTrash(baseline, here.deletedAt, there.deletedAt)) {
        result.deletedAt.reset();
    } else {
        const Note& older = thereNewer ? here : there;
        const auto reference = thereNewer ? serverUpdatedAt : hereModifiedAt;
        if (newer.deletedAt)
            result.deletedAt = newer.deletedAt;
        else if (older.deletedAt)
            result.deletedAt = (reference && *older.deletedAt > *reference) ? *older.deletedAt : now;
        else
            result.deletedAt.reset();
    }
    if (result.deletedAt || (result.isArchived && pinFromLocal != archiveFromLocal))
        unpin(result);
    if (thereNewer && keptPulledList && result == there)
        return std::nullopt;
    result.lastModified = now;
    return result;
}

std::optional<Note> NoteRepository::mergePulledGroceryNote(const Uuid& id, const Note& pulled, qint64 serverVersion,
                                                           std::optional<Date> serverUpdatedAt)
{
    auto row = noteRowIncludingDeleted(id).valueOr(nullptr);
    if (!row || row->markedAsDeleted() || !row->needsSync() || row->serverVersion() >= serverVersion)
        return std::nullopt;
    auto converted = NoteRowSnapshot(*row).toNote();
    if (converted.unreadable)
        reportUndecodableNoteDocumentIfNeeded(*row);
    return mergeGroceryNoteVersions(converted.note, pulled, row->lastModified(), serverUpdatedAt, storedBaselineEntry(id),
                                    nowDate());
}

std::optional<NoteRepository::KeptListLanding> NoteRepository::landPulledNoteKeepingGroceryList(const Note& pulled,
                                                                                                qint64 serverVersion,
                                                                                                bool deferSave)
{
    auto row = noteRowIncludingDeleted(pulled.id).valueOr(nullptr);
    if (!row || row->markedAsDeleted() || row->needsSync())
        return std::nullopt;
    const Date now = nowDate();
    const auto localList = GroceryDocument::decode(row->groceryJSON());
    const auto kept = keepLocalListOverPulledDocument(localList ? std::optional(localList->items) : std::nullopt, pulled, now);
    if (!kept)
        return std::nullopt;
    bool minted = false;
    if (kept->needsCopy) {
        Note copy;
        copy.id = Uuid::create();
        copy.title = conflictedCopyTitle(pulled.title);
        copy.document = pulled.document;
        copy.isArchived = pulled.isArchived;
        copy.isLocked = pulled.isLocked;
        copy.createdAt = now;
        copy.lastModified = now;
        copy.folder = followingReidentification(NoteFiling::latest(folderFiling(*row), pulled.folder));
        if (auto existing = noteRowIncludingDeleted(copy.id).valueOr(nullptr)) {
            minted = saveNoteFromLocal(*existing, copy, SaveOrigin::local).ok();
        } else if (insertNoteRow(copy)) {
            m_manager.save(SaveOrigin::local);
            minted = true;
        }
    }
    Note landed = pulled;
    landed.document = RichTextDocument::empty();
    landed.grocery = GroceryDocument{kept->items};
    if (writeLandedNote(landed, serverVersion, pulled) && !deferSave)
        m_manager.save(SaveOrigin::cloud);
    return KeptListLanding{landed, minted};
}

} // namespace tev
