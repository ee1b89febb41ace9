#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "Platform/Foundation/UndoManager.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/Journal/JournalStore.h"
#include "TevMac/Journal/MacJournalAnswerEditor.h"
#include "TevMac/Journal/MacJournalDeletion.h"
#include "TevMac/Journal/MacJournalForm.h"
#include "TevMac/Journal/MacJournalFormModel.h"
#include "TevMac/Journal/MacJournalPane.h"
#include "TevMac/Journal/MacJournalQuestionList.h"
#include "TevMac/Journal/MacJournalQuestionRow.h"
#include "TevMac/Journal/MacJournalRewindResults.h"
#include "TevMac/Journal/MacJournalTextView.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacAppMessageNotice.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacPageListSource.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacPageDateLine.h"
#include "TevMac/Kit/MacPageHeader.h"
#include "TevMac/Kit/MacRewindPanel.h"
#include "TevMac/Kit/MacRewindWheel.h"
#include "TevMac/Kit/MacSearchField.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Store/JournalEntryRepository.h"
#include "tests/Store/StoreTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

using namespace tev;
using namespace std::chrono_literals;

namespace {

void settlePage()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// The Journal page in a window over a real store: 21:00 on 10 March, late checkout at 5.
struct JournalPageTest : ::testing::Test {
    storetest::StoreFixture fixture;
    TestClock clock{Date::fromQDateTime(QDateTime(QDate(2026, 3, 10), QTime(21, 0), Qt::UTC))};
    ScopedCurrentOverride pinned{clock, QStringLiteral("UTC"), QStringLiteral("en_US")};
    TestSleepClock sleeper;
    JournalStore& store = fixture.services->journal();
    QStringList announced;
    int beeps = 0;
    bool writeRequested = false;
    std::optional<Date> dayRequest;
    bool tipDismissed = true;
    UndoManager undo;
    QStringList asked;              // the confirmation's messages, as it opened
    std::function<bool()> confirms = [] { return true; };
    QWidget window;
    MacJournalPane* pane = nullptr;

    void SetUp() override
    {
        for (const QString& key : appDefaults().keys(MacJournalFormModel::legacyDraftPrefix))
            appDefaults().removeObject(key);
        window.resize(1000, 800);
    }

    MacJournalPane& show()
    {
        MacJournalPane::Dependencies deps;
        deps.store = &store;
        deps.entries = &fixture.services->journalEntries();
        deps.manager = fixture.manager;
        deps.announce = [this](const QString& text) { announced.append(text); };
        deps.beep = [this] { ++beeps; };
        deps.sleepClock = &sleeper;
        deps.tipDismissed = [this] { return tipDismissed; };
        deps.dismissTip = [this] { tipDismissed = true; };
        deps.openDay = [] { return Calendar::current().startOfDay(Clock::current().now()); };
        deps.boundaryHour = [] { return 5; };
        deps.undo = &undo;
        deps.confirmDelete = [this](QWidget*, const QString& message) {
            asked.append(message);
            return confirms();
        };
        MacJournalPaneNav nav;
        nav.writeJournalEntryRequested = [this] { return writeRequested; };
        nav.clearWriteRequest = [this] { writeRequested = false; };
        nav.journalDayRequest = [this] { return dayRequest; };
        nav.clearDayRequest = [this] { dayRequest.reset(); };
        pane = new MacJournalPane(std::move(deps), nav, &window);
        pane->resize(window.size());
        pane->show();
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        settlePage();
        return *pane;
    }
    // A written answer of `kind` on `day`, saved at 20:00 and `minutes` after.
    void insertAnswer(Date day, const QString& kind, const QString& words, double minutes = 0)
    {
        JournalEntry e;
        e.id = Uuid::create();
        e.date = day;
        e.createdAt = e.lastModified = day.addingSeconds(20 * 3600 + minutes * 60);
        e.document = answerDocument(words);
        e.promptKind = kind;
        e.completedAt = e.createdAt;
        EXPECT_TRUE(fixture.services->journalEntries().insertJournalEntry(e, false));
    }
    MacJournalFormModel& form() { return *pane->form(); }
    MacJournalTextView* focusedAnswer() { return qobject_cast<MacJournalTextView*>(QApplication::focusWidget()); }
    // The answers on stage: exactly one while the card shows a question.
    QStringList staged()
    {
        QStringList out;
        for (const QString& kind : form().order())
            if (MacJournalAnswer* a = pane->card()->answer(kind); a && a->isVisible())
                out.append(kind);
        return out;
    }
    std::optional<JournalEntryListItem> stored(const QString& kind)
    {
        return store.latestEntry(form().day(), kind);
    }
    void answer(const QString& kind, const QString& words, bool finish)
    {
        form().edit(kind, words, true);
        if (finish)
            form().finish(kind);
    }
};

} // namespace

TEST_F(JournalPageTest, TheHeadNamesTonight)
{
    show();
    EXPECT_EQ(pane->headTitle(), "Today");
    EXPECT_EQ(pane->headLine(), "Tuesday, March 10");
    ASSERT_TRUE(pane->headLineNote());
    EXPECT_TRUE(pane->headLineNote()->startsWith("Your day stays open to write until "));
    EXPECT_FALSE(journalOpenDaySentence(0)); // midnight: no sentence
    const Calendar calendar = Calendar::current();
    const Date open = calendar.startOfDay(clock.now());
    EXPECT_EQ(journalDayTitle(open.addingSeconds(-86400), open, calendar), "Yesterday");
    EXPECT_EQ(journalDayTitle(open.addingSeconds(86400), open, calendar), ""); // a later day
}

