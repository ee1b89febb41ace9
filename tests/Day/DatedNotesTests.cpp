#include "Platform/Foundation/UndoManager.h"
#include "TevMac/Day/MacDatedNotes.h"
#include "TevMac/Day/MacEditorElements.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tev;

namespace {

// A goal's notes kept in memory, written through the section's writer.
struct MemoryNotes {
    std::optional<std::vector<HabitNote>> notes;
    bool refuses = false;
    QStringList drafts;
    int reloads = 0;
    QStringList tracked;
    Date now = Date::fromSecondsSince2001(800000000);

    MacDatedNotes::Dependencies deps(UndoManager* undo)
    {
        MacDatedNotes::Dependencies d;
        d.writer.add = [this](const QString& text) -> std::optional<std::vector<HabitNote>> {
            if (refuses)
                return std::nullopt;
            notes = HabitNote::appending(text, notes, now);
            return notes;
        };
        d.writer.edit = [this](const MacDatedNotes::ListEdit& make) -> std::optional<std::vector<HabitNote>> {
            if (refuses)
                return std::nullopt;
            notes = make(notes);
            return notes;
        };
        d.writer.saveDraft = [this](const std::optional<Uuid>&, const std::optional<QString>& text) {
            drafts << text.value_or(QStringLiteral("<none>"));
        };
        d.undo = undo;
        d.reload = [this] { ++reloads; };
        d.track = [this](const QString& event) { tracked << event; };
        d.addedEvent = QStringLiteral("goal_update_added");
        d.now = [this] { return now; };
        return d;
    }
};

} // namespace

TEST(DatedNotes, AddingEditingAndDeletingRegisterTheirUndo)
{
    UndoManager undo;
    MemoryNotes store;
    int edited = 0;
    MacDatedNotes section({MacDatedNoteStore::Kind::goalUpdates, Uuid::create()}, std::nullopt, false,
                          store.deps(&undo), [&] { ++edited; });
    QSignalSpy holds(&section, &MacDatedNotes::holdsWordsChanged);
    section.pad()->setPlainText(QStringLiteral("  Ran 5k today \n"));
    EXPECT_TRUE(section.holdsWords());
    EXPECT_EQ(holds.count(), 1);
    EXPECT_EQ(store.drafts.last(), QStringLiteral("  Ran 5k today \n")) << "unsaved words are the draft";
    section.addNote();
    QCoreApplication::processEvents(); // each act is its own undo group, as events are
    ASSERT_TRUE(store.notes);
    ASSERT_EQ(store.notes->size(), 1u);
    EXPECT_EQ(store.notes->front().text, QStringLiteral("Ran 5k today"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Add Note"));
    EXPECT_EQ(store.tracked, QStringList {QStringLiteral("goal_update_added")});
    EXPECT_EQ(store.drafts.last(), QStringLiteral("<none>")) << "the draft is cleared";
    EXPECT_FALSE(section.holdsWords());
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(store.reloads, 1);
    EXPECT_EQ(section.visibleNotes().size(), 1u);

    const Uuid id = store.notes->front().id;
    section.beginEdit(id);
    section.commitEdit(); // unchanged words: nothing written
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Add Note"));
    section.deleteNote(id);
    QCoreApplication::processEvents();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Delete Note"));
    EXPECT_TRUE(HabitNote::visible(store.notes).empty());
    undo.undo();
    EXPECT_EQ(HabitNote::visible(store.notes).size(), 1u) << "Undo brings the note back";
    undo.redo();
    EXPECT_TRUE(HabitNote::visible(store.notes).empty());
}

TEST(DatedNotes, AFailedWriteOrBlankWordsChangeNothing)
{
    UndoManager undo;
    MemoryNotes store;
    MacDatedNotes section({MacDatedNoteStore::Kind::goalUpdates, Uuid::create()}, std::nullopt, false,
                          store.deps(&undo), {});
    section.pad()->setPlainText(QStringLiteral("   \n "));
    section.addNote();
    EXPECT_FALSE(store.notes);
    store.refuses = true;
    section.pad()->setPlainText(QStringLiteral("Ran"));
    section.addNote();
    EXPECT_FALSE(store.notes);
    EXPECT_FALSE(undo.canUndo()) << "a write that changed nothing registers no undo";
    EXPECT_TRUE(store.tracked.isEmpty());
    EXPECT_TRUE(section.holdsWords()) << "the words stay in the pad";

    // Read-only (a completed goal): no pad, no writing.
    MacDatedNotes readOnly({MacDatedNoteStore::Kind::goalUpdates, Uuid::create()}, std::nullopt, true,
                           store.deps(&undo), {});
    readOnly.pad()->setPlainText(QStringLiteral("words"));
    EXPECT_FALSE(readOnly.holdsWords());
    store.refuses = false;
    readOnly.addNote();
    EXPECT_FALSE(store.notes);
}
