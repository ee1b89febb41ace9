#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"
#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Habits/MacOldHabitDetails.h"
#include "TevMac/Habits/MacQuitHabitCards.h"
#include "TevMac/Habits/MacQuitHabitDetails.h"
#include "TevMac/Habits/MacQuitHabitFigure.h"
#include "TevMac/Habits/MacQuitHabitSheet.h"
#include "TevMac/Habits/MacQuitStartOverCard.h"
#include "TevMac/Habits/MacQuitWritingCard.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacGoalCardName.h"
#include "TevMac/Kit/MacQuitDayRing.h"
#include "TevMac/Kit/MacQuitStandingCard.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/MacTexts.h"

#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "TevMac/Theme/ThemeShapeStyles.h"
#include "support/QuitHabit.h"
#include "support/ThemePaper.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace quitCardsTests {

using namespace tev;
using tev::testsupport::quitHabitFrom;
using tev::testsupport::PaperCase;
using tev::testsupport::ThemePaper;
using tev::testsupport::threePapers;

namespace {

struct QuitCards : ::testing::Test {
    ScopedLocaleOverride english {Locale("en_US")};
    ScopedTimeZoneOverride zone {TimeZone::utc()};
    Calendar calendar = Calendar::current();
    Date now = calendar.date(2026, 3, 10, 12).value();
    TestClock clock {now};
    ScopedClockOverride pinned {clock};
    int beeps = 0;

    Date day(int d, int hour = 0) { return calendar.date(2026, 3, d, hour).value(); }

    static void press(MacEditorSheet& sheet, int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        sheet.answerKey(&event);
    }
};

// A theme's paper behind a page.
class QuitPaper : public ThemePaper {
public:
    QuitPaper(const AppTheme& theme, ColorScheme scheme)
        : ThemePaper(theme, scheme)
    {
        layout = new QVBoxLayout(this);
        layout->setContentsMargins(40, 20, 40, 20);
    }
    QVBoxLayout* layout;
};

int quitLuminance(QRgb c)
{
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

} // namespace

TEST_F(QuitCards, RingAndUndoStandOutOnEveryPaper)
{
    const std::vector<PaperCase> papers = threePapers();
    // Six hours into the day: the ring at a quarter.
    const Habit h = quitHabitFrom(now.addingSeconds(-6 * 3600));
    MacQuitHabitDetails::Actions actions;
    actions.undoStartOver = [] {};
    for (const PaperCase& paper : papers) {
        SCOPED_TRACE(paper.name);
        QuitPaper host(paper.theme, paper.scheme);
        auto* page = new MacQuitHabitDetails(h, now, actions);
        host.layout->addWidget(page);
        host.resize(620, 900);
        host.show();
        QApplication::processEvents();
        const QImage grab = host.grab().toImage();
        MacQuitDayRing* ring = page->figure()->card()->ring();
        ASSERT_EQ(ring->progress(), 0.25);
        const QPoint origin = ring->mapTo(&host, QPoint(0, 0));
        const QPoint threeOClock = origin + QPoint(ring->width() - 5, ring->height() / 2);
        const QPoint nineOClock = origin + QPoint(4, ring->height() / 2);
        EXPECT_EQ(QColor(grab.pixel(threeOClock)).rgb(), macResolve(ring, ThemeInkStyle {}).rgb()) << "ink at three o'clock";
        EXPECT_NE(grab.pixel(nineOClock), grab.pixel(threeOClock)) << "only the track at nine";

        MacActionButton* undo = page->undoButton();
        ASSERT_NE(undo, nullptr);
        const QRect box(undo->mapTo(&host, QPoint(0, 0)), undo->size());
        const QRgb ground = grab.pixel(box.left() - 30, box.center().y());
        int most = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                most = std::max(most, std::abs(quitLuminance(grab.pixel(x, y)) - quitLuminance(ground)));
        EXPECT_GT(most, 60) << "\"Undo start over\" does not stand out";
    }
}

TEST_F(QuitCards, StartOverReturnAtOnceThenWordsHandOutOneChoice)
{
    std::vector<QuitStartOver> chosen;
    MacQuitStartOverCard::Callbacks cb;
    cb.onStartOver = [&](const QuitStartOver& c) { chosen.push_back(c); };
    cb.beep = [&] { ++beeps; };
    MacQuitStartOverCard card(quitHabitFrom(day(1, 9)), std::nullopt, cb);
    EXPECT_EQ(card.daysLine()->text(), QStringLiteral("Your 9 days still count. Every try gets you closer."));
    EXPECT_TRUE(card.foot()->confirmButton()->isEnabled());

    // Return at once: "Just now", carried at the key press.
    clock.advance(5);
    press(card, Qt::Key_Return);
    ASSERT_TRUE(card.showsWordsPage());
    EXPECT_EQ(card.flow().carried, now.addingSeconds(5));
    EXPECT_EQ(card.foot()->leadingButton()->text(), QStringLiteral("Back"));
    EXPECT_FALSE(card.foot()->confirmIsDefault()) << "Return stays with the words pad";

    card.wordsPad()->setPlainText(QStringLiteral("  Eat dinner earlier\n"));
    EXPECT_TRUE(card.holdsUnsavedWords());
    clock.advance(60);
    // A held Ctrl+Return, the shortcut and the button: one choice for the presentation.
    EXPECT_FALSE(card.startOverShortcut()->autoRepeat());
    emit card.startOverShortcut()->activated();
    emit card.startOverShortcut()->activated();
    card.foot()->confirmButton()->click();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].moment, now.addingSeconds(5));
    EXPECT_EQ(chosen[0].lesson, QStringLiteral("Eat dinner earlier"));
    EXPECT_FALSE(chosen[0].happenedEarlier);
    EXPECT_EQ(beeps, 0);
}