// Return, typing, Ctrl+Return, Escape: the card turns without rebuilding, the list takes the
// keyboard back and counts the finished answer; the store holds it.
TEST_F(JournalPageTest, AWriteRequestRaisesTheCardAndCtrlReturnTurnsIt)
{
    writeRequested = true;
    show();
    EXPECT_FALSE(writeRequested);
    ASSERT_TRUE(pane->cardIsUp());
    ASSERT_TRUE(pane->card());
    EXPECT_EQ(staged(), QStringList{"hardest"});
    ASSERT_TRUE(focusedAnswer());
    EXPECT_EQ(focusedAnswer(), pane->card()->answer("hardest")->textView());
    MacJournalAnswer* hardest = pane->card()->answer("hardest");
    EXPECT_TRUE(pane->card()->foot()->doneButton() == nullptr || !pane->card()->foot()->doneButton()->isVisible());

    QTest::keyClicks(focusedAnswer(), "Missed the train");
    ASSERT_TRUE(pane->card()->foot()->doneButton());
    EXPECT_TRUE(pane->card()->foot()->doneButton()->isVisible());
    EXPECT_EQ(pane->card()->foot()->doneButton()->accessibleName(), "Complete What was the hardest part of your day?");
    QTest::keyClick(focusedAnswer(), Qt::Key_Return, Qt::ControlModifier);
    settlePage();
    EXPECT_EQ(staged(), QStringList{"best"});
    EXPECT_EQ(pane->selected(), "best");
    EXPECT_EQ(pane->card()->answer("hardest"), hardest); // kept, with its caret and undo
    EXPECT_EQ(focusedAnswer(), pane->card()->answer("best")->textView());
    EXPECT_TRUE(form().field("hardest")->isDone());

    QTest::keyClick(focusedAnswer(), Qt::Key_Escape);
    settlePage();
    EXPECT_FALSE(pane->cardIsUp());
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane->listHasKeys(); }, 3000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    EXPECT_EQ(pane->list()->progressText(), "1 of 5 done");
    const auto items = store.entries(form().day());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].promptKind, "hardest");
    EXPECT_EQ(items[0].plainText, "Missed the train");
}

TEST_F(JournalPageTest, TabTurnsAroundTheOrderAndTheCardFollowsFocusRequests)
{
    show();
    pane->raiseCard("hardest");
    settlePage();
    ASSERT_EQ(focusedAnswer(), pane->card()->answer("hardest")->textView());
    QTest::keyClick(focusedAnswer(), Qt::Key_Backtab, Qt::ShiftModifier);
    settlePage();
    EXPECT_EQ(staged(), QStringList{form().order().last()});
    QTest::keyClick(focusedAnswer(), Qt::Key_Tab);
    settlePage();
    EXPECT_EQ(staged(), QStringList{"hardest"});
    // The model moves focus elsewhere: list selection and card follow.
    form().requestFocus("forward");
    settlePage();
    EXPECT_EQ(staged(), QStringList{"forward"});
    EXPECT_EQ(pane->selected(), "forward");
    EXPECT_EQ(pane->card()->stageKind(), "forward");
    EXPECT_EQ(focusedAnswer(), pane->card()->answer("forward")->textView());
}

TEST_F(JournalPageTest, ADoubleClickOnDoneCompletesOneAnswer)
{
    show();
    answer("hardest", "Missed the train", false);
    answer("best", "Lunch with Sam", false);
    pane->raiseCard("hardest");
    settlePage();
    MacJournalDoneButton* done = pane->card()->foot()->doneButton();
    ASSERT_TRUE(done && done->isVisible());
    QTest::mouseClick(done, Qt::LeftButton);
    QTest::mouseDClick(done, Qt::LeftButton);
    settlePage();
    EXPECT_TRUE(form().field("hardest")->isDone());
    EXPECT_FALSE(form().field("best")->isDone()); // the second press met the next question's capsule
    EXPECT_EQ(staged(), QStringList{"best"});
    EXPECT_TRUE(pane->card()->foot()->doneButton()->isVisible());
}

TEST_F(JournalPageTest, FinishingTheFifthHereAnnouncesOnceAndAReloadAnnouncesNothing)
{
    show();
    for (const QString kind : {"hardest", "best", "differently", "forward"})
        answer(kind, "words", true);
    answer("grateful", "Tea", false);
    pane->raiseCard("grateful");
    settlePage();
    QTest::mouseClick(pane->card()->foot()->doneButton(), Qt::LeftButton);
    settlePage();
    EXPECT_EQ(announced.count(macJournalClosingLine()), 1);
    EXPECT_FALSE(pane->cardIsUp());
    EXPECT_EQ(pane->selected(), std::nullopt);
    EXPECT_TRUE(pane->listHasKeys());
    EXPECT_EQ(pane->list()->progressText(), macJournalClosingLine());

    // The same page written on another device reaches a fresh page through a reload: silence.
    announced.clear();
    delete pane;
    for (const auto& item : store.entries(Calendar::current().startOfDay(clock.now())))
        if (item.promptKind == "grateful")
            store.markEntryDeleted(item.id);
    show();
    EXPECT_FALSE(form().isPageComplete());
    JournalEntry remote;
    remote.id = Uuid::create();
    remote.date = form().day();
    remote.createdAt = remote.lastModified = clock.now();
    remote.document = answerDocument("Tea");
    remote.promptKind = "grateful";
    remote.completedAt = clock.now();
    ASSERT_TRUE(fixture.services->journalEntries().insertJournalEntry(remote, false));
    store.reload();
    settlePage();
    EXPECT_TRUE(form().isPageComplete());
    EXPECT_EQ(announced.count(macJournalClosingLine()), 0);
}

