#include "PlanActionsTestSupport.h"

#include "TevMac/Day/MacQuickEntryController.h"
#include "TevMac/Day/MacQuickEntryView.h"
#include "TevMac/Kit/MacInkButton.h"
#include "TevMac/Kit/MacMotion.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace QuickEntryTests {
using namespace tev;
using tev::plantest::PlanActionsTest;

// The fixture's clock stands on Wednesday 2025-03-05 10:00 in Berlin, en_US.
class QuickEntry : public PlanActionsTest {
protected:
    int weekStart = 1;
    int sheetShows = 0;
    bool refused = false;
    bool sheet = false;
    std::unique_ptr<MacQuickEntryController> controller;

    QuickEntry()
    {
        MacQuickEntryController::Dependencies deps;
        deps.plan.todos = &todos;
        deps.plan.dayOrder = &dayOrder;
        deps.plan.calendar = calendar.get();
        deps.plan.reloadContent = [this] { ++reloads; };
        deps.plan.track = [this](const QString& event, const QVariantMap& properties) {
            tracked.append(event + u' ' + properties.value(QStringLiteral("source")).toString());
        };
        deps.isRefused = [this] { return refused; };
        deps.mainWindowHoldsSheet = [this] { return sheet; };
        deps.showMainWindow = [this] { ++sheetShows; };
        deps.mainUndoManager = [this] { return &undo; };
        deps.beep = [this] { ++beeps; };
        deps.announce = [this](const QString& text) { announced.append(text); };
        deps.screenArea = [] { return std::optional<QRect>(QRect(0, 0, 1440, 875)); };
        controller = std::make_unique<MacQuickEntryController>(std::move(deps));
        model().firstWeekday = [this] { return weekStart; };
    }

    MacQuickEntryModel& model() { return controller->model(); }
    MacQuickEntryRule::Reading read(const QString& text) { return model().read(text); }
};

