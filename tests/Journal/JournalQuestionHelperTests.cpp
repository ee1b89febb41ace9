#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Journal/JournalStore.h"
#include "TevMac/Journal/MacJournalForm.h"
#include "TevMac/Kit/MacClosureMenuItem.h"
#include "tests/Store/StoreTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace tev;

TEST(JournalQuestionHelpers, KindsNumbersAndSteps)
{
    const QStringList five{"hardest", "best", "differently", "forward", "grateful"};
    EXPECT_EQ(promptKind(five, {}, false), "hardest");
    EXPECT_EQ(promptKind(five, {"hardest", "best"}, false), "differently");
    EXPECT_EQ(promptKind(five, QSet<QString>(five.begin(), five.end()), true), std::nullopt);
    EXPECT_EQ(promptKind(five, QSet<QString>(five.begin(), five.end()), false), "hardest");
    EXPECT_EQ(promptKind({}, QSet<QString>(five.begin(), five.end()), false), std::nullopt);

    struct Number {
        std::optional<QString> kind;
        std::optional<int> number;
    };
    for (const Number& n : {Number{"hardest", 1}, Number{"grateful", 5}, Number{"mind", std::nullopt},
                            Number{"morning", std::nullopt}, Number{"change", std::nullopt},
                            Number{std::nullopt, std::nullopt}})
        EXPECT_EQ(journalQuestionNumber(n.kind), n.number) << n.kind.value_or("none").toStdString();

    EXPECT_TRUE(journalCanComplete("best", true, false));
    EXPECT_FALSE(journalCanComplete("best", true, true));
    EXPECT_FALSE(journalCanComplete("best", false, false));
    EXPECT_FALSE(journalCanComplete("mind", true, false));
    EXPECT_FALSE(journalCanComplete("morning", true, false));
    EXPECT_TRUE(tonightKindIsUntouched("best", false, false));
    EXPECT_FALSE(tonightKindIsUntouched("mind", false, false));

    struct Step {
        std::optional<QString> from;
        int by;
        QStringList order;
        std::optional<QString> to;
    };
    const Step steps[] = {
        {"hardest", -1, five, std::nullopt}, {"grateful", 1, five, std::nullopt}, {"best", 1, five, "differently"},
        {std::nullopt, -1, five, "grateful"}, {std::nullopt, 1, five, "hardest"}, {"mind", 1, five, "hardest"},
        {"best", 1, {}, std::nullopt},
    };
    for (const Step& s : steps)
        EXPECT_EQ(journalKindStep(s.from, s.by, s.order), s.to);

    EXPECT_EQ(journalQuestionRowLabel(2, "What was the best part of your day?"),
              "Question 2, What was the best part of your day?");
    EXPECT_EQ(journalQuestionRowLabel(std::nullopt, "Anything else on your mind?"), "Anything else on your mind?");
    EXPECT_EQ(journalDoneCountLine(2, 5), "2 of 5 done");
}

TEST(JournalQuestionHelpers, CompletingAdvancingAndTheAnswerMenu)
{
    storetest::StoreFixture fixture;
    TestClock clock{Date::fromQDateTime(QDateTime(QDate(2026, 3, 10), QTime(21, 0), Qt::UTC))};
    ScopedCurrentOverride pinned{clock, QStringLiteral("UTC"), QStringLiteral("en_US")};
    TestSleepClock sleeper;
    JournalStore& store = fixture.services->journal();
    store.reload();
    MacJournalFormEnvironment env;
    env.sleepClock = &sleeper;
    env.now = [&] { return clock.now(); };
    MacJournalFormModel form(clock.now(), env, store, fixture.services->journalEntries(), *fixture.manager);
    QStringList spoken;
    auto announce = [&](const QString& text) { spoken.append(text); };
    auto titles = [](const QList<QAction*>& items) {
        QStringList out;
        for (auto* a : items)
            out.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    QObject owner;

    // No entry: at most "Complete".
    EXPECT_TRUE(titles(journalAnswerMenuItems(*form.field("best"), form, announce, {}, &owner)).isEmpty());
    form.edit("best", "Lunch with Sam", true);
    EXPECT_EQ(titles(journalAnswerMenuItems(*form.field("best"), form, announce, {}, &owner)), QStringList{"Complete"});

    // Ctrl+Return finishes and moves on, announcing once; again on a done answer announces nothing.
    EXPECT_TRUE(advanceJournalAnswer("best", form, announce));
    EXPECT_EQ(spoken, QStringList{"Completed What was the best part of your day?"});
    EXPECT_EQ(form.focusRequest()->kind, "differently");
    EXPECT_TRUE(advanceJournalAnswer("best", form, announce));
    EXPECT_EQ(spoken.size(), 1);

    const auto done = journalAnswerMenuItems(*form.field("best"), form, announce, {}, &owner);
    EXPECT_EQ(titles(done), QStringList{"Copy Answer"});
    EXPECT_EQ(done[0]->objectName(), "tev.journal.answer.copy");
    static_cast<MacClosureMenuItem*>(done[0])->fire();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Lunch with Sam");
    Uuid deleted;
    EXPECT_EQ(titles(journalAnswerMenuItems(*form.field("best"), form, announce,
                                            [&](const Uuid& id) { deleted = id; }, &owner)),
              (QStringList{"Copy Answer", "-", "Delete Entry…"}));

    // The last open question completed from the capsule drops typing focus.
    for (const QString kind : {"hardest", "differently", "forward"}) {
        form.edit(kind, "words", true);
        EXPECT_EQ(completeJournalAnswer(kind, form, announce).outcome,
                  MacJournalFormModel::FinishOutcome::finishedAndMoved);
    }
    bool dropped = false;
    form.edit("grateful", "words", true);
    EXPECT_EQ(completeJournalAnswer("grateful", form, announce, [&] { dropped = true; }).outcome,
              MacJournalFormModel::FinishOutcome::finished);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(spoken.size(), 5);
}