// A sign-out wipe replaces the store: the page drops the stale form and typing is taken again.
TEST_F(JournalPageTest, AReplacedStoreGetsAFreshForm)
{
    show();
    MacJournalFormModel* before = pane->form();
    ASSERT_TRUE(fixture.manager->clearAllLocalData());
    EXPECT_FALSE(before->mayEdit("hardest", true));
    pane->storeChanged();
    ASSERT_TRUE(pane->form());
    EXPECT_NE(pane->form(), before);
    EXPECT_TRUE(form().mayEdit("hardest", true));
    EXPECT_EQ(pane->selected(), "hardest");
}

TEST_F(JournalPageTest, ListHandsOverSelectionNumbersAndComplete)
{
    show();
    settlePage();
    EXPECT_EQ(pane->selected(), "hardest");
    EXPECT_TRUE(pane->listHasKeys());
    MacJournalQuestionList* list = pane->list();
    QTest::keyClick(list, Qt::Key_3);
    EXPECT_EQ(pane->selected(), "differently");
    EXPECT_FALSE(pane->cardIsUp()); // a number selects, it does not open
    QTest::keyClick(list, Qt::Key_9);
    EXPECT_EQ(pane->selected(), "differently");
    // Ctrl+Return completes the selection when it may; else it opens it.
    answer("differently", "Left earlier", false);
    QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(form().field("differently")->isDone());
    EXPECT_FALSE(pane->cardIsUp());
    EXPECT_EQ(pane->selected(), "forward"); // the form moved on to the next open question
    QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(pane->cardIsUp()); // nothing to complete: it opens
    EXPECT_EQ(pane->cardKind(), "forward");
    pane->lowerCard();
    settlePage();
    // The Go menu's question steps: none above the first; a beep while a sheet shows.
    pane->setSelected("hardest");
    const auto actions = pane->questionActions();
    ASSERT_TRUE(actions);
    EXPECT_FALSE(actions->previous);
    ASSERT_TRUE(actions->next);
    pane->raiseCard("best");
    settlePage();
    pane->runQuestionCommand(true);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(pane->selected(), "best");
}

// The row's done look, tooltip, name and tile.
TEST_F(JournalPageTest, RowsShowDoneOnlyWithWords)
{
    show();
    answer("hardest", "   \n", false);
    form().finish("hardest"); // refused: no words
    answer("best", "Lunch", false);
    MacJournalQuestionList* list = pane->list();
    struct Case {
        QString kind;
        bool done;
        QString hint;
        QString value;
    };
    const std::vector<Case> cases = {
        {"hardest", false, "Write your answer", "Not done"},
        {"best", false, "Read or keep writing", "Not done"}, // words, no completion
        {"grateful", false, "Write your answer", "Not done"},
    };
    for (const Case& c : cases) {
        MacJournalQuestionRow* row = list->row(c.kind);
        ASSERT_TRUE(row) << c.kind.toStdString();
        EXPECT_EQ(row->showsDone(), c.done) << c.kind.toStdString();
        EXPECT_EQ(row->toolTip(), c.hint) << c.kind.toStdString();
        EXPECT_EQ(macAccessible(row).value, c.value) << c.kind.toStdString();
        EXPECT_FALSE(row->face()->tile()->showsGhost());
    }
    EXPECT_EQ(list->row("best")->accessibleName(), "Question 2, What was the best part of your day?");
    form().finish("best");
    EXPECT_TRUE(list->row("best")->showsDone());
    EXPECT_TRUE(list->row("best")->face()->tile()->done());
    EXPECT_EQ(macAccessible(list->row("best")).value, "Done");
    // Only the selected row (the next open question after a finish) reads as selected.
    ASSERT_EQ(pane->selected(), "differently");
    EXPECT_TRUE(macAccessible(list->row("differently")).selected);
    EXPECT_FALSE(macAccessible(list->row("best")).selected);
    // A question without a number and without words wears the ghost tile.
    MacJournalTile ghost(std::nullopt, false);
    EXPECT_TRUE(ghost.showsGhost());
}

TEST_F(JournalPageTest, TheTipShowsUntilDismissed)
{
    tipDismissed = false;
    show();
    ASSERT_TRUE(pane->list()->tipCard());
    QTest::mouseClick(pane->list()->tipCard()->dismissButton(), Qt::LeftButton);
    settlePage();
    EXPECT_TRUE(tipDismissed);
    EXPECT_FALSE(pane->list()->tipCard());
    EXPECT_EQ(MacJournalQuestionList::minimumStackHeight(20), 0);
}

