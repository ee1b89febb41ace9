#pragma once

#include "TevCore/JSONValue.h"
#include "TevMac/Store/CoreDataManager.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tev {

// The forms of a server document under this build: the document parsed as it is, and the
// value this build reads from it written back with the backend date rule.
struct ServerDocumentForms {
    JSONValue raw;
    JSONValue known;
};

// A kept document read again by this build (see CoreDataManager::backfillBlobExtrasIfNewBuild).
template <class T>
struct KeptBlobRederived {
    std::optional<T> updated; // the row's value with newly modelled members adopted; none: unchanged
    QByteArray knownNow;      // the known form under this build, serialised
    bool stillHasExtras = false;
};

// T is one of Goal, Habit, Todo, Note, JournalEntry, NoteFolder.
template <class T>
std::optional<ServerDocumentForms> serverDocumentForms(const QByteArray& document);
template <class T>
std::optional<KeptBlobRederived<T>> rederiveKeptBlob(const QByteArray& raw, const QByteArray& known, const T& current);

class GoalRepository;
class HabitRepository;
class JournalEntryRepository;
class NoteRepository;
class TodoStore;

// The repositories whose pulled-document writes the back-fill passes use: those of the app's
// services, so that what a write stages reaches the next save.
struct KeptBlobBackfillRepositories {
    GoalRepository& goals;
    HabitRepository& habits;
    TodoStore& todos;
    NoteRepository& notes;
    JournalEntryRepository& journal;
};

// The back-fill pass of one of the six document entities (none for other names).
CoreDataManager::BlobRederive keptBlobBackfillPass(const KeptBlobBackfillRepositories& repositories, const QString& entityName);

} // namespace tev