TEST_F(QuickEntry, ReadsATitleAndADayFromOneLine)
{
    const Date open = at(2025, 3, 5);
    const Date tomorrow = at(2025, 3, 6);
    const Date friday = at(2025, 3, 7);
    model().setOpenDay(open);
    const struct {
        QString text;
        QString title;
        std::optional<Date> day;
    } cases[] = {
        {QStringLiteral("Buy milk, tomorrow"), QStringLiteral("Buy milk"), tomorrow},
        {QStringLiteral("Call Ann, Bob, friday"), QStringLiteral("Call Ann, Bob"), friday},
        // The two spaces leave the shorter phrase, so they split.
        {QStringLiteral("Pay rent, due  friday"), QStringLiteral("Pay rent, due"), friday},
        // Only the kept split is tried.
        {QStringLiteral("Buy milk, soon"), QStringLiteral("Buy milk, soon"), std::nullopt},
        {QStringLiteral("Buy milk  soon, friday"), QStringLiteral("Buy milk  soon"), friday},
        {QStringLiteral(", tomorrow"), QStringLiteral(", tomorrow"), std::nullopt},
        {QStringLiteral("Milk,"), QStringLiteral("Milk,"), std::nullopt},
        {QStringLiteral(" \n Buy milk ,  tomorrow \n "), QStringLiteral("Buy milk"), tomorrow},
        {QStringLiteral("Plain words"), QStringLiteral("Plain words"), std::nullopt},
        {QString(QChar(0x2028)) + QStringLiteral("Milk, tomorrow") + QChar(0x0085), QStringLiteral("Milk"), tomorrow},
        {QString(), QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto reading = read(c.text);
        EXPECT_EQ(reading.title, c.title);
        EXPECT_EQ(reading.day, c.day);
    }
}

TEST_F(QuickEntry, BeforeTheLateCheckoutHourTheOpenDayIsYesterday)
{
    const Calendar calendar = Calendar::current();
    EXPECT_EQ(quickEntryOpenDay(at(2025, 3, 5, 1), calendar, 5), at(2025, 3, 4));
    EXPECT_EQ(quickEntryOpenDay(at(2025, 3, 5, 5), calendar, 5), at(2025, 3, 5));
    EXPECT_EQ(quickEntryOpenDay(at(2025, 3, 5, 1), calendar, 0), at(2025, 3, 5));
    // So at 01:00 with hour 5 a typed "tomorrow" is the calendar's today.
    model().setOpenDay(quickEntryOpenDay(at(2025, 3, 5, 1), calendar, 5));
    EXPECT_EQ(read(QStringLiteral("Call mum, tomorrow")).day, at(2025, 3, 5));
}

TEST_F(QuickEntry, DayWords)
{
    const Calendar calendar = Calendar::current();
    const Date open = at(2025, 3, 5, 10);
    const struct {
        Date day;
        int firstWeekday;
        const char* locale;
        QString word;
    } cases[] = {
        {at(2025, 3, 5, 23), 1, "en_US", QStringLiteral("Today")},
        {at(2025, 3, 6), 1, "en_US", QStringLiteral("Tomorrow")},
        {at(2025, 3, 4), 1, "en_US", QStringLiteral("Yesterday")},
        {at(2025, 3, 8), 1, "en_US", QStringLiteral("Saturday")},
        // The Sunday after: the same week when weeks begin on Monday only.
        {at(2025, 3, 9), 2, "en_US", QStringLiteral("Sunday")},
        {at(2025, 3, 9), 1, "en_US", QStringLiteral("March 9")},
        {at(2025, 3, 2), 1, "en_US", QStringLiteral("Sunday")},
        {at(2025, 3, 2), 2, "en_US", QStringLiteral("March 2")},
        {at(2025, 12, 31), 1, "en_US", QStringLiteral("December 31")},
        {at(2026, 1, 2), 1, "en_US", QStringLiteral("January 2, 2026")},
        {at(2025, 3, 20), 2, "de_DE", QStringLiteral("20. März")},
        {at(2025, 3, 7), 2, "de_DE", QStringLiteral("Freitag")},
        {at(2026, 1, 2), 2, "de_DE", QStringLiteral("2. Januar 2026")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word.toStdString());
        ScopedLocaleOverride locale{Locale(QString::fromLatin1(c.locale))};
        EXPECT_EQ(quickEntryDayWord(c.day, open, calendar, c.firstWeekday), c.word);
    }
}

TEST_F(QuickEntry, YearBoundaryWeekIsOneWeek)
{
    // 31 Dec 2025 (Wednesday) and 2 Jan 2026 (Friday) share a week whatever the week numbers say.
    EXPECT_EQ(quickEntryDayWord(at(2026, 1, 2), at(2025, 12, 31), Calendar::current(), 2), QStringLiteral("Friday"));
}

TEST_F(QuickEntry, PanelDayWordSpellsOutATypedDay)
{
    model().setOpenDay(at(2025, 3, 5));
    model().setDay(at(2025, 3, 5));
    const struct {
        QString text;
        Date panelDay;
        QString word;
    } cases[] = {
        {QStringLiteral("Milk"), at(2025, 3, 5), QStringLiteral("Today")},
        {QStringLiteral("Milk, today"), at(2025, 3, 9), QStringLiteral("Today")},
        {QStringLiteral("Milk, tomorrow"), at(2025, 3, 5), QStringLiteral("Tomorrow")},
        {QStringLiteral("Milk, friday"), at(2025, 3, 5), QStringLiteral("Friday, March 7")},
        {QStringLiteral("Milk, yesterday"), at(2025, 3, 5), QStringLiteral("Tuesday, March 4")},
        {QStringLiteral("Milk"), at(2025, 3, 7), QStringLiteral("Friday")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        model().setText(c.text);
        model().setDay(c.panelDay);
        EXPECT_EQ(model().dayWord(), c.word);
    }
}

TEST_F(QuickEntry, ModelNotifiesOnlyOnChangeAndPickingADayDropsThePhrase)
{
    int texts = 0;
    QObject::connect(&model(), &MacQuickEntryModel::textChanged, [&] { ++texts; });
    model().setOpenDay(at(2025, 3, 5));
    model().setText(QStringLiteral("Milk, friday"));
    model().setText(QStringLiteral("Milk, friday"));
    EXPECT_EQ(texts, 1);
    model().setShowingDatePopover(true);
    model().chooseDay(at(2025, 3, 10));
    EXPECT_EQ(model().text(), QStringLiteral("Milk"));
    EXPECT_EQ(model().day(), at(2025, 3, 10));
    EXPECT_FALSE(model().showingDatePopover());
    EXPECT_TRUE(model().popoverClosingFromInside);
    // A dismissal keeps the text and drops the flags.
    model().reset();
    EXPECT_EQ(model().text(), QStringLiteral("Milk"));
    EXPECT_FALSE(model().popoverClosingFromInside);
}

TEST_F(QuickEntry, ReturnMakesTheToDoAtTheEndOfTheTypedDay)
{
    addTodo(QStringLiteral("bread"), at(2025, 3, 6), 3);
    controller->show();
    model().setText(QStringLiteral("  Buy milk, tomorrow "));
    controller->commit();

    EXPECT_EQ(titlesOn(at(2025, 3, 6)), (QStringList{"bread:3", "Buy milk:4"}));
    EXPECT_EQ(announced, QStringList{QStringLiteral("Added to Tomorrow")});
    EXPECT_EQ(tracked, QStringList{QStringLiteral("todo_created quick_entry")});
    EXPECT_TRUE(model().text().isEmpty());
    EXPECT_EQ(controller->panel(), nullptr);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("New To-Do"));
    EXPECT_EQ(undo.undoActionUserInfoValue(planUndoSectionKey).toString(), QStringLiteral("today"));
    EXPECT_EQ(beeps, 0);

    undo.undo();
    EXPECT_EQ(titlesOn(at(2025, 3, 6)), QStringList{"bread:3"});
    undo.redo();
    EXPECT_EQ(titlesOn(at(2025, 3, 6)), (QStringList{"bread:3", "Buy milk:4"}));
}

TEST_F(QuickEntry, APanelDayInAnotherWeekTakesTheToDoAndItsWord)
{
    model().setText(QStringLiteral("Call the bank"));
    model().setOpenDay(at(2025, 3, 5));
    model().setDay(at(2025, 3, 14));
    controller->commit();
    EXPECT_EQ(titlesOn(at(2025, 3, 14)), QStringList{"Call the bank:0"});
    EXPECT_EQ(announced, QStringList{QStringLiteral("Added to March 14")});
}

TEST_F(QuickEntry, APastedListIsOneUndoStepWithADayPerLine)
{
    model().setOpenDay(at(2025, 3, 5));
    model().setDay(at(2025, 3, 5));
    model().setText(QStringLiteral("- Eggs\n- Flour, friday\n\n- Sugar"));
    controller->commit();

    EXPECT_EQ(titlesOn(at(2025, 3, 5)), (QStringList{"Eggs:0", "Sugar:1"}));
    EXPECT_EQ(titlesOn(at(2025, 3, 7)), QStringList{"Flour:0"});
    EXPECT_EQ(undo.undoCount(), 1);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("New To-Dos"));
    EXPECT_EQ(announced, QStringList{QStringLiteral("Added 3 to-dos")});
    EXPECT_TRUE(model().text().isEmpty());
    undo.undo();
    EXPECT_TRUE(titlesOn(at(2025, 3, 5)).isEmpty());
    EXPECT_TRUE(titlesOn(at(2025, 3, 7)).isEmpty());
}

