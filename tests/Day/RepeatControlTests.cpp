#include "TodoEditorTestSupport.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Day/MacEditorDayStrip.h"
#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Day/MacTodoEditor.h"
#include "TevMac/Day/MacTodoRepeatControl.h"
#include "TevMac/Day/MacTodoRepeatMenu.h"
#include "TevMac/Kit/MacHabitDaysPicker.h"
#include "TevMac/Kit/MacPills.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace RepeatControlTests {
using namespace tev;
using tev::plantest::PlanActionsTest;
using C = TodoRepeatChoice;

// Wednesday 2025-03-05 10:00 in Berlin, weeks from Sunday unless a case says otherwise.
class RepeatControl : public PlanActionsTest {
protected:
    std::vector<C> reported;
    std::unique_ptr<MacTodoRepeatControl> control(const C& choice, Date day, bool open = true)
    {
        return std::make_unique<MacTodoRepeatControl>(choice, day, open,
                                                      [this](const C& c) { reported.push_back(c); });
    }
    void TearDown() override { appDefaults().removeObject(QStringLiteral("TevWeekStart")); }
};

TEST_F(RepeatControl, ChipHeadlineAndRowsFollowTheChoice)
{
    struct Case {
        C choice;
        int dayOfMonth;
        const char* chip;
        const char* headline;
        const char* detail;
    };
    const Case cases[] = {
        {C::weekly({2, 3, 4, 5, 6}), 5, "Weekdays", "On weekdays", "On the 5th of each month"},
        {C::weekly({1, 2, 3, 4, 5, 6, 7}), 5, "Every day", "Every day", "On the 5th of each month"},
        {C::monthly(15), 15, "Every month", "Which days?", "On the 15th of each month"},
        {C::monthly(15), 20, "On the 15th of each month", "Which days?", "On the 15th of each month"},
        {C::never(), 31, "Never", "Which days?", "On the 31st of each month\nIn shorter months, on the last day."},
        {C::never(), 28, "Never", "Which days?", "On the 28th of each month"},
        {C::other(), 5, "Custom", "Custom", "On the 5th of each month"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chip);
        const auto made = control(c.choice, at(2025, 1, c.dayOfMonth));
        EXPECT_EQ(made->chipTitle(), QString::fromUtf8(c.chip));
        EXPECT_EQ(made->chip()->title(), QString::fromUtf8(c.chip));
        EXPECT_EQ(made->headline(), QString::fromUtf8(c.headline));
        EXPECT_EQ(todoRepeatMonthlyRowDetail(c.choice, day(2025, 1, c.dayOfMonth)), QString::fromUtf8(c.detail));
        EXPECT_EQ(made->everyMonthRow()->isChecked(), c.choice.kind == C::Kind::monthly);
        EXPECT_EQ(made->neverRow()->isChecked(), c.choice.kind == C::Kind::never);
    }
    EXPECT_EQ(validWeekdays({0, 1, 7, 8, -3}), (std::set<std::int64_t>{1, 7}));
}

TEST_F(RepeatControl, TapsEditTheChoiceAndTheRowsCloseTheTray)
{
    auto weekdays = control(C::weekly({2, 3, 4, 5, 6}), at(2025, 3, 5));
    EXPECT_FALSE(weekdays->tray()->isHidden());
    weekdays->tapDay(2);
    EXPECT_EQ(weekdays->choice(), C::weekly({3, 4, 5, 6}));
    EXPECT_EQ(weekdays->chipTitle(), QStringLiteral("On Tuesdays, Wednesdays, Thursdays, and Fridays"));
    EXPECT_FALSE(weekdays->tray()->isHidden());

    auto single = control(C::weekly({4}), at(2025, 3, 5));
    single->tapDay(4);
    EXPECT_EQ(single->choice(), C::never());
    EXPECT_EQ(single->headline(), QStringLiteral("Which days?"));
    EXPECT_TRUE(single->neverRow()->isChecked());

    auto monthly = control(C::monthly(10), at(2025, 3, 20));
    monthly->tapEveryMonth();
    EXPECT_EQ(monthly->choice(), C::monthly(10)); // keeps its day
    EXPECT_TRUE(monthly->tray()->isHidden());
    monthly->toggleOpen();
    monthly->daysPicker()->chips()[3]->click(); // Wednesday, weeks from Sunday
    EXPECT_EQ(monthly->choice(), C::weekly({4}));

    auto fresh = control(C::other(), at(2025, 3, 31));
    fresh->tapEveryMonth();
    EXPECT_EQ(fresh->choice(), C::monthly(31));
    EXPECT_EQ(reported, (std::vector<C>{C::weekly({3, 4, 5, 6}), C::never(), C::weekly({4}), C::monthly(31)}));

    auto closed = control(C::never(), at(2025, 3, 5), false);
    EXPECT_TRUE(closed->tray()->isHidden());
    closed->chip()->click();
    EXPECT_FALSE(closed->tray()->isHidden());
}

