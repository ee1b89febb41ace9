// Edit menu undo: which stack the key window's Undo describes, when a locked section or window
// refuses it, which steps of locked notes ask first (the undo of Lock Note among them), and the
// refresh guard.

#include "Platform/Foundation/UndoManager.h"
#include "TevMac/Commands/MacUndoCommands.h"
#include "TevMac/Day/MacFindUndoRoute.h"
#include "TevMac/Kit/MacSystemBeep.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace UndoCommandsTests {
using namespace tev;

const Uuid noteA = *Uuid::fromString(u"6F2A4C1E-0D3B-4F5A-9E8D-7C6B5A4F3E2D");
const Uuid noteB = *Uuid::fromString(u"1B2C3D4E-5F60-4718-8293-A4B5C6D7E8F9");

// The key window with a field, and the window's own undo manager.
struct UndoFixture : ::testing::Test {
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    QLineEdit* other = new QLineEdit(&window);
    UndoManager manager;
    MacUndoCommands undo;
    int beeps = 0;
    bool appLocked = false;
    QSet<MacSection> lockedSections;
    bool contentLocked = false;

    UndoFixture()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        macSetUndoManager(&window, &manager);
        manager.setGroupsByEvent(false);
        undo.keyWindow = [this] { return &window; };
        undo.lock.isAppLocked = [this] { return appLocked; };
        undo.lock.isTabLocked = [this](MacSection s) { return lockedSections.contains(s); };
        undo.lock.keyWindowContentLocked = [this](QWidget*) { return contentLocked; };
        setMacSystemBeeper([this] { ++beeps; });
    }
    ~UndoFixture() override { setMacSystemBeeper({}); }

    void registerStep(const QString& name, const QVariant& section, int* counter)
    {
        manager.registerUndo(&manager, [counter] { ++*counter; });
        manager.setActionName(name);
        if (section.isValid())
            manager.setActionUserInfoValue(MacUndoKeys::section(), section);
    }
};

TEST_F(UndoFixture, TheFieldsTypingComesFirstThenTheWindowsSteps)
{
    int undone = 0;
    registerStep(QStringLiteral("Complete"), QStringLiteral("today"), &undone);
    window.show();
    field->setFocus();
    undo.model().refreshNow();
    EXPECT_EQ(undo.model().state().undoTitle, QStringLiteral("Undo Complete")) << "an empty field leaves Undo to the window";
    EXPECT_EQ(undo.model().state().undoSection, MacSection::today);

    QTest::keyClicks(field, QStringLiteral("ab"));
    undo.model().refreshNow();
    EXPECT_EQ(undo.model().state().undoTitle, QStringLiteral("Undo Typing"));
    undo.undo();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(undone, 0);

    other->setFocus();
    undo.undo();
    EXPECT_EQ(undone, 1);
}

TEST_F(UndoFixture, LockedSectionsWindowsAndTheAppRefuse)
{
    int undone = 0;
    const struct {
        QVariant tag;
        bool sectionLocked, appLocked, contentLocked;
        bool allowed;
    } cases[] = {
        {QStringLiteral("journal"), false, false, false, true},
        {QStringLiteral("journal"), true, false, false, false},
        {QVariant(), true, false, false, true},     // untagged: the section's lock does not apply
        {QVariant(42), true, false, false, true},   // a tag of another type counts as none
        {QStringLiteral("nonsense"), true, false, false, true},
        {QStringLiteral("journal"), false, true, false, false},
        {QStringLiteral("journal"), false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag.toString().toStdString() + (c.sectionLocked ? " tab" : "") + (c.appLocked ? " app" : "")
                     + (c.contentLocked ? " window" : ""));
        manager.removeAllActions();
        registerStep(QStringLiteral("Write"), c.tag, &undone);
        lockedSections = c.sectionLocked ? QSet<MacSection> {MacSection::journal} : QSet<MacSection> {};
        appLocked = c.appLocked;
        contentLocked = c.contentLocked;
        undo.model().refreshNow();
        EXPECT_EQ(undo.undoAllowed(), c.allowed);
        const int before = undone, beepsBefore = beeps;
        undo.undo();
        EXPECT_EQ(undone - before, c.allowed ? 1 : 0);
        EXPECT_EQ(beeps - beepsBefore, c.allowed ? 0 : 1);
    }
}

