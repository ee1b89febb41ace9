#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Journal/JournalStore.h"
#include "TevMac/Journal/MacJournalFormModel.h"
#include "TevMac/Store/JournalEntryRepository.h"
#include "tests/Store/StoreTestSupport.h"
#include "tests/Store/WriteRefusingVfs.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace tev;
using namespace std::chrono_literals;

namespace {

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Tonight's page over a real store: 21:00 on 10 March, a late-checkout hour of `hour`.
struct JournalFormTest : ::testing::Test {
    // Installed before the store opens, so a test can make its reads fail.
    storetest::WriteRefusingVfs& vfs = storetest::WriteRefusingVfs::instance();
    storetest::StoreFixture fixture;
    TestClock clock{Date::fromQDateTime(QDateTime(QDate(2026, 3, 10), QTime(21, 0), Qt::UTC))};
    ScopedCurrentOverride pinned{clock, QStringLiteral("UTC"), QStringLiteral("en_US")};
    Calendar calendar = Calendar::current();
    TestSleepClock sleeper;
    NotificationCenter center;
    JournalStore& store = fixture.services->journal();
    JournalEntryRepository& repository = fixture.services->journalEntries();
    int hour = 5;
    int beeps = 0;
    int syncs = 0;
    QStringList created;
    std::unique_ptr<MacJournalFormModel> model;

    Date today() const { return calendar.startOfDay(clock.now()); }
    Date openDay() const
    {
        const Date start = calendar.startOfDay(clock.now());
        const int h = int(std::fmod(clock.now().secondsSince1970(), 86400.0) / 3600);
        return h < hour ? start.addingSeconds(-86400) : start;
    }
    MacJournalFormEnvironment environment()
    {
        MacJournalFormEnvironment env;
        env.scheduleSync = [this] { ++syncs; };
        env.isDayOpen = [this](Date day) { return calendar.startOfDay(day) == openDay(); };
        env.entryCreated = [this](const QString& kind) { created.append(kind); };
        env.now = [this] { return clock.now(); };
        env.notificationCenter = &center;
        env.sleepClock = &sleeper;
        env.beep = [this] { ++beeps; };
        return env;
    }
    void SetUp() override
    {
        store.reload();
        for (const QString& key : appDefaults().keys(MacJournalFormModel::legacyDraftPrefix))
            appDefaults().removeObject(key);
    }
    void TearDown() override
    {
        vfs.setRefusingReads(false);
        for (const QString& key : appDefaults().keys(MacJournalFormModel::legacyDraftPrefix))
            appDefaults().removeObject(key);
    }
    MacJournalFormModel& open(std::optional<Date> day = std::nullopt)
    {
        model = std::make_unique<MacJournalFormModel>(day.value_or(today()), environment(), store, repository,
                                                      *fixture.manager);
        return *model;
    }
    void type(const QString& kind, const QString& text)
    {
        const bool inserting = text.size() > model->field(kind)->text().size();
        model->edit(kind, text, inserting);
    }
    void pause(std::chrono::milliseconds by = 1500ms)
    {
        sleeper.advance(by);
        settle();
    }
    std::vector<JournalEntryListItem> stored(const QString& kind)
    {
        std::vector<JournalEntryListItem> out;
        for (const auto& item : store.entries(model ? model->day() : today()))
            if (item.promptKind == kind)
                out.push_back(item);
        return out;
    }
    JournalEntry insertRemote(const QString& kind, const QString& words, std::optional<Date> completed = std::nullopt)
    {
        JournalEntry e;
        e.id = Uuid::create();
        e.date = today();
        e.createdAt = e.lastModified = clock.now();
        e.document = answerDocument(words);
        e.promptKind = kind;
        e.completedAt = completed;
        EXPECT_TRUE(repository.insertJournalEntry(e, false));
        store.reload();
        return e;
    }
};

} // namespace

// MARK: - Pure rules

