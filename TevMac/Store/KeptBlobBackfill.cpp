#include "TevMac/Store/KeptBlobBackfill.h"

#include "BackendClient/BackendDateParser.h"
#include "BackendClient/RawJSONMerge.h"
#include "TevMac/Models/Goal.h"
#include "TevMac/Models/Habit.h"
#include "TevMac/Models/JournalEntry.h"
#include "TevMac/Models/Note.h"
#include "TevMac/Models/NoteFolder.h"
#include "TevMac/Models/Todo.h"
#include "TevMac/Store/GoalRepository.h"
#include "TevMac/Store/HabitRepository.h"
#include "TevMac/Store/JournalEntryRepository.h"
#include "TevMac/Store/NoteRepository.h"
#include "TevMac/Store/GoalHabitRowValues.h"
#include "TevMac/Store/TodoRowValues.h"
#include "TevMac/Store/TodoStore.h"

namespace tev {

namespace {

// The document coding of each value type under the backend date rule.
template <class T>
Result<QJsonObject> encodeDocument(const T& value)
{
    return value.toJson(BackendDateParser::encodingStrategy);
}

template <class T>
Result<T> decodeDocument(const QByteArray& bytes)
{
    auto object = Json::decodeObject(bytes);
    if (!object)
        return object.error();
    return T::fromJson(object.value(), BackendDateParser::decodingStrategy);
}

template <class T>
std::optional<JSONValue> documentForm(const T& value)
{
    auto object = encodeDocument(value);
    if (!object)
        return std::nullopt;
    auto bytes = Json::encode(object.value());
    if (!bytes)
        return std::nullopt;
    auto parsed = JSONValue::parse(bytes.value());
    if (!parsed)
        return std::nullopt;
    return parsed.value();
}

bool hasExtras(const ServerDocumentForms& forms)
{
    return !(mergeRawJSON(forms.raw, forms.known, forms.known) == forms.known);
}

template <class Row, class T>
CoreDataManager::BlobRederive pass(std::function<std::optional<T>(Row&)> read,
                                   std::function<void(Row&, const T&)> apply)
{
    return [read = std::move(read), apply = std::move(apply)](StoreObject& object, const QByteArray& raw,
                                                             const QByteArray& known)
               -> std::optional<CoreDataManager::KeptBlobRederivation> {
        Row& row = static_cast<Row&>(object);
        auto current = read(row);
        if (!current)
            return std::nullopt;
        auto result = rederiveKeptBlob<T>(raw, known, *current);
        if (!result)
            return std::nullopt;
        CoreDataManager::KeptBlobRederivation derivation;
        derivation.knownNow = result->knownNow;
        derivation.stillHasExtras = result->stillHasExtras;
        if (result->updated)
            derivation.apply = [apply, &row, updated = *result->updated] { apply(row, updated); };
        return derivation;
    };
}

} // namespace

template <class T>
std::optional<ServerDocumentForms> serverDocumentForms(const QByteArray& document)
{
    auto raw = JSONValue::parse(document);
    if (!raw)
        return std::nullopt;
    auto value = decodeDocument<T>(document);
    if (!value)
        return std::nullopt;
    auto known = documentForm(value.value());
    if (!known)
        return std::nullopt;
    return ServerDocumentForms{raw.value(), *known};
}

template <class T>
std::optional<KeptBlobRederived<T>> rederiveKeptBlob(const QByteArray& raw, const QByteArray& known, const T& current)
{
    auto forms = serverDocumentForms<T>(raw);
    if (!forms)
        return std::nullopt;
    auto oldKnown = JSONValue::parse(known);
    if (!oldKnown)
        return std::nullopt;
    auto knownNow = forms->known.serialized();
    if (!knownNow)
        return std::nullopt;
    auto currentForm = documentForm(current);
    if (!currentForm)
        return std::nullopt;

    KeptBlobRederived<T> result;
    result.knownNow = knownNow.value();
    result.stillHasExtras = hasExtras(*forms);
    const JSONValue adopted = adoptNewlyKnownFields(forms->known, oldKnown.value(), *currentForm);
    if (!(adopted == *currentForm)) {
        if (auto bytes = adopted.serialized()) {
            auto decoded = decodeDocument<T>(bytes.value());
            if (decoded && !(decoded.value() == current))
                result.updated = std::move(decoded).value();
        }
    }
    return result;
}

template std::optional<ServerDocumentForms> serverDocumentForms<Goal>(const QByteArray&);
template std::optional<ServerDocumentForms> serverDocumentForms<Habit>(const QByteArray&);
template std::optional<ServerDocumentForms> serverDocumentForms<Todo>(const QByteArray&);
template std::optional<ServerDocumentForms> serverDocumentForms<Note>(const QByteArray&);
template std::optional<ServerDocumentForms> serverDocumentForms<JournalEntry>(const QByteArray&);
template std::optional<ServerDocumentForms> serverDocumentForms<NoteFolder>(const QByteArray&);
template std::optional<KeptBlobRederived<Goal>> rederiveKeptBlob(const QByteArray&, const QByteArray&, const Goal&);
template std::optional<KeptBlobRederived<Habit>> rederiveKeptBlob(const QByteArray&, const QByteArray&, const Habit&);
template std::optional<KeptBlobRederived<Todo>> rederiveKeptBlob(const QByteArray&, const QByteArray&, const Todo&);
template std::optional<KeptBlobRederived<Note>> rederiveKeptBlob(const QByteArray&, const QByteArray&, const Note&);
template std::optional<KeptBlobRederived<JournalEntry>> rederiveKeptBlob(const QByteArray&, const QByteArray&,
                                                                          const JournalEntry&);
template std::optional<KeptBlobRederived<NoteFolder>> rederiveKeptBlob(const QByteArray&, const QByteArray&,
                                                                        const NoteFolder&);

CoreDataManager::BlobRederive keptBlobBackfillPass(const KeptBlobBackfillRepositories& repositories, const QString& entityName)
{
    GoalRepository* goals = &repositories.goals;
    HabitRepository* habits = &repositories.habits;
    TodoStore* todos = &repositories.todos;
    NoteRepository* notes = &repositories.notes;
    JournalEntryRepository* journal = &repositories.journal;
    // Every write below is a pulled-document apply with the row's own server version that
    // does not save: the back-fill saves once for all kinds. The row is in hand; should its
    // lookup by id fail, the apply writes nothing.
    if (entityName == CDGoal::entityName())
        return pass<CDGoal, Goal>([](CDGoal& row) { return std::optional<Goal>(repository::goalValue(row)); },
                                  [goals](CDGoal& row, const Goal& goal) {
                                      (void)goals->upsertGoal(goal, row.serverVersion(), true, false);
                                  });
    if (entityName == CDHabit::entityName())
        return pass<CDHabit, Habit>([](CDHabit& row) { return std::optional<Habit>(repository::habitValue(row)); },
                                    [habits](CDHabit& row, const Habit& habit) {
                                        (void)habits->upsertHabit(habit, row.serverVersion(), true,
                                                                        false, false, false);
                                    });
    if (entityName == CDTodo::entityName())
        return pass<CDTodo, Todo>([](CDTodo& row) { return std::optional<Todo>(toTodo(row)); },
                                  [todos](CDTodo& row, const Todo& todo) {
                                      // The commit's bookkeeping of what it last sent is not the pull's to move.
                                      const auto titleBase = row.quietTitleBase();
                                      const auto orderBase = row.quietOrderBase();
                                      const auto unsentActAt = row.unsentActAt();
                                      (void)todos->upsertTodoFromCloud(todo, row.serverVersion(), true);
                                      row.setQuietTitleBase(titleBase);
                                      row.setQuietOrderBase(orderBase);
                                      row.setUnsentActAt(unsentActAt);
                                  });
    if (entityName == CDNote::entityName())
        return pass<CDNote, Note>(
            [notes](CDNote& row) -> std::optional<Note> {
                auto converted = NoteRowSnapshot(row).toNote();
                if (converted.unreadable) {
                    notes->reportUndecodableNoteDocumentIfNeeded(row);
                    return std::nullopt;
                }
                return converted.note;
            },
            [notes](CDNote& row, const Note& note) {
                (void)notes->upsertNote(note, row.serverVersion(), true, false);
            });
    if (entityName == CDJournalEntry::entityName())
        return pass<CDJournalEntry, JournalEntry>(
            [journal](CDJournalEntry& row) -> std::optional<JournalEntry> {
                auto [entry, unreadable] = journal->toJournalEntry(row);
                if (unreadable)
                    return std::nullopt;
                return entry;
            },
            [journal](CDJournalEntry& row, const JournalEntry& entry) {
                (void)journal->upsertJournalEntry(entry, row.serverVersion(), true);
            });
    if (entityName == CDNoteFolder::entityName())
        return pass<CDNoteFolder, NoteFolder>(
            [](CDNoteFolder& row) { return std::optional<NoteFolder>(NoteRepository::toNoteFolder(row)); },
            [](CDNoteFolder& row, const NoteFolder& updated) {
                const NoteFolder current = NoteRepository::toNoteFolder(row);
                NoteFolder value = row.needsSync() ? current.merged(updated) : updated;
                value.parent = NoteFiling::latest(current.parent, updated.parent);
                NoteRepository::apply(row, value);
            });
    return {};
}

} // namespace tev