// The placeholder sits where the first typed line does: the first inked row of the answer is
// the same with the placeholder shown as with the same words typed.
TEST_F(JournalPageTest, ThePlaceholderSitsOnTheFirstLine)
{
    show();
    pane->raiseCard("hardest");
    settlePage();
    MacJournalAnswer* a = pane->card()->answer("hardest");
    ASSERT_TRUE(a->placeholder()->isVisible());
    const auto firstInkedRow = [](const QImage& image) {
        const QRgb ground = image.pixel(image.width() - 1, image.height() - 1);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() / 2; ++x)
                if (qGray(image.pixel(x, y)) < qGray(ground) - 60)
                    return y;
        return -1;
    };
    const QString words = a->placeholder()->text();
    const int shown = firstInkedRow(pane->card()->grab().toImage().copy(a->geometry().translated(a->mapTo(pane->card(), QPoint()) - a->pos())));
    form().edit("hardest", words, true);
    settlePage();
    EXPECT_FALSE(a->placeholder()->isVisible());
    const int typed = firstInkedRow(pane->card()->grab().toImage().copy(a->geometry().translated(a->mapTo(pane->card(), QPoint()) - a->pos())));
    ASSERT_GE(shown, 0);
    EXPECT_NEAR(shown, typed, 1);
    // Spaces hide the placeholder and offer no Done.
    form().edit("hardest", " ", false);
    settlePage();
    EXPECT_FALSE(a->placeholder()->isVisible());
    EXPECT_FALSE(pane->card()->foot()->doneButton()->isVisible());
}

// Delete, Undo, Redo, Undo: each step on what the last returned, always named "Delete"; an undo
// after the question was answered again beeps and its redo changes nothing.
TEST_F(JournalPageTest, DeletingAnAnswerUndoesAndRedoesWithoutEnd)
{
    show();
    answer("hardest", "Missed the train", true);
    answer("best", "Lunch with Sam", true);
    const JournalEntryListItem best = *stored("best");
    pane->requestDelete(best.id);
    settlePage();
    EXPECT_EQ(asked, QStringList{"This entry will be permanently erased."});
    EXPECT_FALSE(stored("best"));
    EXPECT_FALSE(form().field("best")->entryId());
    EXPECT_EQ(form().field("best")->text(), "");
    EXPECT_TRUE(pane->listHasKeys());
    ASSERT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.undoActionName(), "Delete");

    undo.undo();
    settlePage();
    ASSERT_TRUE(stored("best"));
    EXPECT_EQ(stored("best")->id, best.id);
    EXPECT_EQ(form().field("best")->text(), "Lunch with Sam"); // tonight's form takes it back
    EXPECT_EQ(undo.redoActionName(), "Delete");
    undo.redo();
    settlePage();
    EXPECT_FALSE(stored("best"));
    EXPECT_EQ(undo.undoActionName(), "Delete");
    undo.undo();
    settlePage();
    EXPECT_TRUE(stored("best"));

    // Deleted again, then answered again tonight: the undo beeps and keeps the new answer.
    undo.redo();
    settlePage();
    answer("best", "Dinner with Ana", false);
    form().saveNow();
    const int before = beeps;
    undo.undo();
    settlePage();
    EXPECT_EQ(beeps, before + 1);
    ASSERT_TRUE(stored("best"));
    EXPECT_EQ(stored("best")->plainText, "Dinner with Ana");
    ASSERT_TRUE(undo.canRedo());
    undo.redo(); // finds no live row of the old answer: nothing changes
    settlePage();
    EXPECT_EQ(stored("best")->plainText, "Dinner with Ana");
}

// A deletion whose row is already gone (deleted on another device) registers nothing.
TEST_F(JournalPageTest, DeletingAGoneEntryRegistersNothing)
{
    show();
    answer("hardest", "Missed the train", true);
    const JournalEntryListItem hardest = *stored("hardest");
    ASSERT_TRUE(store.markEntryDeleted(hardest.id));
    pane->confirmDelete(hardest);
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(undo.canUndo());

    // Without an undo manager the deletion still happens.
    answer("best", "Lunch", true);
    MacJournalDeletion context;
    context.store = &store;
    context.entries = &fixture.services->journalEntries();
    context.manager = fixture.manager;
    EXPECT_TRUE(deleteJournalEntry(*stored("best"), nullptr, context));
    EXPECT_FALSE(stored("best"));
}

// From the card, the confirmation comes once the card has gone; Cancel deletes nothing; the
// only answer of a day asks with the longer message.
TEST_F(JournalPageTest, ADeleteFromTheCardAsksAfterTheCardIsGone)
{
    show();
    answer("hardest", "Missed the train", true);
    bool cardWasUp = true;
    confirms = [&] {
        cardWasUp = pane->cardIsUp() || pane->card();
        return false;
    };
    pane->raiseCard("hardest");
    settlePage();
    pane->card()->requestDelete(*form().field("hardest")->entryId());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }, 3000)); // once the card has gone
    EXPECT_FALSE(cardWasUp);
    EXPECT_EQ(asked, QStringList{"This entry will be permanently erased. This day will appear as if nothing was written."});
    EXPECT_TRUE(stored("hardest")); // cancelled
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(pane->listHasKeys());
}