TEST_F(QuickEntry, RefusalsBeepAndMakeNothing)
{
    // An empty Return beeps and keeps the panel.
    controller->show();
    model().setText(QStringLiteral("   "));
    controller->commit();
    EXPECT_EQ(beeps, 1);
    EXPECT_NE(controller->panel(), nullptr);

    // Locked: beep and dismissal, the text kept.
    refused = true;
    model().setText(QStringLiteral("Milk"));
    controller->commit();
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(controller->panel(), nullptr);
    EXPECT_EQ(model().text(), QStringLiteral("Milk"));
    controller->show();
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(controller->panel(), nullptr);
    EXPECT_EQ(sheetShows, 0);

    // A sheet in the main window brings it forward.
    refused = false;
    sheet = true;
    controller->show();
    EXPECT_EQ(beeps, 4);
    EXPECT_EQ(sheetShows, 1);
    EXPECT_EQ(controller->panel(), nullptr);
    EXPECT_TRUE(actions->planTodos(at(2025, 3, 5)).empty());

    // Without a main window the to-do is made without undo and still announced.
    sheet = false;
    undo.removeAllActions();
    MacQuickEntryController::Dependencies bare;
    bare.plan.todos = &todos;
    bare.plan.dayOrder = &dayOrder;
    bare.beep = [this] { ++beeps; };
    bare.announce = [this](const QString& text) { announced.append(text); };
    MacQuickEntryController alone(std::move(bare));
    alone.model().setText(QStringLiteral("Milk"));
    alone.commit();
    EXPECT_EQ(announced.size(), 1);
    EXPECT_EQ(undo.undoCount(), 0);
}

TEST_F(QuickEntry, PanelFrameSitsHighAndCentred)
{
    EXPECT_EQ(MacQuickEntryController::panelFrame(QRect(0, 0, 1440, 875)), QRect(440, 193, 560, 64));
    EXPECT_EQ(MacQuickEntryController::panelFrame(QRect(100, 25, 1440, 875)), QRect(540, 218, 560, 64));
    EXPECT_EQ(MacQuickEntryController::panelFrame(std::nullopt), QRect(0, 0, 560, 64));
}