TEST(JournalFormRules, PageOrderNeighboursAndDocuments)
{
    EXPECT_EQ(MacJournalFormModel::pageOrder({}), (QStringList{"hardest", "best", "differently", "forward", "grateful"}));
    EXPECT_EQ(MacJournalFormModel::pageOrder({"mind", "morning", "change", "other"}),
              (QStringList{"hardest", "best", "differently", "forward", "grateful", "change", "morning", "mind"}));

    const QStringList order{"hardest", "best", "differently"};
    EXPECT_EQ(MacJournalFormModel::neighbour("differently", order, true), "hardest");
    EXPECT_EQ(MacJournalFormModel::neighbour("hardest", order, false), "differently");
    EXPECT_EQ(MacJournalFormModel::neighbour("best", order, true), "differently");
    EXPECT_FALSE(MacJournalFormModel::neighbour("hardest", {"hardest"}, true));
    EXPECT_FALSE(MacJournalFormModel::neighbour("mind", order, true));

    const RichTextDocument document = answerDocument("one\n\ntwo");
    ASSERT_EQ(document.blocks.size(), 3);
    EXPECT_EQ(document.blocks[0].spans.size(), 1);
    EXPECT_TRUE(document.blocks[1].spans.isEmpty());
    EXPECT_NE(document.blocks[0].id, document.blocks[2].id);
    EXPECT_EQ(document.plainText(), "one\n\ntwo");
    EXPECT_EQ(answerDocument("").blocks.size(), 1);
}

TEST(JournalFormRules, BoundaryKeepsOnlyAFocusedAnswerInHand)
{
    using MacJournalBoundaryRule::Focused;
    const Date now = Date::fromQDateTime(QDateTime(QDate(2026, 3, 11), QTime(5, 0), Qt::UTC));
    struct Case {
        const char* name;
        std::optional<Focused> focused;
        bool keeps;
    };
    const Case cases[] = {
        {"nothing focused", std::nullopt, false},
        {"empty, no entry, dirty", Focused{false, false, true, now.addingSeconds(-10)}, false},
        {"written 2 minutes ago, clean", Focused{true, true, false, now.addingSeconds(-120)}, true},
        {"typed words not yet written", Focused{false, true, true, std::nullopt}, true},
        {"clean for 15 minutes", Focused{true, true, false, now.addingSeconds(-900)}, false},
        {"clean, just under ten minutes", Focused{true, true, false, now.addingSeconds(-599)}, true},
        {"clean, exactly ten minutes", Focused{true, true, false, now.addingSeconds(-600)}, false},
        {"emptied entry, dirty", Focused{true, false, true, std::nullopt}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacJournalBoundaryRule::keepsFocusedOpen(c.focused, now), c.keeps) << c.name;
}

// MARK: - Writing

TEST_F(JournalFormTest, AnAnswerIsWrittenOnceAfterTypingStops)
{
    MacJournalFormModel& form = open();
    EXPECT_EQ(form.order().size(), 5);
    EXPECT_EQ(form.field("best")->number(), 2);
    type("best", "L");
    type("best", "Lunch");
    pause(1400ms);
    EXPECT_TRUE(stored("best").empty());
    type("best", "Lunch with Sam");
    pause(1499ms);
    EXPECT_TRUE(stored("best").empty());
    pause(1ms);
    const auto items = stored("best");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].plainText, "Lunch with Sam");
    EXPECT_EQ(items[0].date, today());
    EXPECT_EQ(items[0].createdAt, items[0].lastModified);
    EXPECT_FALSE(items[0].completedAt);
    EXPECT_EQ(form.field("best")->entryId(), items[0].id);
    EXPECT_EQ(created, QStringList{"best"});
    EXPECT_EQ(syncs, 0); // writes during a sitting ask for no sync
    form.focusLost("best");
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(beeps, 0);
}

// The write decision: dirty × words × entry × permission, during and at the end of a sitting.
TEST_F(JournalFormTest, WriteDecisionTable)
{
    struct Case {
        const char* name;
        bool hasEntry;
        bool mayCreate;
        QString text;
        int entriesDuring; // live "best" entries after the autosave
        int entriesAtEnd;  // after the sitting ends
        QString fieldTextAtEnd;
    };
    const Case cases[] = {
        {"words, entry", true, false, "changed words", 1, 1, "changed words"},
        {"words, no entry, may create", false, true, "fresh words", 1, 1, "fresh words"},
        {"words, no entry, no permission", false, false, "pasted words", 0, 0, "pasted words"},
        {"emptied, entry", true, false, "", 1, 0, ""},
        {"blanks, entry", true, false, "  \n", 1, 0, ""},
        {"blanks, no entry", false, true, " \n ", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& item : stored("best"))
            store.markEntryDeleted(item.id);
        MacJournalFormModel& form = open();
        MacJournalField* field = form.field("best");
        if (c.hasEntry) {
            type("best", "first words");
            form.focusLost("best");
            ASSERT_TRUE(field->entryId());
        }
        if (c.mayCreate || c.hasEntry) {
            form.edit("best", c.text, true);
        } else {
            field->setText(c.text); // words that arrived without an inserting key
        }
        form.focusGained("best");
        pause();
        EXPECT_EQ(int(stored("best").size()), c.entriesDuring);
        form.focusLost("best");
        EXPECT_EQ(int(stored("best").size()), c.entriesAtEnd);
        EXPECT_EQ(field->text(), c.fieldTextAtEnd);
        if (c.entriesAtEnd)
            EXPECT_EQ(stored("best")[0].plainText, c.fieldTextAtEnd);
        model.reset();
    }
}