TEST_F(RepeatControl, WeekStartOrdersDaysAndSentences)
{
    for (const auto& [start, first, sentence] :
         {std::tuple{"monday", 2, "On Mondays and Sundays"}, std::tuple{"sunday", 1, "On Sundays and Mondays"}}) {
        appDefaults().set(QStringLiteral("TevWeekStart"), QString::fromLatin1(start));
        const auto made = control(C::weekly({1, 2}), at(2025, 3, 5));
        EXPECT_EQ(made->daysPicker()->chips().front()->weekday(), first);
        EXPECT_EQ(made->chipTitle(), QString::fromLatin1(sentence));
    }
}

TEST_F(RepeatControl, DeleteQuestionReturnPicksCancel)
{
    QWidget window;
    window.show();
    std::vector<MacTodoRepeatDeleteScope> answers;
    QPointer<QMessageBox> box = askTodoRepeatDelete(&window, [&](MacTodoRepeatDeleteScope s) { answers.push_back(s); });
    EXPECT_EQ(box->text(), QStringLiteral("This to-do repeats."));
    QAbstractButton* answer = nullptr;
    int destructive = 0;
    for (auto* button : box->buttons()) {
        if (box->buttonRole(button) != QMessageBox::DestructiveRole)
            continue;
        ++destructive;
        answer = button;
    }
    EXPECT_EQ(destructive, 2);
    EXPECT_EQ(box->defaultButton(), box->escapeButton());
    // Return from a focused answer still cancels.
    QApplication::setActiveWindow(box);
    answer->setFocus();
    ASSERT_TRUE(answer->hasFocus());
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(!box || box->isHidden());

    QPointer<QMessageBox> again = askTodoRepeatDelete(&window, [&](MacTodoRepeatDeleteScope s) { answers.push_back(s); });
    for (auto* button : again->buttons())
        if (button->text() == QStringLiteral("Delete All Future To-dos"))
            button->click();
    EXPECT_EQ(answers, std::vector<MacTodoRepeatDeleteScope>{MacTodoRepeatDeleteScope::thisAndFuture});
}

class RepeatEditor : public plantest::TodoEditorTest {};

TEST_F(RepeatEditor, NewTodoTakesTheRepeatAndTheNextStartsWithout)
{
    auto made = editor(std::nullopt);
    made->repeatControl()->tapDay(4);
    EXPECT_EQ(made->state().repeatChoice, C::weekly({4}));
    made->nameField()->setPlainText(QStringLiteral("Bins"));
    made->submitName();
    ASSERT_EQ(made->state().sitting.size(), 1u);
    EXPECT_EQ(actions->repeatChoice(made->state().sitting[0].id), C::weekly({4}));
    EXPECT_EQ(made->state().repeatChoice, C::never());
    EXPECT_EQ(made->repeatControl()->choice(), C::never());
}

TEST_F(RepeatEditor, SaveWithNewRepeatIsOneEditStep)
{
    const Todo todo = addTodo(QStringLiteral("Yoga"), at(2025, 3, 5), 0);
    auto open = editor(todo);
    open->repeatControl()->tapPreset(MacHabitDaysPreset::weekends);
    open->setDay(at(2025, 3, 8));
    open->saveChanges();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(actions->repeatChoice(todo.id), C::weekly({1, 7}));
    EXPECT_TRUE(Calendar::current().isDate(stored(todo.id).dueDate, at(2025, 3, 8)));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Edit To-Do"));
    undo.undo();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(actions->repeatChoice(todo.id), C::never());
    EXPECT_TRUE(Calendar::current().isDate(stored(todo.id).dueDate, at(2025, 3, 5)));
}

