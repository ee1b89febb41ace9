#pragma once

#include "Platform/Store/EntityDescription.h"
#include "Platform/Store/Predicate.h"
#include "Platform/Store/StoreObject.h"
#include "TevMac/Store/LockSettings.h"

#include <QSet>
#include <memory>

namespace tev {

// The entity model "Tev": nine entities, each with a row class of the same name.
// Every attribute gets a typed getter named after it and a setter "set" + Name. Object-valued
// attributes (UUID, text, date, data, optional numbers) may be absent; scalars never are.
// Attribute lists are declared once below and drive the classes, the schema and the indexes.

// Sync bookkeeping shared by the six document entities.
#define TEV_DOCUMENT_BOOKKEEPING(X)                                                                \
    X(Uuid, id, Id) X(Int32, serverVersion, ServerVersion) X(Bool, needsSync, NeedsSync)          \
    X(Bool, markedAsDeleted, MarkedAsDeleted) X(Date, lastModified, LastModified)                  \
    X(Date, createdAt, CreatedAt) X(Binary, blobRawJSON, BlobRawJSON) X(Binary, blobRawKnownJSON, BlobRawKnownJSON)

#define TEV_CDTODO_ATTRIBUTES(X)                                                                   \
    TEV_DOCUMENT_BOOKKEEPING(X)                                                                    \
    X(String, title, Title) X(String, notes, Notes) X(Date, dueDate, DueDate)                      \
    X(Bool, isCompleted, IsCompleted) X(Date, completedAt, CompletedAt) X(Int32, sortOrder, SortOrder) \
    X(Uuid, repeatSeries, RepeatSeries) X(String, repeatJSON, RepeatJSON)                          \
    X(Bool, isRecurrenceCopy, IsRecurrenceCopy) X(Uuid, seriesId, SeriesId)                        \
    X(String, repeatRuleJSON, RepeatRuleJSON) X(String, quietTitleBase, QuietTitleBase)            \
    X(OptionalInt, quietOrderBase, QuietOrderBase) X(Date, unsentActAt, UnsentActAt)

#define TEV_CDGOAL_ATTRIBUTES(X)                                                                   \
    TEV_DOCUMENT_BOOKKEEPING(X)                                                                    \
    X(String, title, Title) X(String, kind, Kind) X(Date, eventDate, EventDate)                    \
    X(Bool, isCompleted, IsCompleted) X(Date, completedAt, CompletedAt)                            \
    X(Binary, updatesJSON, UpdatesJSON) X(Binary, updateDraftJSON, UpdateDraftJSON)

#define TEV_CDHABIT_ATTRIBUTES(X)                                                                  \
    TEV_DOCUMENT_BOOKKEEPING(X)                                                                    \
    X(String, title, Title) X(String, scheduledWeekdays, ScheduledWeekdays)                        \
    X(OptionalInt, targetDays, TargetDays) X(String, slipDays, SlipDays) X(Binary, quitJSON, QuitJSON) \
    X(Binary, notesJSON, NotesJSON) X(Binary, noteDraftJSON, NoteDraftJSON)                        \
    X(Uuid, calendarSeries, CalendarSeries) X(Int32, sortOrder, SortOrder)                         \
    X(Bool, isArchived, IsArchived) X(Date, archivedAt, ArchivedAt)

#define TEV_CDHABITCOMPLETION_ATTRIBUTES(X)                                                        \
    X(Uuid, id, Id) X(Uuid, habitId, HabitId) X(Date, date, Date) X(Date, createdAt, CreatedAt)     \
    X(Bool, needsSync, NeedsSync) X(Bool, markedAsDeleted, MarkedAsDeleted)

#define TEV_CDJOURNALENTRY_ATTRIBUTES(X)                                                           \
    TEV_DOCUMENT_BOOKKEEPING(X)                                                                    \
    X(Date, date, Date) X(String, promptKind, PromptKind) X(Binary, documentJSON, DocumentJSON)    \
    X(String, plainText, PlainText) X(Int16, schemaVersion, SchemaVersion) X(Date, completedAt, CompletedAt)

#define TEV_CDNOTE_ATTRIBUTES(X)                                                                   \
    TEV_DOCUMENT_BOOKKEEPING(X)                                                                    \
    X(String, title, Title) X(Binary, documentJSON, DocumentJSON) X(Binary, groceryJSON, GroceryJSON) \
    X(String, plainText, PlainText) X(Int16, schemaVersion, SchemaVersion) X(Uuid, folderId, FolderId) \
    X(Date, folderSetAt, FolderSetAt) X(Bool, isPinned, IsPinned) X(Int16, pinOrder, PinOrder)     \
    X(Bool, isArchived, IsArchived) X(Bool, isLocked, IsLocked) X(Date, deletedAt, DeletedAt)      \
    X(String, icon, Icon)

#define TEV_CDNOTEFOLDER_ATTRIBUTES(X)                                                             \
    TEV_DOCUMENT_BOOKKEEPING(X)                                                                    \
    X(String, name, Name) X(Date, nameSetAt, NameSetAt) X(Uuid, parentId, ParentId)                \
    X(Date, parentSetAt, ParentSetAt) X(Bool, isPinned, IsPinned) X(Int16, pinOrder, PinOrder)     \
    X(Date, pinSetAt, PinSetAt) X(Bool, isArchived, IsArchived) X(Date, deletedAt, DeletedAt)      \
    X(Date, stateSetAt, StateSetAt)

#define TEV_CDEVENTSTATE_ATTRIBUTES(X)                                                             \
    X(Uuid, id, Id) X(String, eventIdentifier, EventIdentifier)                                    \
    X(String, externalEventIdentifier, ExternalEventIdentifier) X(String, eventTitle, EventTitle)  \
    X(Date, eventDate, EventDate) X(Date, eventStartTime, EventStartTime)                          \
    X(OptionalBool, isAllDay, IsAllDay) X(Date, completedAt, CompletedAt) X(Int32, sortOrder, SortOrder) \
    X(Int16, sortOrderSync, SortOrderSync) X(Date, lastModified, LastModified)                     \
    X(Bool, needsSync, NeedsSync) X(Bool, markedAsDeleted, MarkedAsDeleted)

#define TEV_CDUSERPROFILE_ATTRIBUTES(X)                                                            \
    X(Uuid, id, Id) X(String, firstName, FirstName) X(String, email, Email) X(Date, birthday, Birthday) \
    X(String, gender, Gender) X(Binary, profilePhotoData, ProfilePhotoData)                        \
    X(String, profilePhotoURL, ProfilePhotoURL) X(Bool, profilePhotoNeedsSync, ProfilePhotoNeedsSync) \
    X(Bool, profileNeedsSync, ProfileNeedsSync) X(Bool, onboardingProfileNeedsSync, OnboardingProfileNeedsSync) \
    X(Bool, hasSeenRecoveryKey, HasSeenRecoveryKey) X(Bool, hasCompletedOnboarding, HasCompletedOnboarding) \
    X(Bool, isSignedIn, IsSignedIn) X(String, theme, Theme) X(String, lockMode, LockMode)          \
    X(String, lockedTabs, LockedTabs) X(Int64, syncCursor, SyncCursor)                             \
    X(String, habitCompletionsCursor, HabitCompletionsCursor) X(String, eventStatesCursor, EventStatesCursor) \
    X(Date, createdAt, CreatedAt) X(Date, updatedAt, UpdatedAt)

// C++ types of the accessors per attribute kind.
#define TEV_CPP_Uuid std::optional<tev::Uuid>
#define TEV_CPP_String std::optional<QString>
#define TEV_CPP_Date std::optional<tev::Date>
#define TEV_CPP_Binary std::optional<QByteArray>
#define TEV_CPP_Bool bool
#define TEV_CPP_Int16 qint16
#define TEV_CPP_Int32 qint32
#define TEV_CPP_Int64 qint64
#define TEV_CPP_OptionalInt std::optional<qint64>
#define TEV_CPP_OptionalBool std::optional<bool>
#define TEV_GET_Uuid(i) uuidAt(i)
#define TEV_GET_String(i) stringAt(i)
#define TEV_GET_Date(i) dateAt(i)
#define TEV_GET_Binary(i) dataAt(i)
#define TEV_GET_Bool(i) boolAt(i)
#define TEV_GET_Int16(i) qint16(integerAt(i))
#define TEV_GET_Int32(i) qint32(integerAt(i))
#define TEV_GET_Int64(i) integerAt(i)
#define TEV_GET_OptionalInt(i) optionalIntegerAt(i)
#define TEV_GET_OptionalBool(i) optionalBoolAt(i)

#define TEV_ATTRIBUTE_ENUM(T, name, Name) k##Name,
#define TEV_ATTRIBUTE_ACCESSORS(T, name, Name)                                                     \
    TEV_CPP_##T name() const { return TEV_GET_##T(k##Name); }                                      \
    void set##Name(const TEV_CPP_##T& value) { setValue(int(k##Name), StoreValue(value)); }

#define TEV_ENTITY_CLASS_BODY(Cls, LIST)                                                           \
public:                                                                                            \
    enum Attribute : int { LIST(TEV_ATTRIBUTE_ENUM) kAttributeCount };                             \
    static const QString& entityName();                                                            \
    /* A request for rows of this entity only. */                                                  \
    static FetchRequest fetchRequest() { return FetchRequest(entityName()); }                      \
    LIST(TEV_ATTRIBUTE_ACCESSORS)

class CDTodo : public StoreObject {
    TEV_ENTITY_CLASS_BODY(CDTodo, TEV_CDTODO_ATTRIBUTES)
};

class CDGoal : public StoreObject {
    TEV_ENTITY_CLASS_BODY(CDGoal, TEV_CDGOAL_ATTRIBUTES)
};

class CDHabit : public StoreObject {
    TEV_ENTITY_CLASS_BODY(CDHabit, TEV_CDHABIT_ATTRIBUTES)
};

class CDHabitCompletion : public StoreObject {
    TEV_ENTITY_CLASS_BODY(CDHabitCompletion, TEV_CDHABITCOMPLETION_ATTRIBUTES)
};

class CDJournalEntry : public StoreObject {
    TEV_ENTITY_CLASS_BODY(CDJournalEntry, TEV_CDJOURNALENTRY_ATTRIBUTES)
};

class CDNote : public StoreObject {
    TEV_ENTITY_CLASS_BODY(CDNote, TEV_CDNOTE_ATTRIBUTES)
};

class CDNoteFolder : public StoreObject {
    TEV_ENTITY_CLASS_BODY(CDNoteFolder, TEV_CDNOTEFOLDER_ATTRIBUTES)
};

class CDEventState : public StoreObject {
    TEV_ENTITY_CLASS_BODY(CDEventState, TEV_CDEVENTSTATE_ATTRIBUTES)
};

class CDUserProfile : public StoreObject {
    TEV_ENTITY_CLASS_BODY(CDUserProfile, TEV_CDUSERPROFILE_ATTRIBUTES)

public:
    // Lock settings kept on the profile. The writers stamp `updatedAt`; they neither save
    // nor mark the profile for sync: the caller saves.
    LockMode appLockMode() const;
    void setAppLockMode(LockMode mode);
    QSet<LockableTab> appLockedTabs() const;
    void setAppLockedTabs(const QSet<LockableTab>& tabs);

    // Returns the profile to the signed-out state and saves it (through the manager that
    // owns its context; a detached profile is only reset in memory). Keeps `id` and
    // `createdAt`. Returns the save's result.
    bool resetToFresh();
};

// Entity names of the model, and the groups the store operations work on.
namespace StoreEntities {
// The six document entities whose content changes count for `localContentGeneration`.
const QStringList& contentEntityNames();
// Attributes whose change alone is sync bookkeeping, not content.
const QStringList& syncBookkeepingKeys();
// Entities whose dirty rows ask for a sync after a local save.
const QStringList& syncedEntityNames();
} // namespace StoreEntities

// The model "Tev" (schema version 1), shared by every container of the process.
const std::shared_ptr<const StoreModel>& tevStoreModel();

} // namespace tev