TEST_F(JournalFormTest, RetiredAndMarginAnswersTakeNoNewWords)
{
    const JournalEntry morning = insertRemote("morning", "sunrise");
    MacJournalFormModel& form = open();
    EXPECT_EQ(form.order().last(), "morning");
    EXPECT_FALSE(form.mayEdit("mind", true)); // no such field: silent
    EXPECT_EQ(beeps, 0);
    // An existing retired answer may be edited, never finished.
    EXPECT_TRUE(form.edit("morning", "sunrise!", true));
    EXPECT_EQ(form.finish("morning").outcome, MacJournalFormModel::FinishOutcome::refused);
    EXPECT_EQ(beeps, 1);
    // Emptied elsewhere while focused: deleting is allowed, new words are not.
    form.focusGained("morning");
    store.markEntryDeleted(morning.id);
    form.entryWasDeleted(morning.id);
    ASSERT_TRUE(form.field("morning"));
    EXPECT_TRUE(form.mayEdit("morning", false));
    EXPECT_FALSE(form.edit("morning", "again", true));
    EXPECT_EQ(beeps, 2);
    EXPECT_TRUE(stored("morning").empty());
}

TEST_F(JournalFormTest, FinishingMovesToTheNextOpenQuestionAndCompletesThePage)
{
    MacJournalFormModel& form = open();
    EXPECT_EQ(form.finish("grateful").outcome, MacJournalFormModel::FinishOutcome::refused);
    EXPECT_EQ(beeps, 1); // nothing to finish
    type("grateful", "Tea");
    auto result = form.finish("grateful");
    EXPECT_EQ(result.outcome, MacJournalFormModel::FinishOutcome::finishedAndMoved);
    EXPECT_EQ(result.movedTo, "hardest");
    EXPECT_EQ(form.focusRequest()->kind, "hardest");
    ASSERT_EQ(stored("grateful").size(), 1u);
    EXPECT_TRUE(stored("grateful")[0].completedAt);
    EXPECT_TRUE(form.field("grateful")->isDone());

    for (const QString kind : {"hardest", "best", "differently"}) {
        type(kind, "words");
        EXPECT_EQ(form.finish(kind).outcome, MacJournalFormModel::FinishOutcome::finishedAndMoved);
    }
    EXPECT_FALSE(form.wroteThePageHere);
    type("forward", "more");
    EXPECT_EQ(form.finish("forward").outcome, MacJournalFormModel::FinishOutcome::finished);
    EXPECT_TRUE(form.isPageComplete());
    EXPECT_TRUE(form.wroteThePageHere);
    // Advancing from a done page moves nowhere.
    EXPECT_FALSE(form.advance("forward"));
    EXPECT_EQ(beeps, 1);
}

TEST_F(JournalFormTest, AnAnswerWhoseRowWentIsRescuedUnderANewId)
{
    MacJournalFormModel& form = open();
    type("best", "Lunch");
    pause();
    const Uuid first = *form.field("best")->entryId();
    // Deleted on another device while the writer keeps typing.
    ASSERT_TRUE(store.markEntryDeleted(first));
    type("best", "Lunch with Sam");
    pause();
    const auto items = stored("best");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NE(items[0].id, first);
    EXPECT_EQ(items[0].plainText, "Lunch with Sam");
    EXPECT_EQ(form.field("best")->entryId(), items[0].id);
    EXPECT_EQ(form.finish("best").outcome, MacJournalFormModel::FinishOutcome::finishedAndMoved);
    EXPECT_TRUE(stored("best")[0].completedAt);
}