TEST_F(QuitCards, StartOverEarlierIsBoundedAndBackKeepsTheWords)
{
    const Habit h = quitHabitFrom(day(1, 9), {{day(5, 8), std::nullopt}});
    MacQuitStartOverCard::Callbacks cb;
    cb.beep = [&] { ++beeps; };
    MacQuitStartOverCard card(h, std::nullopt, cb);
    EXPECT_EQ(card.tryStart(), day(5, 8));
    card.setEarlier(true);
    card.pickDay(day(2));
    EXPECT_EQ(card.earlierMoment(), day(5, 8)) << "a day before the try gives its start";

    // A time that does not read: Next disabled, committing beeps and keeps the text.
    card.momentRow()->timeField()->setText(QStringLiteral("soonish"));
    emit card.momentRow()->timeField()->textEdited(QStringLiteral("soonish"));
    EXPECT_FALSE(card.momentIsReady());
    EXPECT_FALSE(card.foot()->confirmButton()->isEnabled());
    card.commitTime();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(card.time(), QStringLiteral("soonish"));
    card.next();
    EXPECT_EQ(beeps, 2);
    EXPECT_FALSE(card.showsWordsPage());

    // A time later than now today becomes now.
    card.pickDay(day(10));
    card.momentRow()->timeField()->setText(QStringLiteral("11:00 PM"));
    emit card.momentRow()->timeField()->textEdited(QStringLiteral("11:00 PM"));
    card.commitTime();
    EXPECT_EQ(card.earlierMoment(), now);
    card.next();
    ASSERT_TRUE(card.showsWordsPage());
    card.setWords(QStringLiteral("Walk"));
    card.back();
    EXPECT_FALSE(card.showsWordsPage());
    EXPECT_EQ(card.flow().words, QStringLiteral("Walk"));
    EXPECT_TRUE(card.holdsUnsavedWords());

    // The kept form reopens on the words page with the kept moment; empty words on the first.
    const MacKeptHabitCardWords kept = *card.keptForm();
    EXPECT_EQ(std::get<MacKeptHabitCardWords::StartOver>(kept.card), (MacKeptHabitCardWords::StartOver {true, now}));
    MacQuitStartOverCard reopened(h, kept, {});
    EXPECT_TRUE(reopened.showsWordsPage());
    EXPECT_EQ(reopened.flow().carried, now);
    EXPECT_EQ(reopened.wordsPad()->toPlainText(), QStringLiteral("Walk"));
    MacKeptHabitCardWords empty = kept;
    empty.words.clear();
    MacQuitStartOverCard first(h, empty, {});
    EXPECT_FALSE(first.showsWordsPage());
    EXPECT_TRUE(first.flow().happenedEarlier);
    MacKeptHabitCardWords other = kept;
    other.card = MacKeptHabitCardWords::Why {};
    MacQuitStartOverCard fresh(h, other, {});
    EXPECT_FALSE(fresh.flow().happenedEarlier);
    EXPECT_EQ(fresh.wordsPad()->toPlainText(), QString());

    // Spaces only: no unsaved words.
    card.setWords(QStringLiteral("  \n"));
    EXPECT_FALSE(card.holdsUnsavedWords());
}

TEST_F(QuitCards, StartOverLineOfAFreshTry)
{
    MacQuitStartOverCard card(quitHabitFrom(now), std::nullopt, {});
    EXPECT_EQ(card.daysLine()->text(), QStringLiteral("Every try gets you closer."));
}