// Past days: paging through the head's actions, the record of a written day, its keys and its
// deletion, an empty day, and the first run before anything was written.
TEST_F(JournalPageTest, PastDaysShowTheirRecords)
{
    const Calendar calendar = Calendar::current();
    const Date today = calendar.startOfDay(clock.now());
    const Date yesterday = today.addingSeconds(-86400);
    insertAnswer(yesterday, "best", "Dinner with Ana", 2);
    insertAnswer(yesterday, "hardest", "Missed the late train", 1);
    insertAnswer(yesterday, "grateful", "   ", 3); // blank: not written
    show();
    ASSERT_FALSE(pane->days().empty());
    EXPECT_EQ(pane->days().back(), today);
    EXPECT_TRUE(pane->isOnTonight());
    EXPECT_EQ(pane->writtenDays(), std::set<Date>{yesterday});
    EXPECT_GE(pane->days().size(), 3650u); // ten years back at least

    pane->previousDay();
    EXPECT_EQ(pane->dayContent(), MacJournalPane::DayContent::answers);
    EXPECT_EQ(pane->headTitle(), "Yesterday");
    EXPECT_EQ(pane->headLine(), "Monday, March 9");
    EXPECT_FALSE(pane->headLineNote());
    EXPECT_FALSE(pane->questionActions()); // no question steps on a past day
    EXPECT_FALSE(pane->selectedQuestionItemActions().toggleComplete);
    ASSERT_TRUE(pane->record());
    QStringList words;
    for (const auto& e : pane->record()->entries())
        words.append(e.plainText);
    EXPECT_EQ(words, (QStringList{"Missed the late train", "Dinner with Ana"}));

    // The record's keys: Down moves the keyed card without wrapping, Ctrl+C copies its words.
    MacJournalDayAnswers* record = pane->record();
    record->setFocus();
    settlePage();
    QTest::keyClick(record, Qt::Key_Up);
    EXPECT_EQ(record->keyedIndex(), 0);
    QTest::keyClick(record, Qt::Key_Down);
    QTest::keyClick(record, Qt::Key_Down);
    EXPECT_EQ(record->keyedIndex(), 1);
    QTest::keyClick(record, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Dinner with Ana");
    EXPECT_EQ(MacJournalDayAnswers::keyedIndex(2, 7), 1);
    EXPECT_EQ(MacJournalDayAnswers::keyedIndex(0, 0), std::nullopt);

    // Deleting a past answer keeps the day shown; Undo brings it back (no open-day check).
    pane->requestDelete(record->entries()[1].id);
    settlePage();
    ASSERT_TRUE(pane->record());
    EXPECT_EQ(pane->record()->entries().size(), 1u);
    EXPECT_EQ(pane->headTitle(), "Yesterday");
    undo.undo();
    settlePage();
    ASSERT_TRUE(pane->record());
    EXPECT_EQ(pane->record()->entries().size(), 2u);

    // Two days back nothing was written.
    pane->previousDay();
    EXPECT_EQ(pane->dayContent(), MacJournalPane::DayContent::empty);
    // Next day twice lands on tonight; once more beeps.
    pane->nextDay();
    pane->nextDay();
    EXPECT_TRUE(pane->isOnTonight());
    EXPECT_EQ(pane->headTitle(), "Today");
    const int before = beeps;
    pane->nextDay();
    EXPECT_EQ(beeps, before + 1);
    // A day before the first lands on the first; Previous day there is silent.
    pane->goToDay(pane->days().front().addingSeconds(-86400 * 30));
    EXPECT_EQ(pane->selection(), 0);
    pane->previousDay();
    EXPECT_EQ(pane->selection(), 0);
    EXPECT_EQ(beeps, before + 1);
}

TEST_F(JournalPageTest, BeforeAnythingIsWrittenAPastDayInvitesTonight)
{
    show();
    pane->previousDay();
    EXPECT_EQ(pane->dayContent(), MacJournalPane::DayContent::firstRun);
    EXPECT_TRUE(pane->findChild<QWidget*>("tev.journal.firstRun"));
    pane->backToTonight();
    EXPECT_EQ(pane->dayContent(), MacJournalPane::DayContent::tonight);
}

// The wheel beside the day: it marks written days (tonight once it has words), follows the
// head's paging and pages the day itself; figures count every entry; the pill and Escape go
// back to tonight.
TEST_F(JournalPageTest, TheRewindWheelAndTheDayMoveTogether)
{
    const Calendar calendar = Calendar::current();
    const Date today = calendar.startOfDay(clock.now());
    const Date yesterday = today.addingSeconds(-86400);
    const Date lastYear = calendar.startOfDay(Date::fromQDateTime(QDateTime(QDate(2025, 3, 4), QTime(12, 0), Qt::UTC)));
    insertAnswer(yesterday, "hardest", "Missed the late train");
    insertAnswer(yesterday, "best", "Dinner with Ana");
    insertAnswer(lastYear, "best", "A walk");
    show();
    MacRewindWheel* wheel = pane->wheel();
    ASSERT_TRUE(wheel);
    EXPECT_TRUE(wheel->isVisible());
    EXPECT_EQ(wheel->accessibleName(), "Rewind");
    EXPECT_EQ(wheel->days().dates, pane->days());
    EXPECT_EQ(wheel->selectedDay(), today);
    EXPECT_EQ(pane->markedDays(), (std::set<Date>{lastYear, yesterday}));
    EXPECT_FALSE(pane->todayPill()->isPresent());
    EXPECT_FALSE(pane->todayPill()->isVisible());
    std::vector<std::pair<int, QString>> figures;
    for (const auto& f : pane->figures()->figures())
        figures.emplace_back(f.value, f.caption);
    EXPECT_EQ(figures, (std::vector<std::pair<int, QString>>{{3, "Entries"}, {2, "Days written"}, {1, "This month"}}));

    // The head's paging moves the wheel.
    pane->previousDay();
    EXPECT_EQ(wheel->selectedDay(), yesterday);
    EXPECT_TRUE(pane->todayPill()->isPresent());
    EXPECT_TRUE(pane->todayPill()->isVisible());
    EXPECT_EQ(pane->wheelAccessibilityDay(), "Yesterday, Monday, March 9");
    // The wheel moves the day: Shift+Up jumps to the previous written day, which names its year.
    wheel->setFocus();
    settlePage();
    QTest::keyClick(wheel, Qt::Key_Up, Qt::ShiftModifier);
    settlePage();
    EXPECT_EQ(pane->selectedDay(), lastYear);
    EXPECT_EQ(pane->dayContent(), MacJournalPane::DayContent::answers);
    EXPECT_TRUE(pane->wheelAccessibilityDay().endsWith(", Tuesday, March 4, 2025")) << pane->wheelAccessibilityDay().toStdString();
    // Escape on a past day goes back to tonight.
    QTest::keyClick(wheel, Qt::Key_Escape);
    settlePage();
    EXPECT_TRUE(pane->isOnTonight());
    EXPECT_EQ(wheel->selectedDay(), today);
    EXPECT_FALSE(pane->todayPill()->isPresent());

    // Words tonight mark the open day.
    answer("hardest", "Late bus", true);
    settlePage();
    EXPECT_TRUE(pane->markedDays().contains(today));
    // The pill brings a past day back to tonight.
    pane->previousDay();
    QTest::mouseClick(pane->todayPill(), Qt::LeftButton);
    settlePage();
    EXPECT_TRUE(pane->isOnTonight());
}

// A notice at the page's foot stands over the day column: across its leading strip of at most
// 632 points, 36 in at each side (its card reaching 10 past), whatever the width of the Rewind.
TEST_F(JournalPageTest, AFootNoticeSpansTheDayColumnsStrip)
{
    show();
    ASSERT_EQ(pane->findChild<MacPageListSource*>(), pane->noticeStrip()); // what the shell's notices find
    auto* card = new QWidget;
    auto* foot = new MacFootNoticeColumn(card, 36, &window);
    macFootNoticeFollowPage(foot, pane->noticeStrip(), foot);
    struct Case {
        int width;
        int strip;
    };
    for (const Case c : {Case{800, 536}, Case{1600, 632}}) {
        window.resize(c.width, 800);
        pane->resize(window.size());
        foot->setGeometry(0, 700, c.width, 60);
        settlePage();
        const QWidget* day = pane->noticeStrip()->listWidget();
        ASSERT_EQ(pane->noticeStrip()->listMeasure(), std::optional<double>(day->width())) << c.width;
        EXPECT_EQ(day->width(), c.width == 800 ? 536 : 860) << c.width;
        const QRect placed(card->mapTo(&window, QPoint(0, 0)), card->size());
        EXPECT_EQ(placed.left(), day->mapTo(&window, QPoint(0, 0)).x() + 36 - 10) << c.width;
        EXPECT_EQ(placed.width(), c.strip - 72 + 20) << c.width;
    }
}

// Another day shown: the head's words count up into the new ones over 0.22 seconds; under reduce
// motion they only fade, over 0.15 seconds. The page coming on screen moves nothing.
TEST_F(JournalPageTest, TheHeadsWordsCountUpToAnotherDay)
{
    MacSteppedAnimationClock animations;
    show();
    animations.advanceBy(1000); // what the page's coming on screen set going has ended
    MacPageHeader* head = pane->header();
    ASSERT_TRUE(head && head->titleWords());
    EXPECT_FALSE(head->leavingTitle());

    pane->previousDay();
    EXPECT_EQ(head->leavingTitle(), QStringLiteral("Today"));
    EXPECT_TRUE(head->titleWords()->rises());
    EXPECT_GT(head->titleWords()->riseOffset(false), 0); // the new words come up from below
    animations.advanceBy(100);
    EXPECT_LT(head->titleWords()->riseOffset(true), 0); // the old ones rise away
    animations.advanceBy(60);
    EXPECT_EQ(head->leavingTitle(), QStringLiteral("Today")); // longer than the reduced 0.15 s
    animations.advanceBy(100);
    EXPECT_FALSE(head->leavingTitle());
    EXPECT_EQ(head->titleWords()->words(), QStringLiteral("Yesterday"));

    MacEnvironment::set<MacEnv::ReduceMotion>(pane, std::optional<bool>(true));
    pane->backToTonight();
    EXPECT_EQ(head->leavingTitle(), QStringLiteral("Yesterday"));
    EXPECT_FALSE(head->titleWords()->rises());
    EXPECT_EQ(head->titleWords()->riseOffset(false), 0);
    animations.advanceBy(160);
    EXPECT_FALSE(head->leavingTitle());
    EXPECT_EQ(head->titleWords()->words(), QStringLiteral("Today"));

    // Left on a past day, the page comes back on tonight without a fade.
    pane->previousDay();
    animations.advanceBy(400);
    pane->hide();
    pane->show();
    settlePage();
    EXPECT_TRUE(pane->isOnTonight());
    EXPECT_FALSE(head->leavingTitle());
    EXPECT_FALSE(pane->todayPill()->isVisible());
}

// A second press of the rail's Journal (or its Ctrl+5) on the Journal page runs the back-to-
// tonight action the page publishes, as the Day page's reselect does: a past day goes back to
// tonight and the place stays.
TEST_F(JournalPageTest, ReselectingTheRailItemGoesBackToTonight)
{
    show();
    MacNavContext context;
    MacNavModel nav(&context);
    nav.mainWindowHoldsSheet = [] { return false; };
    nav.go(MacPlace::journalToday);
    // What the rail and the Go menu hand the model: the focused page's back-to-today action.
    const auto reselect = [this] {
        const MacFocusedValues* values = MacFocusedValues::find(&window);
        return values && values->dayNavigation ? values->dayNavigation->goToToday : std::function<void()>();
    };
    pane->previousDay();
    pane->previousDay();
    ASSERT_FALSE(pane->isOnTonight());
    ASSERT_TRUE(reselect());
    nav.goToRailItem(MacRailItem::journal, reselect());
    settlePage();
    EXPECT_TRUE(pane->isOnTonight());
    EXPECT_EQ(pane->headTitle(), QStringLiteral("Today"));
    EXPECT_EQ(nav.place(), MacPlace::journalToday);
    EXPECT_TRUE(pane->listHasKeys()); // tonight's first open question, the list keyed
}

// With nothing written there is no figure strip.
TEST_F(JournalPageTest, AnEmptyJournalShowsNoFigures)
{
    show();
    EXPECT_TRUE(pane->figures()->figures().empty());
    EXPECT_FALSE(pane->figures()->isVisible());
}

// In a narrow window the Rewind takes its share: tonight's list fits the column left to it.
TEST_F(JournalPageTest, TonightsListFitsTheColumnBesideTheRewind)
{
    window.resize(720, 560);
    show();
    settlePage();
    auto* scroll = pane->list()->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll && scroll->widget());
    EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
    EXPECT_LE(pane->list()->mapTo(pane, QPoint(pane->list()->width(), 0)).x(),
              pane->rewindPanel()->mapTo(pane, QPoint(0, 0)).x());
    // A question wrapped to two lines gets a row tall enough for both.
    int wrapped = 0;
    for (auto* row : pane->list()->findChildren<MacJournalQuestionRow*>()) {
        const int needed = row->heightForWidth(row->width());
        EXPECT_GE(row->height(), needed) << row->objectName().toStdString();
        wrapped += needed > row->sizeHint().height() ? 1 : 0;
    }
    EXPECT_GT(wrapped, 0); // the window is narrow enough to wrap some
}