TEST_F(JournalFormTest, AFailedReadNeverMintsASecondAnswer)
{
    MacJournalFormModel& form = open();
    type("best", "Lunch");
    pause();
    const Uuid id = *form.field("best")->entryId();
    type("best", "Lunch with Sam");
    {
        storetest::WriteRefusingVfs::ReadScope failing;
        pause();
        form.focusLost("best");
        // The day cannot be read either: the reload keeps what it had.
        store.reload();
        form.reload();
    }
    EXPECT_EQ(form.field("best")->entryId(), id);
    EXPECT_TRUE(form.field("best")->isDirty());
    EXPECT_EQ(form.field("best")->text(), "Lunch with Sam");
    ASSERT_EQ(stored("best").size(), 1u);
    // The next write carries the words to the same entry.
    type("best", "Lunch with Sam!");
    pause();
    store.reload();
    ASSERT_EQ(stored("best").size(), 1u);
    EXPECT_EQ(stored("best")[0].id, id);
    EXPECT_EQ(stored("best")[0].plainText, "Lunch with Sam!");
    EXPECT_FALSE(form.field("best")->isDirty());
}

TEST_F(JournalFormTest, AReplacedStoreTakesNoTypingAndWritesNothing)
{
    MacJournalFormModel& form = open();
    type("hardest", "Missed the train");
    ASSERT_TRUE(fixture.manager->clearAllLocalData());
    EXPECT_TRUE(form.storeWasReplaced());
    EXPECT_FALSE(form.edit("hardest", "Missed the train twice", true));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(form.finish("hardest").outcome, MacJournalFormModel::FinishOutcome::refused);
    EXPECT_EQ(beeps, 2);
    pause();
    form.saveNow();
    store.reload();
    EXPECT_TRUE(store.entries().empty());
    EXPECT_TRUE(created.isEmpty());
}

TEST_F(JournalFormTest, QuitAndFlushWriteDirtyAnswers)
{
    open();
    type("hardest", "Missed the train");
    center.post(QString::fromLatin1(NotificationNames::TevFlushOpenEditors));
    settle();
    ASSERT_EQ(stored("hardest").size(), 1u);
    EXPECT_EQ(syncs, 0); // the sitting stays open
    type("hardest", "Missed the train again");
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    EXPECT_EQ(stored("hardest")[0].plainText, "Missed the train again");
    EXPECT_EQ(syncs, 1);
}

// MARK: - Reload

TEST_F(JournalFormTest, ReloadMergesRemoteChangesWithoutLosingTyping)
{
    MacJournalFormModel& form = open();
    // A remote answer with its completion lands in a clean field.
    const JournalEntry remote = insertRemote("differently", "Leave earlier", clock.now());
    form.reload();
    MacJournalField* differently = form.field("differently");
    EXPECT_EQ(differently->text(), "Leave earlier");
    EXPECT_EQ(differently->replacementSerial(), 1);
    EXPECT_TRUE(differently->isDone());

    // A dirty field keeps its words and id though the store's text changed.
    type("best", "Lunch");
    pause();
    const Uuid bestId = *form.field("best")->entryId();
    type("best", "Lunch with Sam");
    ASSERT_TRUE(repository.setJournalEntryCompleted(bestId, clock.now(), clock.now()));
    store.reload();
    form.reload();
    EXPECT_EQ(form.field("best")->text(), "Lunch with Sam");
    EXPECT_EQ(form.field("best")->entryId(), bestId);
    EXPECT_TRUE(form.field("best")->completedAt()); // completion adopted even when dirty

    // A remote delete resets the clean field.
    ASSERT_TRUE(store.markEntryDeleted(remote.id));
    store.reload();
    form.reload();
    EXPECT_FALSE(differently->entryId());
    EXPECT_EQ(differently->text(), "");
    EXPECT_EQ(differently->replacementSerial(), 2);
}

TEST_F(JournalFormTest, ReloadTakesTheNewestAnswerAndPlacesRetiredOnes)
{
    insertRemote("hardest", "older");
    clock.advance(60);
    insertRemote("hardest", "newer");
    insertRemote("mind", "margin");
    insertRemote("change", "retired");
    insertRemote("morning", "retired too");
    insertRemote(QStringLiteral("unknown"), "ignored");
    MacJournalFormModel& form = open();
    EXPECT_EQ(form.field("hardest")->text(), "newer");
    EXPECT_EQ(form.order(),
              (QStringList{"hardest", "best", "differently", "forward", "grateful", "change", "morning", "mind"}));
    EXPECT_FALSE(form.field("unknown"));

    // A retired field that lost its entry leaves, unless it holds focus.
    for (const QString kind : {"change", "morning"})
        store.markEntryDeleted(*form.field(kind)->entryId());
    form.focusGained("morning");
    store.reload();
    form.reload();
    EXPECT_FALSE(form.field("change"));
    ASSERT_TRUE(form.field("morning"));
    EXPECT_FALSE(form.order().contains("morning"));
}