TEST_F(QuitCards, WritingCardSavesOnlyChangesOnce)
{
    std::vector<std::optional<QString>> saved;
    MacQuitWritingCard::Callbacks cb;
    cb.onSave = [&](const std::optional<QString>& words) { saved.push_back(words); };

    MacQuitWritingCard empty(quitHabitFrom(day(1)), MacQuitWriting::why(), std::nullopt, cb);
    EXPECT_EQ(empty.pad()->toPlainText(), QString());
    EXPECT_FALSE(empty.foot()->confirmButton()->isEnabled());
    empty.pad()->setPlainText(QStringLiteral("   "));
    EXPECT_FALSE(empty.foot()->confirmButton()->isEnabled());
    emit empty.saveShortcut()->activated();
    EXPECT_TRUE(saved.empty()) << "Ctrl+Return without a change does nothing";

    MacQuitWritingCard stored(quitHabitFrom(day(1), {}, QStringLiteral("Teeth")), MacQuitWriting::why(), std::nullopt, cb);
    stored.pad()->setPlainText(QStringLiteral("Teeth "));
    EXPECT_FALSE(stored.hasChanges());
    EXPECT_FALSE(stored.holdsUnsavedWords());
    stored.pad()->setPlainText(QString());
    EXPECT_TRUE(stored.holdsUnsavedWords());
    emit stored.saveShortcut()->activated();
    stored.foot()->confirmButton()->click();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], std::nullopt) << "cleared words save as none";

    // A lesson card for the current try, or a try that is gone, opens empty; kept words equal
    // to the stored ones are no change.
    const Habit h = quitHabitFrom(day(1), {{day(5), QStringLiteral("Walk")}});
    const Uuid slip = h.quit->slips.front().slip()->id;
    EXPECT_EQ(MacQuitWritingCard(h, MacQuitWriting::ofLesson(Uuid()), std::nullopt, {}).pad()->toPlainText(), QString());
    MacKeptHabitCardWords kept {h.id, MacKeptHabitCardWords::Lesson {slip}, QStringLiteral("Walk")};
    MacQuitWritingCard again(h, MacQuitWriting::ofLesson(slip), kept, cb);
    EXPECT_FALSE(again.hasChanges());
    again.pad()->setPlainText(QStringLiteral("  Walk home  "));
    again.save();
    EXPECT_EQ(saved.back(), QStringLiteral("Walk home"));
}

TEST_F(QuitCards, PageSectionsFollowTheHabit)
{
    QStringList calls;
    MacQuitHabitDetails::Actions actions;
    actions.edit = [&](MacQuitEditFocus f) { calls << (f == MacQuitEditFocus::name ? "edit name" : "edit since"); };
    actions.writeWhy = [&] { calls << "why"; };
    actions.writeLesson = [&](const Uuid&) { calls << "lesson"; };

    Habit archived = quitHabitFrom(day(1), {{day(3), QStringLiteral("Walk")}, {day(6), std::nullopt}}, QStringLiteral("Teeth"));
    archived.isArchived = true;
    archived.archivedAt = day(8);
    Habit unreadable = quitHabitFrom(day(1));
    unreadable.quit.reset();
    unreadable.unreadableQuit = JSONValue::fromString(QStringLiteral("?"));
    Habit raw = quitHabitFrom(day(1));
    raw.quit->whyWords = QuitWords::raw(JSONValue::fromString(QStringLiteral("?")));
    struct Case {
        const char* name;
        Habit habit;
        bool live, figure, reasonWords, writePanel;
        QStringList tries;
    };
    const Case cases[] = {
        {"one try", quitHabitFrom(day(1)), true, true, false, true, {}},
        {"raw reason", raw, true, true, false, true, {}},
        {"tries", quitHabitFrom(day(1), {{day(4), QStringLiteral("Walk")}}, QStringLiteral("Teeth")), true, true, true, false,
         {"Try 2 · 6 days so far", "Try 1 · 3 days"}},
        {"archived", archived, false, true, true, false, {"Try 3 · 2 days", "Try 2 · 3 days", "Try 1 · 2 days"}},
        {"unreadable", unreadable, false, false, false, false, {}},
    };
    for (const Case& c : cases) {
        MacQuitHabitDetails page(c.habit, now, actions);
        EXPECT_EQ(page.nameButton() != nullptr, c.live) << c.name;
        EXPECT_EQ(page.nameText() != nullptr, !c.live) << c.name;
        EXPECT_EQ(page.startOverButton() != nullptr, c.live) << c.name;
        EXPECT_EQ(page.figure() != nullptr, c.figure) << c.name;
        EXPECT_EQ(page.newerVersionNotice() != nullptr, !c.figure) << c.name;
        EXPECT_EQ(page.reason() != nullptr, c.reasonWords) << c.name;
        EXPECT_EQ(page.writePanel() != nullptr, c.writePanel) << c.name;
        QStringList captions;
        for (MacQuitTryRecord* record : page.tryRecords())
            captions << record->inputs().caption;
        EXPECT_EQ(captions, c.tries) << c.name;
        if (page.figure())
            EXPECT_EQ(page.figure()->isEditable(), c.live) << c.name;
    }

    // An archived try keeps only "Copy" (none without words); a live ended try offers to
    // write; the current none.
    MacQuitHabitDetails old(archived, now, actions);
    EXPECT_TRUE(old.tryRecords()[0]->menuItems().isEmpty());
    EXPECT_TRUE(old.tryRecords()[1]->menuItems().isEmpty());
    EXPECT_EQ(old.tryRecords()[2]->menuItems(), QStringList {QStringLiteral("Copy")});
    EXPECT_EQ(old.reason()->menuItems(), QStringList {QStringLiteral("Copy")});
    EXPECT_TRUE(old.figure()->card()->ring()->progress() == std::nullopt);
    const Habit live = quitHabitFrom(day(1), {{day(4), std::nullopt}});
    MacQuitHabitDetails page(live, now, actions);
    EXPECT_TRUE(page.tryRecords()[0]->menuItems().isEmpty());
    EXPECT_EQ(page.tryRecords()[1]->menuItems(), QStringList {QStringLiteral("Write What Will Help")});
    page.tryRecords()[1]->planDoAction(QStringLiteral("Write What Will Help"));
    page.nameButton()->click();
    EXPECT_EQ(calls, (QStringList {"lesson", "edit name"}));

    // "Undo start over" shows exactly while the container passes it.
    EXPECT_EQ(page.undoButton(), nullptr);
    actions.undoStartOver = [&] { calls << "undo"; };
    page.setActions(actions);
    ASSERT_NE(page.undoButton(), nullptr);
    EXPECT_EQ(page.undoButton()->text(), QStringLiteral("Undo start over"));
    page.undoButton()->click();
    EXPECT_EQ(calls.back(), QStringLiteral("undo"));
}