// A request to show a day (the palette, a link) lands on it and hands the wheel the keyboard.
TEST_F(JournalPageTest, ADayRequestShowsTheDayWithTheWheelKeyed)
{
    const Date yesterday = Calendar::current().startOfDay(clock.now()).addingSeconds(-86400);
    dayRequest = yesterday.addingSeconds(3600);
    show();
    settlePage();
    EXPECT_FALSE(dayRequest);
    EXPECT_EQ(pane->selectedDay(), yesterday);
    EXPECT_EQ(pane->wheel()->selectedDay(), yesterday);
    EXPECT_EQ(QApplication::focusWidget(), pane->wheel());
    // Return on a past day is not the wheel's; on tonight it gives the list the keyboard.
    QTest::keyClick(pane->wheel(), Qt::Key_Escape);
    settlePage();
    EXPECT_TRUE(pane->isOnTonight());
    pane->wheel()->setFocus();
    QTest::keyClick(pane->wheel(), Qt::Key_Return);
    EXPECT_TRUE(pane->listHasKeys());
}

// Searching past answers: tonight's never show; Down in the field shows the first result and
// moves into the list; the list's keys step without wrapping, Up on the first goes back to the
// field; Return goes to the chosen day and leaves the search with the wheel keyed on that day.
TEST_F(JournalPageTest, TheSearchFindsPastAnswersAndItsKeysWalkThem)
{
    const Calendar calendar = Calendar::current();
    const Date today = calendar.startOfDay(clock.now());
    const Date yesterday = today.addingSeconds(-86400);
    const Date earlier = today.addingSeconds(-3 * 86400);
    insertAnswer(today, "hardest", "A train tonight");
    insertAnswer(yesterday, "hardest", "Missed the late train");
    insertAnswer(yesterday, "best", "Dinner with Ana");
    insertAnswer(earlier, "best", "The Train to the café");
    int viewed = 0;
    show();
    // Rebuilt with the report counted (the page reads its dependencies as it is made).
    delete pane;
    MacJournalPane::Dependencies deps;
    deps.store = &store;
    deps.entries = &fixture.services->journalEntries();
    deps.manager = fixture.manager;
    deps.beep = [this] { ++beeps; };
    deps.sleepClock = &sleeper;
    deps.tipDismissed = [this] { return tipDismissed; };
    deps.openDay = [] { return Calendar::current().startOfDay(Clock::current().now()); };
    deps.now = [] { return Clock::current().now(); };
    deps.boundaryHour = [] { return 5; };
    deps.undo = &undo;
    deps.rewindViewed = [&viewed] { ++viewed; };
    pane = new MacJournalPane(std::move(deps), {}, &window);
    pane->resize(window.size());
    pane->show();
    settlePage();

    EXPECT_FALSE(pane->findActions().next);
    pane->setQuery("   ");
    EXPECT_FALSE(pane->searchIsActive());
    EXPECT_TRUE(pane->results().empty());
    EXPECT_EQ(viewed, 0);
    pane->setQuery(" TRAIN ");
    ASSERT_EQ(pane->results().size(), 2u);
    EXPECT_EQ(pane->results()[0].plainText, "Missed the late train");
    EXPECT_EQ(pane->results()[1].plainText, "The Train to the café");
    EXPECT_EQ(viewed, 1);
    EXPECT_TRUE(pane->findActions().next);
    MacJournalRewindResults* list = pane->resultsList();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    settlePage();
    const auto rows = list->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->accessibleName(), "Mon, Mar 9");
    EXPECT_EQ(rows[1]->accessibleName(), "Sat, Mar 7");
    EXPECT_EQ(rows[1]->titleFormats().size(), 1); // "Train" marked, in any case

    // Down in the field: the first result shows its day, the list has the keyboard.
    QLineEdit* field = pane->rewindPanel()->searchField().lineEdit();
    field->setFocus();
    settlePage();
    QTest::keyClick(field, Qt::Key_Down);
    settlePage();
    EXPECT_EQ(pane->chosenResult(), pane->results()[0].id);
    EXPECT_EQ(pane->shownDay(), yesterday);
    EXPECT_EQ(QApplication::focusWidget(), list);
    ASSERT_TRUE(pane->record());
    ASSERT_EQ(pane->record()->entryViews().size(), 2);
    EXPECT_EQ(pane->record()->entryViews()[0]->words()->matchFormats().size(), 1);
    EXPECT_TRUE(pane->record()->entryViews()[1]->words()->matchFormats().isEmpty());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down); // the last again: no wrap
    EXPECT_EQ(pane->chosenResult(), pane->results()[1].id);
    EXPECT_EQ(pane->shownDay(), earlier);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(pane->chosenResult(), pane->results()[0].id);
    QTest::keyClick(list, Qt::Key_Up); // on the first: back to the field, the choice kept
    settlePage();
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(pane->chosenResult(), pane->results()[0].id);
    // Escape in the shown day's answers leaves the search too; the day stays.
    pane->record()->setFocus();
    QTest::keyClick(pane->record(), Qt::Key_Escape);
    settlePage();
    EXPECT_FALSE(pane->searchIsActive());
    EXPECT_EQ(QApplication::focusWidget(), pane->wheel());
    EXPECT_EQ(pane->shownDay(), yesterday);
    pane->setQuery("train");
    pane->moveIntoResults();
    settlePage();

    // Return on the chosen result goes there and leaves the search; the wheel takes the keys.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    settlePage();
    EXPECT_FALSE(pane->searchIsActive());
    EXPECT_FALSE(pane->chosenResult());
    EXPECT_EQ(pane->shownDay(), yesterday);
    EXPECT_EQ(QApplication::focusWidget(), pane->wheel());
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(pane->record()->entryViews()[0]->words()->matchFormats().isEmpty());

    // Nothing matches: "No results", no stepping, Down stays in the field.
    pane->setQuery("zebra");
    settlePage();
    EXPECT_TRUE(list->showsNoResults());
    EXPECT_FALSE(pane->findActions().next);
    EXPECT_FALSE(pane->findActions().previous);
    EXPECT_TRUE(pane->findActions().focusSearch);
    pane->moveIntoResults();
    EXPECT_FALSE(list->hasFocus());
    // Escape in the field empties it and keys the wheel on the same day; nothing more reported.
    field->setFocus();
    settlePage();
    QTest::keyClick(field, Qt::Key_Escape);
    settlePage();
    EXPECT_TRUE(pane->query().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), pane->wheel());
    EXPECT_EQ(pane->shownDay(), yesterday);
    pane->previousDay();
    EXPECT_EQ(viewed, 1);

    // A result on the day shown only scrolls there: the day stays.
    pane->goToDay(yesterday);
    pane->setQuery("dinner");
    const int before = pane->selection();
    pane->showResult(pane->results().at(0));
    EXPECT_EQ(pane->selection(), before);
    EXPECT_EQ(pane->chosenResult(), pane->results()[0].id);
}