TEST_F(JournalFormTest, LegacyDraftsAreAdoptedOnlyBesideNoStoredAnswer)
{
    appDefaults().set("journal_draft_text.best", "draft of best");
    appDefaults().set("journal_draft_text.forward", "  \n");
    appDefaults().set("journal_draft_text.hardest", "old draft");
    insertRemote("hardest", "stored");
    MacJournalFormModel& form = open();
    EXPECT_EQ(form.field("best")->text(), "draft of best");
    EXPECT_FALSE(appDefaults().object("journal_draft_text.forward").isValid());
    EXPECT_EQ(form.field("hardest")->text(), "stored");
    // Not written until the writer adds to it.
    pause();
    form.focusLost("best");
    EXPECT_TRUE(stored("best").empty());
    type("best", "draft of best, finished");
    pause();
    ASSERT_EQ(stored("best").size(), 1u);
    EXPECT_FALSE(appDefaults().object("journal_draft_text.best").isValid());
}

// MARK: - Day boundary

TEST_F(JournalFormTest, AnAnswerInHandStaysOpenPastTheBoundary)
{
    MacJournalFormModel& form = open();
    clock.advance(8 * 3600 - 120); // 04:58 the next morning
    type("hardest", "x");          // another question's words, not focused
    form.focusGained("best");
    type("best", "Lunch");
    pause();
    clock.advance(120); // 05:00, two minutes after the last key, already written
    EXPECT_TRUE(form.settleFocusedAnswer());
    EXPECT_EQ(form.finishingKind(), "best");
    EXPECT_EQ(stored("hardest").size(), 1u); // the other sitting ended and was written
    EXPECT_FALSE(form.edit("hardest", "xy", true));
    EXPECT_EQ(beeps, 1);
    form.requestFocus("hardest");
    EXPECT_FALSE(form.focusRequest());
    // Typing keeps it open past the courtesy time.
    pause(600s);
    EXPECT_TRUE(form.edit("best", "Lunch with Sam", true));
    pause(600s);
    EXPECT_EQ(form.finishingKind(), "best");
    EXPECT_EQ(form.finish("best").outcome, MacJournalFormModel::FinishOutcome::finished);
    EXPECT_FALSE(form.focusRequest());
    // Clean and quiet: the courtesy timer settles it.
    clock.advance(700);
    pause(602s);
    EXPECT_FALSE(form.finishingKind());
    EXPECT_EQ(stored("best")[0].plainText, "Lunch with Sam");
    EXPECT_TRUE(stored("best")[0].completedAt);
    EXPECT_FALSE(form.edit("best", "Lunch with Sam.", true));
    EXPECT_EQ(beeps, 2);
}

TEST_F(JournalFormTest, TheBoundarySettlesQuietAndEmptyAnswers)
{
    struct Case {
        const char* name;
        int hour;
        double startHour; // hours after 21:00 when the writer last typed
        QString words;
        double boundaryAfter;   // seconds from the last key to the check
        bool firstKeyAccepted;  // a key typed at the check
    };
    const Case cases[] = {
        {"01:30, hour 5: still open", 5, 4.5, "words", 0, true},
        {"midnight, hour 0: closed, 15 minutes clean", 0, 2.75, "words", 900, false},
        {"midnight, hour 0: closed, five minutes clean", 0, 2.95, "words", 300, true},
        {"midnight, hour 0: empty answer never kept", 0, 2.99, "", 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock.set(Date::fromQDateTime(QDateTime(QDate(2026, 3, 10), QTime(21, 0), Qt::UTC)));
        hour = c.hour;
        MacJournalFormModel& form = open();
        clock.advance(c.startHour * 3600);
        form.focusGained("best");
        if (!c.words.isEmpty()) {
            type("best", c.words);
            pause();
        }
        clock.advance(c.boundaryAfter);
        beeps = 0;
        EXPECT_EQ(form.edit("best", c.words + "!", true), c.firstKeyAccepted);
        EXPECT_EQ(beeps, c.firstKeyAccepted ? 0 : 1);
        model.reset();
        const auto all = store.entries();
        for (const auto& item : all)
            store.markEntryDeleted(item.id);
    }
}
