#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Kit/MacRowSelection.h"
#include "TevMac/Models/JournalEntry.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace tev {

class CoreDataManager;
class JournalEntryRepository;
class JournalStore;
class UndoManager;

// What deleting and restoring an answer reach: the journal store and its rows, the refusal
// sound, the section the change belongs to and the open day. Held by the undo steps.
struct MacJournalDeletion {
    JournalStore* store = nullptr;
    JournalEntryRepository* entries = nullptr;
    CoreDataManager* manager = nullptr;
    std::function<void()> beep;
    // Unset: the key window's section.
    std::function<std::optional<MacSection>()> section;
    // Unset: the current open day.
    std::function<Date()> openDay;
};

// "Delete entry?"'s message for an entry: the longer one when it is its day's only entry.
QString journalDeleteMessage(const JournalStore& store, const JournalEntryListItem& item);

// Asks "Delete entry?" over `parent`'s window (window-modal) with the message taken when it
// opens; true for "Delete".
bool journalConfirmDelete(QWidget* parent, const QString& message);

// A confirmed deletion: the live row is soft-deleted, tonight's form opens the question again
// when it shows that day, and "Delete" goes on the undo manager (undo and redo alternating
// without end). When no live row was deleted (gone already, or unreadable) it beeps and
// registers nothing. True when a row was deleted.
bool deleteJournalEntry(const JournalEntryListItem& item, UndoManager* undo, const MacJournalDeletion& context);
// Undo of a deletion: refused with a beep when the question was answered again on the open
// day, or when the row is no longer there to bring back; else the row lives again and the
// store reads it. True when it came back.
bool restoreJournalAnswer(const JournalEntryListItem& item, const MacJournalDeletion& context);
// Redo of a deletion: the row is soft-deleted again (nothing when it is not live).
bool deleteJournalEntryAgain(const JournalEntryListItem& item, const MacJournalDeletion& context);

} // namespace tev