TEST_F(RepeatEditor, DeletingARepeatingTodoAsksFirst)
{
    const Todo todo = addTodo(QStringLiteral("Floss"), at(2025, 3, 5), 0);
    actions->applyRepeatPick(MacTodoRepeatMenuPick::everyDay, todo.id);
    auto open = editor(stored(todo.id));
    open->show();
    open->deleteTapped();
    EXPECT_EQ(closes, 0);
    ASSERT_TRUE(open->repeatDeleteQuestion());
    EXPECT_TRUE(isLive(todo.id));
    open->deleteRepeating(MacTodoRepeatDeleteScope::thisAndFuture);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(isLive(todo.id));
    EXPECT_EQ(tracked.last(), QStringLiteral("todo_repeat_stopped delete"));
}

} // namespace RepeatControlTests

namespace RepeatControlTests {

TEST_F(RepeatEditor, OpenTrayGrab)
{
    const Todo todo = addTodo(QStringLiteral("Stretch"), at(2025, 3, 5), 0);
    actions->applyRepeatPick(MacTodoRepeatMenuPick::weekdays, todo.id);
    MacTodoEditor::Inputs in;
    in.todo = stored(todo.id);
    in.openedOn = at(2025, 3, 5);
    in.picksDays = true;
    in.openDay = [] { return at(2025, 3, 5); };
    MacTodoEditor e(std::move(in), *actions);
    e.resize(e.sizeHint().expandedTo(QSize(560, 420)));
    e.show();
    QCoreApplication::processEvents();
    e.grab().toImage().save(QStringLiteral("/tmp/todo-repeat-tray.png"));
    QWidget* tray = e.repeatControl()->tray();
    EXPECT_TRUE(tray->isVisible());
    EXPECT_EQ(e.repeatControl()->chipTitle(), QStringLiteral("Weekdays"));
    // The tray lies inside the card, under the day strip.
    const QRect area = QRect(tray->mapTo(&e, QPoint(0, 0)), tray->size());
    EXPECT_TRUE(e.rect().contains(area));
    EXPECT_GT(area.top(), e.dayStrip()->mapTo(&e, QPoint(0, 0)).y());
}

} // namespace RepeatControlTests

#include "TevMac/Day/MacEditorSheet.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Kit/MacTexts.h"