TEST_F(QuitCards, PopupFootFollowsTheHabitAndClosesWhenItLeaves)
{
    TestSleepClock sleep;
    int closes = 0;
    int nowReads = 0;
    MacQuitHabitSheet::Callbacks cb;
    cb.onClose = [&] { ++closes; };
    cb.sleepClock = &sleep;
    cb.now = [&] {
        ++nowReads;
        return clock.now();
    };
    Habit h = quitHabitFrom(day(1));
    MacQuitHabitSheet popup(h, {h}, {}, std::nullopt, cb);
    EXPECT_EQ(popup.foot()->leadingButton()->text(), QStringLiteral("Edit Habit"));
    EXPECT_EQ(popup.foot()->cancelButton()->text(), QStringLiteral("Close"));
    EXPECT_EQ(popup.foot()->confirmButton(), nullptr);

    // A minute open: the page's clock moves twice.
    const int before = nowReads;
    clock.advance(60);
    sleep.advance(std::chrono::seconds(30));
    QCoreApplication::processEvents();
    sleep.advance(std::chrono::seconds(30));
    QCoreApplication::processEvents();
    EXPECT_EQ(nowReads - before, 2);
    EXPECT_EQ(popup.details()->now(), clock.now());

    Habit archived = h;
    archived.isArchived = true;
    archived.archivedAt = day(9);
    popup.setHabits({archived});
    EXPECT_EQ(popup.foot()->leadingButton()->text(), QStringLiteral("Unarchive"));
    Habit unreadable = h;
    unreadable.quit.reset();
    unreadable.unreadableQuit = JSONValue::fromString(QStringLiteral("?"));
    popup.setHabits({unreadable});
    EXPECT_EQ(popup.foot()->leadingButton(), nullptr);
    EXPECT_EQ(closes, 0);
    popup.setHabits({});
    popup.setHabits({});
    EXPECT_EQ(closes, 1) << "only the habit leaving closes the pop-up";

    // Opened for a habit already missing: it stays open.
    MacQuitHabitSheet missing(h, {}, {}, std::nullopt, cb);
    missing.setHabits({});
    EXPECT_EQ(closes, 1);
}

TEST_F(QuitCards, OldHabitCardReportsBeforeItsCallback)
{
    QStringList order;
    MacOldHabitsCard card([&] { order << "open"; }, [&] { order << "dismiss"; },
                          [&](const QString& action) { order << action; });
    EXPECT_EQ(card.dismissButton()->accessibleName(), QStringLiteral("Dismiss tip"));
    card.openButton()->click();
    card.dismissButton()->click();
    EXPECT_EQ(order, (QStringList {"opened", "open", "dismissed", "dismiss"}));
}

} // namespace quitCardsTests
