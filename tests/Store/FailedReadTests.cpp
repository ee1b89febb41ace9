// Reads of a store whose disk refuses them: each read says it failed (never an empty list or
// a missing row) and answers again once the disk reads; writes that must find their row
// first write nothing when the lookup fails; writers say whether they changed a row.

#include "StoreTestSupport.h"
#include "WriteRefusingVfs.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "TevMac/Models/CalendarEvent.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/EventStateRepository.h"
#include "TevMac/Store/GoalRepository.h"
#include "TevMac/Store/HabitCompletionRepository.h"
#include "TevMac/Store/HabitRepository.h"
#include "TevMac/Store/JournalEntryRepository.h"
#include "TevMac/Store/NoteRepository.h"
#include "TevMac/Store/TodoStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using namespace tev;
using tev::storetest::WriteRefusingVfs;

namespace failedreadtest {

using storetest::rowsOnDisk;

template <class T>
std::optional<std::size_t> sizeOf(const Result<T>& read)
{
    return read ? std::optional<std::size_t>(std::size_t(read.value().size())) : std::nullopt;
}

template <class T>
std::optional<std::size_t> foundOf(const Result<Row<T>>& read)
{
    return read ? std::optional<std::size_t>(read.value() ? 1 : 0) : std::nullopt;
}

template <class N>
std::optional<std::size_t> numberOf(const Result<N>& read)
{
    return read ? std::optional<std::size_t>(std::size_t(read.value())) : std::nullopt;
}

// One row of every kind, saved to the store file.
struct UnreadableStore : ::testing::Test {
    WriteRefusingVfs& vfs = WriteRefusingVfs::instance(); // installed before the store opens
    TestClock clock{Date::fromSecondsSince1970(1'760'000'000)};
    ScopedClockOverride clockOverride{clock};
    storetest::StoreFixture f;
    AppServices& s = *f.services;
    Date day = Calendar::current().startOfDay(clock.now());
    Goal goal;
    Habit habit;
    JournalEntry entry;
    Note note;
    NoteFolder folder;
    CalendarEvent event;
    Uuid todoId;

    UnreadableStore()
    {
        goal.id = Uuid::create();
        goal.title = QStringLiteral("Run a marathon");
        goal.createdAt = goal.lastModified = goal.eventDate = clock.now();
        s.goals().insertGoal(goal);

        habit.id = Uuid::create();
        habit.title = QStringLiteral("Stretch");
        habit.createdAt = habit.lastModified = clock.now();
        s.habits().insertHabit(habit);
        s.habitCompletions().addHabitCompletion(habit.id, day);

        entry.id = Uuid::create();
        entry.date = day;
        entry.createdAt = entry.lastModified = clock.now();
        entry.document = RichTextDocument::empty();
        entry.promptKind = QStringLiteral("mind");
        s.journalEntries().insertJournalEntry(entry, false);

        folder.id = Uuid::create();
        folder.name = QStringLiteral("Work");
        folder.createdAt = folder.lastModified = clock.now();
        s.notes().insertNoteFolderRow(folder);
        note.id = Uuid::create();
        note.title = QStringLiteral("Groceries");
        note.document = RichTextDocument::empty();
        note.createdAt = note.lastModified = clock.now();
        EXPECT_TRUE(s.notes().insertNoteRow(note));

        event.id = QStringLiteral("event-1");
        event.title = QStringLiteral("Dentist");
        event.startDate = day.addingSeconds(9 * 3600);
        event.endDate = event.startDate.addingSeconds(3600);
        event.calendarItemExternalIdentifier = QStringLiteral("ext-1");
        s.dayOrder().insertEventState(event, day, 1, true);

        todoId = *storetest::insertTodo(f.context(), QStringLiteral("Call the bank"))->id();
        EXPECT_TRUE(f.manager->save(SaveOrigin::local));
    }
    ~UnreadableStore() override { vfs.setRefusingReads(false); }
};

} // namespace failedreadtest

using namespace failedreadtest;

TEST_F(UnreadableStore, EveryReadReportsFailureUnderTheShimAndItsValueOnceItLetsGo)
{
    const Calendar calendar = Calendar::current();
    struct Read {
        const char* name;
        std::function<std::optional<std::size_t>()> read;
        std::size_t value;
    };
    const std::vector<Read> reads{
        {"goals", [&] { return sizeOf(s.goals().fetchGoals()); }, 1},
        {"widget goals", [&] { return sizeOf(s.goals().widgetGoals()); }, 1},
        {"goal rows", [&] { return sizeOf(s.goals().goalRowsByDate()); }, 1},
        {"goal row", [&] { return foundOf(s.goals().goalRow(goal.id)); }, 1},
        {"habits", [&] { return sizeOf(s.habits().fetchHabits()); }, 1},
        {"habit rows", [&] { return sizeOf(s.habits().habitRowsBySortOrder()); }, 1},
        {"habit row", [&] { return foundOf(s.habits().habitRowIncludingDeleted(habit.id)); }, 1},
        {"check-in days", [&] { return sizeOf(s.habitCompletions().completionDates(habit.id)); }, 1},
        {"check-ins of a day", [&] { return sizeOf(s.habitCompletions().habitCompletionRows(habit.id, day)); }, 1},
        {"journal items", [&] { return sizeOf(s.journalEntries().journalListItems()); }, 1},
        {"journal rows", [&] { return sizeOf(s.journalEntries().journalRowsByCreation()); }, 1},
        {"journal row", [&] { return foundOf(s.journalEntries().journalEntryRow(entry.id)); }, 1},
        {"journal document", [&] { auto d = s.journalEntries().journalEntryDocument(entry.id); return d ? std::optional<std::size_t>(1) : std::nullopt; }, 1},
        {"notes", [&] { return sizeOf(s.notes().noteListItems(false)); }, 1},
        {"archived notes", [&] { return sizeOf(s.notes().noteListItems(true)); }, 0},
        {"trashed notes", [&] { return sizeOf(s.notes().trashedNoteListItems()); }, 0},
        {"note search texts", [&] { return sizeOf(s.notes().noteSearchTexts()); }, 1},
        {"widget note titles", [&] { return sizeOf(s.notes().widgetNoteTitles()); }, 1},
        {"note rows by title", [&] { return sizeOf(s.notes().activeNoteRowsByTitle()); }, 1},
        {"note row", [&] { return foundOf(s.notes().noteRow(note.id)); }, 1},
        {"note document", [&] { auto d = s.notes().noteDocument(note.id); return d ? std::optional<std::size_t>(1) : std::nullopt; }, 1},
        {"folders", [&] { return sizeOf(s.notes().fetchNoteFolders()); }, 1},
        {"folder row", [&] { return foundOf(s.notes().noteFolderRow(folder.id)); }, 1},
        {"event states of a day", [&] { return sizeOf(s.eventStates().eventStates(day, calendar)); }, 1},
        {"event state facts", [&] { return sizeOf(s.eventStates().eventStateFacts(calendar)); }, 1},
        {"event state", [&] { return foundOf(s.eventStates().eventState(event.id, day, event.startDate, calendar)); }, 1},
        {"event states by external id", [&] { return sizeOf(s.eventStates().cloudEventStates({QStringLiteral("ext-1")})); }, 0},
        {"to-dos", [&] { return sizeOf(s.todos().fetchTodos()); }, 1},
        {"to-do row", [&] { return foundOf(s.todos().todoRow(todoId)); }, 1},
        {"to-do row with deleted ones", [&] { return foundOf(s.todos().todoRowIncludingDeleted(todoId)); }, 1},
        {"missing to-do row", [&] { return foundOf(s.todos().todoRow(Uuid::create())); }, 0},
        // Counts: a failed count is never 0.
        {"completed to-dos", [&] { return numberOf(s.todos().completedTodoCount()); }, 0},
        {"completed goals", [&] { return numberOf(s.goals().completedGoalCount()); }, 0},
        {"check-ins", [&] { return numberOf(s.habitCompletions().habitCompletionCount()); }, 1},
        {"completed event states", [&] { return numberOf(s.eventStates().completedEventStateCount()); }, 0},
        {"journal entries", [&] { return numberOf(s.journalEntries().journalEntryCount()); }, 1},
        {"notes count", [&] { return numberOf(s.notes().noteCount()); }, 1},
        {"live content", [&] { return numberOf(f.manager->liveContentCount()); }, 6},
        {"series id taken", [&] { return numberOf(f.manager->isSeriesIdTaken(todoId)); }, 1},
        // The sync queues: a failed read is never an empty queue.
        {"dirty to-dos", [&] { return sizeOf(s.todos().dirtyTodoRows()); }, 1},
        {"to-do deletions", [&] { return sizeOf(s.todos().pendingTodoDeletes()); }, 0},
        {"dirty goals", [&] { return sizeOf(s.goals().dirtyGoalRows()); }, 1},
        {"dirty habits", [&] { return sizeOf(s.habits().dirtyHabitRows()); }, 1},
        {"dirty notes", [&] { return sizeOf(s.notes().dirtyNoteRows()); }, 1},
        {"dirty folders", [&] { return sizeOf(s.notes().dirtyNoteFolderRows()); }, 1},
        {"dirty journal entries", [&] { return sizeOf(s.journalEntries().dirtyJournalEntryRows()); }, 1},
        {"dirty check-ins", [&] { return sizeOf(s.habitCompletions().dirtyHabitCompletionRows()); }, 1},
        {"event states to send", [&] { return sizeOf(s.eventStates().eventStatesToCommit()); }, 0},
        {"event state deletions", [&] { return sizeOf(s.eventStates().pendingEventStateDeletes()); }, 0},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.name);
        {
            WriteRefusingVfs::ReadScope failing;
            EXPECT_EQ(r.read(), std::nullopt) << "a failed read is never an answer";
        }
        EXPECT_EQ(r.read(), std::optional<std::size_t>(r.value));
    }
}

TEST_F(UnreadableStore, APulledRowWhoseLookupFailsWritesNoSecondCopy)
{
    Todo pulledTodo = TodoStore::todoValue(*s.todos().todoRow(todoId).value());
    pulledTodo.title = QStringLiteral("pulled");
    struct Upsert {
        const char* entity;
        std::function<bool()> write;
    };
    const std::vector<Upsert> upserts{
        {"CDGoal", [&] { Goal g = goal; g.title = QStringLiteral("pulled"); return s.goals().upsertGoal(g, 2, false, false).ok(); }},
        {"CDHabit", [&] { Habit h = habit; h.title = QStringLiteral("pulled"); return s.habits().upsertHabit(h, 2, false, false, false, false).ok(); }},
        {"CDJournalEntry", [&] { return s.journalEntries().upsertJournalEntry(entry, 2, false).ok(); }},
        {"CDNote", [&] { Note n = note; n.title = QStringLiteral("pulled"); return s.notes().upsertNote(n, 2, false, false).ok(); }},
        {"CDNoteFolder", [&] { NoteFolder n = folder; n.name = QStringLiteral("pulled"); return s.notes().upsertNoteFolder(n, 2, false).ok(); }},
        {"CDTodo", [&] { return s.todos().upsertTodoFromCloud(pulledTodo, 2, false).ok(); }},
    };
    for (const Upsert& u : upserts) {
        SCOPED_TRACE(u.entity);
        {
            WriteRefusingVfs::ReadScope failing;
            EXPECT_FALSE(u.write());
        }
        ASSERT_TRUE(f.manager->save(SaveOrigin::local));
        EXPECT_EQ(rowsOnDisk(f.storePath(), QString::fromLatin1(u.entity)), 1);
        EXPECT_TRUE(u.write()) << "the same write lands once the disk reads";
        EXPECT_EQ(rowsOnDisk(f.storePath(), QString::fromLatin1(u.entity)), 1);
    }
}

TEST_F(UnreadableStore, WritersSayWhetherARowChangedAndSaveOnlyThen)
{
    // Each case: the writer, run once to change a row, then again where it changes nothing.
    struct Writer {
        const char* name;
        std::function<bool()> write;
    };
    const Uuid gone = Uuid::create();
    const std::vector<Writer> writers{
        {"complete goal", [&] { return s.goals().completeGoal(goal.id, day); }},
        {"goal completion day", [&] { return s.goals().setGoalCompletionDate(goal.id, day.addingSeconds(-86400)); }},
        {"reopen goal", [&] { return s.goals().reopenGoal(goal.id); }},
        {"goal draft", [&] { return s.goals().saveGoalNoteDraft(goal.id, std::nullopt, QStringLiteral("half")); }},
        {"habit draft", [&] { return s.habits().saveHabitNoteDraft(habit.id, std::nullopt, QStringLiteral("half")); }},
        {"archive habit", [&] { return s.habits().archiveHabit(habit.id, clock.now()); }},
        {"archive folder", [&] { return s.notes().applyFolderCascade(NoteRepository::FolderCascadeAction::archive, folder.id); }},
        {"complete event", [&] { return s.dayOrder().completeEventOccurrence(event, day); }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        {
            WriteRefusingVfs::ReadScope failing;
            EXPECT_FALSE(w.write()) << "an unread row is not changed";
        }
        EXPECT_TRUE(w.write());
        const qint64 generation = f.manager->localContentGeneration();
        EXPECT_FALSE(w.write()) << "the same write again changes nothing";
        EXPECT_EQ(f.manager->localContentGeneration(), generation) << "and saves nothing";
    }
    EXPECT_FALSE(s.goals().updateGoal(gone, QStringLiteral("Run two"), std::nullopt));
    EXPECT_FALSE(s.goals().completeGoal(gone, day));
    EXPECT_FALSE(s.habits().archiveHabit(gone, clock.now()));
    EXPECT_FALSE(s.notes().applyFolderCascade(NoteRepository::FolderCascadeAction::archive, gone));
}