TEST_F(QuickEntry, PanelKeysAndSecondShow)
{
    controller->show();
    MacQuickEntryPanel* panel = controller->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry(), QRect(440, 193, 560, 64));
    QLineEdit* field = panel->view()->field();
    QTest::keyClicks(field, QStringLiteral("Milk"));
    EXPECT_EQ(field->text(), QStringLiteral("Milk"));
    EXPECT_EQ(model().text(), QStringLiteral("Milk"));
    // A second show while up brings the same panel forward and leaves text and day alone.
    model().setDay(at(2025, 3, 9));
    controller->show();
    EXPECT_EQ(controller->panel(), panel);
    EXPECT_EQ(model().day(), at(2025, 3, 9));

    QTest::keyClick(field, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(controller->panel(), nullptr);
    // Back again: same text, day back on the open day.
    controller->show();
    ASSERT_NE(controller->panel(), nullptr);
    EXPECT_EQ(controller->panel()->view()->field()->text(), QStringLiteral("Milk"));
    EXPECT_EQ(model().day(), at(2025, 3, 5));
    QTest::keyClick(controller->panel()->view()->field(), Qt::Key_Escape);
    EXPECT_EQ(controller->panel(), nullptr);

    controller->show();
    QTest::keyClick(controller->panel()->view()->field(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(titlesOn(at(2025, 3, 5)), QStringList{"Milk:0"});
    EXPECT_EQ(controller->panel(), nullptr);
}

TEST_F(QuickEntry, FieldPastesAndMark)
{
    controller->show();
    MacQuickEntryView* view = controller->panel()->view();
    EXPECT_FALSE(view->mark()->isReady());
    QTest::keyClicks(view->field(), QStringLiteral("  "));
    EXPECT_FALSE(view->mark()->isReady());
    view->field()->clear();
    model().setText(QString());

    // One line with a trailing break stays, the break a space.
    view->field()->insert(QStringLiteral("Milk\n"));
    EXPECT_EQ(model().text(), QStringLiteral("Milk "));
    EXPECT_TRUE(view->mark()->isReady());
    view->field()->clear();
    model().setText(QString());

    view->field()->insert(QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(titlesOn(at(2025, 3, 5)), (QStringList{"one:0", "two:1", "three:2"}));
    EXPECT_EQ(announced, QStringList{QStringLiteral("Added 3 to-dos")});
}

TEST_F(QuickEntry, DayWordFollowsTheText)
{
    controller->show();
    MacQuickEntryView* view = controller->panel()->view();
    model().setText(QStringLiteral("Milk, friday"));
    EXPECT_TRUE(view->dayButton()->isActive());
    EXPECT_EQ(view->dayButton()->text(), QStringLiteral("Friday, March 7"));
    model().setText(QStringLiteral("Milk"));
    EXPECT_FALSE(view->dayButton()->isActive());
    EXPECT_EQ(view->dayButton()->text(), QStringLiteral("Today"));
}

TEST_F(QuickEntry, DeactivationDismissesUnlessThePopoverIsUp)
{
    controller->show();
    model().setShowingDatePopover(true);
    controller->panelDidResignKey();
    QCoreApplication::processEvents();
    EXPECT_NE(controller->panel(), nullptr);

    model().setShowingDatePopover(false);
    QCoreApplication::processEvents();
    // Another program takes the keyboard: nothing of ours is active.
    QApplication::setActiveWindow(nullptr);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    controller->panelDidResignKey();
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->panel(), nullptr);
}

TEST_F(QuickEntry, MarkAndPanelFadeOnTheKitClock)
{
    MacSteppedAnimationClock clock;
    controller->show();
    MacQuickEntryPanel* panel = controller->panel();
    EXPECT_DOUBLE_EQ(panel->windowOpacity(), 0);
    clock.advanceBy(160);
    EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1);
    const QImage ghost = panel->grab().toImage();
    ghost.save(QStringLiteral("/tmp/quick-entry-ghost.png"));

    MacQuickEntryMark* mark = panel->view()->mark();
    model().setText(QStringLiteral("Buy milk, friday"));
    EXPECT_TRUE(mark->isReady());
    clock.advanceBy(75);
    EXPECT_GT(mark->readyOpacity(), 0);
    EXPECT_LT(mark->readyOpacity(), 1);
    clock.advanceBy(100);
    EXPECT_DOUBLE_EQ(mark->readyOpacity(), 1);
    const QImage ready = panel->grab().toImage();
    ready.save(QStringLiteral("/tmp/quick-entry-ready.png"));
    // The mark's centre: faint ghost wash before, the filled tile after.
    const QPoint centre = mark->mapTo(panel, QPoint(6, 16));
    EXPECT_GT(qGray(ghost.pixel(centre)) - qGray(ready.pixel(centre)), 60);

    controller->dismiss();
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TransparentForMouseEvents));
    clock.advanceBy(160);
    EXPECT_TRUE(panel->isHidden());
}

} // namespace QuickEntryTests