// What the tab tells the trail: tonight's open day (an answer makes it not empty), the tip
// until dismissed or under the tour's front door, and a past day's empty state.
TEST_F(JournalPageTest, TabFactsFollowTheRestedDay)
{
    tipDismissed = false;
    show();
    auto facts = pane->tabFacts();
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->view, "open_day");
    EXPECT_TRUE(facts->isEmpty);
    EXPECT_EQ(facts->tip, "journal");
    answer("hardest", "Words", false);
    form().saveNow();
    settlePage();
    EXPECT_FALSE(pane->tabFacts()->isEmpty);
    tipDismissed = true;
    EXPECT_FALSE(pane->tabFacts()->tip);

    pane->previousDay();
    facts = pane->tabFacts();
    EXPECT_EQ(facts->view, "closed_day");
    EXPECT_TRUE(facts->isEmpty);
    EXPECT_EQ(facts->emptyState, "nothing_written");
    EXPECT_FALSE(facts->tip);
    // While the wheel turns the facts wait for it to rest.
    pane->setWheelTurning(true);
    pane->backToTonight();
    EXPECT_FALSE(pane->restedFacts().onTonight);
    pane->setWheelTurning(false);
    EXPECT_TRUE(pane->restedFacts().onTonight);
}

// The head's date opens the popover; a day picked there is shown, tonight's date brings tonight
// back; the head keeps room for the same nine titles whatever day is shown.
TEST_F(JournalPageTest, TheHeadsDatePicksADay)
{
    show();
    MacPageDateLineButton* date = pane->header()->findChild<MacPageDateLineButton*>();
    ASSERT_TRUE(date);
    const QStringList reserved = MacJournalPane::reservedDayTitles(pane->openDay(), Calendar::current());
    ASSERT_EQ(reserved.size(), 9);
    EXPECT_EQ(reserved.front(), "Today");
    EXPECT_EQ(reserved[1], "Yesterday");
    date->pickFromDatePopover(QDate(2026, 3, 2));
    settlePage();
    EXPECT_EQ(pane->headTitle(), "A week ago");
    EXPECT_EQ(pane->headLine(), "Monday, March 2");
    EXPECT_EQ(MacJournalPane::reservedDayTitles(pane->openDay(), Calendar::current()), reserved);
    date = pane->header()->findChild<MacPageDateLineButton*>();
    ASSERT_TRUE(date);
    date->pickFromDatePopover(QDate(2026, 3, 10));
    settlePage();
    EXPECT_TRUE(pane->isOnTonight());
    EXPECT_EQ(pane->headTitle(), "Today");
}
