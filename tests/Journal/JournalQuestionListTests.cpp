#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Journal/JournalStore.h"
#include "TevMac/Journal/MacJournalFormModel.h"
#include "TevMac/Journal/MacJournalQuestionList.h"
#include "tests/Store/StoreTestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace tev;

TEST(JournalQuestionList, KeysProgressAndTheClosingLine)
{
    storetest::StoreFixture fixture;
    TestClock clock{Date::fromQDateTime(QDateTime(QDate(2026, 3, 10), QTime(21, 0), Qt::UTC))};
    ScopedCurrentOverride pinned{clock, QStringLiteral("UTC"), QStringLiteral("en_US")};
    TestSleepClock sleeper;
    JournalStore& store = fixture.services->journal();
    store.reload();
    MacJournalFormEnvironment env;
    env.sleepClock = &sleeper;
    MacJournalFormModel form(clock.now(), env, store, fixture.services->journalEntries(), *fixture.manager);

    QStringList calls;
    bool completes = false;
    MacJournalQuestionList::Hooks hooks;
    hooks.onStep = [&](int step) { calls.append(QStringLiteral("step %1").arg(step)); };
    hooks.onNumber = [&](int n) { calls.append(QStringLiteral("number %1").arg(n)); };
    hooks.onOpenSelection = [&] { calls.append("open"); };
    hooks.onComplete = [&] {
        calls.append("complete");
        return completes;
    };
    hooks.onEscape = [&] { calls.append("escape"); };
    MacJournalQuestionList list(form, hooks);
    list.show();
    list.setFocus();

    QTest::keyClick(&list, Qt::Key_Down);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&list, &repeat);
    QTest::keyClick(&list, Qt::Key_Up);
    QTest::keyClick(&list, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(&list, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    completes = true;
    QTest::keyClick(&list, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(&list, Qt::Key_Return);
    QTest::keyClick(&list, Qt::Key_0, Qt::NoModifier);
    QTest::keyClick(&list, Qt::Key_7, Qt::NoModifier);
    QTest::keyClick(&list, Qt::Key_Escape);
    QKeyEvent arabicThree(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("٣"));
    QApplication::sendEvent(&list, &arabicThree);
    EXPECT_FALSE(arabicThree.isAccepted()); // travels on
    EXPECT_EQ(calls, (QStringList{"step 1", "step 1", "step -1", "complete", "open", "complete", "open", "complete",
                                  "open", "number 0", "number 7", "escape"}));

    EXPECT_EQ(list.progressText(), "");
    form.edit("hardest", "Missed the train", true);
    form.finish("hardest");
    EXPECT_EQ(list.progressText(), "1 of 5 done");
    for (const QString kind : {"best", "differently", "forward", "grateful"}) {
        form.edit(kind, "words", true);
        form.finish(kind);
    }
    EXPECT_EQ(list.progressText(), "Tonight’s page is written.");
    EXPECT_EQ(list.accessibleName(), "Questions");
}