TEST(UndoNoteGate, WhichStepsAskFirst)
{
    MacUndoNoteGate::LockFacts facts;
    facts.noteIsLocked = [](const Uuid& id) { return id == noteA; };
    facts.noteIsLockedIncludingDeleted = [](const Uuid& id) { return id == noteA; };
    using A = NoteRowAction;
    const struct {
        A action;
        bool asks;
    } cases[] = {
        {A::moveToFolder, true}, {A::unlock, true},  {A::archive, true},  {A::moveToTrash, true},
        {A::deletePermanently, true}, {A::pin, false}, {A::unpin, false}, {A::lock, false},
        {A::turnIntoGroceryList, false}, {A::turnIntoRegularNote, false}, {A::unarchive, false}, {A::restore, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MacUndoNoteGate::needsAsk(MacUndoLibraryGate {{noteA, noteB}, c.action}, facts), c.asks) << int(c.action);
    EXPECT_FALSE(MacUndoNoteGate::needsAsk(MacUndoLibraryGate {{noteB}, A::archive}, facts)) << "no locked note";
    EXPECT_FALSE(MacUndoNoteGate::needsAsk(MacUndoLibraryGate {{}, A::archive}, facts));
    EXPECT_TRUE(MacUndoNoteGate::needsAsk(noteA, facts));
    facts.unlockedNotes = {noteA};
    EXPECT_FALSE(MacUndoNoteGate::needsAsk(noteA, facts)) << "unlocked since";
    EXPECT_FALSE(MacUndoNoteGate::needsAsk(MacUndoLibraryGate {{noteA}, A::unlock}, facts));
}

// Lock Note registers its undo as the unlock it runs: with the app locked again, Ctrl+Z asks;
// cancelling leaves the note locked and the step on the stack; a stack changed while asking runs
// nothing.
TEST_F(UndoFixture, UndoingLockNoteAsksAndCancellingKeepsTheStep)
{
    bool noteLocked = true; // Lock Note ran
    registerSectionUndo(manager, MacSectionUndo {QStringLiteral("Lock Note"), MacSection::notes, std::nullopt,
                                                 MacUndoLibraryGate {{noteA}, NoteRowAction::unlock},
                                                 MacUndoLibraryGate {{noteA}, NoteRowAction::lock}},
                        [&] { noteLocked = false; }, [&] { noteLocked = true; });
    QSet<Uuid> unlocked; // the app was locked again: nothing is unlocked
    undo.lock.noteFacts = [&] {
        MacUndoNoteGate::LockFacts facts;
        facts.noteIsLockedIncludingDeleted = [&](const Uuid&) { return noteLocked; };
        facts.unlockedNotes = unlocked;
        return facts;
    };
    std::function<void(bool)> answer;
    int asked = 0;
    undo.lock.authenticate = [&](std::function<void(bool)> done) {
        ++asked;
        answer = std::move(done);
    };

    undo.undo();
    ASSERT_EQ(asked, 1);
    answer(false);
    EXPECT_TRUE(noteLocked);
    EXPECT_TRUE(manager.canUndo());

    undo.undo();
    ASSERT_EQ(asked, 2);
    int other = 0;
    registerStep(QStringLiteral("Other"), QVariant(), &other); // the stack changed meanwhile
    answer(true);
    EXPECT_TRUE(noteLocked);
    EXPECT_EQ(other, 0);

    manager.undo(); // the other step goes
    undo.undo();
    ASSERT_EQ(asked, 3);
    answer(true);
    EXPECT_FALSE(noteLocked) << "granted: the unlock ran";
    EXPECT_TRUE(MacUndoNoteGate::passing().isEmpty());
    // Redo carries the lock, which never asks.
    undo.redo();
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(noteLocked);
}

// After a replacement made from a note's find field, Undo belongs to the note while the field
// keeps its words; one letter changed gives it back to the field.
TEST_F(UndoFixture, TheFindRouteFollowsTheFieldsWords)
{
    UndoManager note;
    note.setGroupsByEvent(false);
    int replaced = 0;
    note.registerUndo(&note, [&] { ++replaced; });
    note.setActionName(QStringLiteral("Replace"));
    window.show();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("cat"));
    MacFindUndoRoute::shared().track(&window, &note);
    EXPECT_EQ(undo.keyWindowUndoManager(), &note);
    EXPECT_EQ(undo.model().state().undoTitle, QStringLiteral("Undo Replace"));
    undo.undo();
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(field->text(), QStringLiteral("cat"));

    note.registerUndo(&note, [&] { ++replaced; });
    QTest::keyClicks(field, QStringLiteral("s"));
    EXPECT_EQ(undo.keyWindowUndoManager(), nullptr) << "the field's own typing";
    undo.model().refreshNow();
    EXPECT_EQ(undo.model().state().undoTitle, QStringLiteral("Undo Typing"));
    MacFindUndoRoute::shared().track(nullptr, &note);
    EXPECT_EQ(MacFindUndoRoute::shared().undoManager(&window), nullptr) << "forgotten";
}

TEST(UndoMenuModel, ANestedRefreshIsDropped)
{
    MacUndoMenuModel model;
    int reads = 0;
    model.source = [&] {
        ++reads;
        MacUndoMenuModel::State state;
        state.canUndo = reads % 2 == 1;
        return state;
    };
    QObject::connect(&model, &MacUndoMenuModel::changed, [&] {
        EXPECT_TRUE(model.isRefreshing());
        model.refreshNow(); // dropped
    });
    model.refreshNow();
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(model.state().canUndo);
    EXPECT_FALSE(model.isRefreshing());
}

} // namespace UndoCommandsTests