namespace RepeatControlTests {

class RapidEntryTip : public RepeatEditor {
protected:
    QStringList tips;
    void SetUp() override
    {
        RepeatEditor::SetUp();
        appDefaults().removeObject(MacTodoEditor::rapidEntryTipKey);
    }
    void TearDown() override { appDefaults().removeObject(MacTodoEditor::rapidEntryTipKey); }
    std::unique_ptr<MacTodoEditor> fresh(qint64 made)
    {
        MacTodoEditor::Inputs in;
        in.openedOn = at(2025, 3, 5);
        in.openDay = [] { return at(2025, 3, 5); };
        in.todosMade = [made] { return made; };
        in.trackTip = [this](const QString& tip) { tips.append(tip); };
        auto e = std::make_unique<MacTodoEditor>(std::move(in), *actions);
        e->show();
        return e;
    }
};

TEST_F(RapidEntryTip, ShowsFromTheNinthTodoUntilUsedOrDismissed)
{
    EXPECT_FALSE(fresh(8)->showsRapidEntryTip());
    EXPECT_TRUE(tips.isEmpty());

    auto shown = fresh(9);
    EXPECT_TRUE(shown->showsRapidEntryTip());
    EXPECT_TRUE(shown->tipCard()->isVisible());
    EXPECT_EQ(tips, QStringList{"rapid_entry"});
    shown->nameField()->setPlainText(QStringLiteral("Milk"));
    shown->submitName();
    EXPECT_FALSE(shown->showsRapidEntryTip());
    EXPECT_TRUE(appDefaults().boolValue(MacTodoEditor::rapidEntryTipKey));
    EXPECT_FALSE(fresh(20)->showsRapidEntryTip());

    appDefaults().removeObject(MacTodoEditor::rapidEntryTipKey);
    auto dismissed = fresh(9);
    dismissed->dismissTip();
    EXPECT_FALSE(dismissed->tipCard()->isVisible());
    EXPECT_EQ(tips.size(), 2);
}

TEST_F(RepeatEditor, HandsItsWordsToTheLockAndFollowsTheOpenDay)
{
    MacOpenDayClock dayClock;
    dayClock.setBoundaryHour(0);
    Date open = at(2025, 3, 5);
    MacTodoEditor::Inputs in;
    in.openedOn = at(2025, 3, 5);
    in.openDay = [&open] { return open; };
    in.openDayClock = &dayClock;
    in.sleepClock = &sleepClock;
    MacTodoEditor e(std::move(in), *actions);
    e.nameField()->setPlainText(QStringLiteral("Call Ana"));
    e.repeatControl()->tapDay(4);
    const auto kept = e.sheet()->keptWords();
    ASSERT_TRUE(kept && std::holds_alternative<MacKeptTodoWords>(*kept));
    EXPECT_EQ(std::get<MacKeptTodoWords>(*kept).title, QStringLiteral("Call Ana"));
    EXPECT_EQ(std::get<MacKeptTodoWords>(*kept).repeating, C::weekly({4}));

    open = at(2025, 3, 4);
    dayClock.setBoundaryHour(2);
    EXPECT_EQ(e.state().openDay, at(2025, 3, 4));
}

} // namespace RepeatControlTests

#include "TevMac/Day/MacEditorDayStrip.h"
#include "TevMac/Day/MacKeyboardReturns.h"

namespace RepeatControlTests {

TEST_F(RepeatEditor, MonthPopoverIsATripOfTheKeyboardReturns)
{
    auto e = editor(std::nullopt);
    e->show();
    ASSERT_TRUE(e->keyboardReturns());
    EXPECT_FALSE(e->keyboardReturns()->trip());
    e->dayStrip()->setShowsMonth(true);
    ASSERT_TRUE(e->keyboardReturns()->trip());
    EXPECT_FALSE(e->keyboardReturns()->trip()->ended);
    e->dayStrip()->setShowsMonth(false);
    ASSERT_TRUE(e->keyboardReturns()->trip());
    EXPECT_TRUE(e->keyboardReturns()->trip()->ended);
}

} // namespace RepeatControlTests

namespace RepeatControlPickerTests {
using namespace tev;
using tev::plantest::PlanActionsTest;
using C = TodoRepeatChoice;

// The picker fits the pop-up's 432-point measure: its days start under the headline, its
// pills hang 9 points into the panel's padding, and nothing pushes the control wider.
TEST_F(PlanActionsTest, RepeatTrayPickerKeepsToTheMeasure)
{
    MacTodoRepeatControl control(C::weekly({2}), at(2025, 3, 5), true, [](const C&) {});
    EXPECT_LE(control.minimumSizeHint().width(), 432 + 2 * 16);
    control.resize(432 + 2 * 16, control.sizeHint().height());
    control.show();
    QApplication::processEvents();
    MacHabitDaysPicker* picker = control.daysPicker();
    const QRect days(picker->daysRow()->mapTo(&control, QPoint()), picker->daysRow()->size());
    const QRect pills(picker->presetsRow()->mapTo(&control, QPoint()), picker->presetsRow()->size());
    EXPECT_EQ(days.width(), 432);
    EXPECT_EQ(days.left(), 16);
    EXPECT_EQ(days.right(), control.width() - 16 - 1);
    EXPECT_EQ(pills.left(), days.left() - 9);
    // The chips are the tray's weekday writes.
    picker->chips()[2]->click();
    EXPECT_EQ(control.choice(), C::weekly({2, 3}));
    picker->pills()[2]->click();
    EXPECT_EQ(control.choice(), C::weekly({1, 7}));
}

} // namespace RepeatControlPickerTests
