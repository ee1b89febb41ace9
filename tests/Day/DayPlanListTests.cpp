#include "DayPlanTestSupport.h"

#include "TevMac/Day/MacCalendarAskCard.h"
#include "TevMac/Day/MacDayPlanList.h"
#include "TevMac/Kit/MacLazyRows.h"
#include "TevMac/Kit/MacListKeyTable.h"
#include "TevMac/Day/MacPlanMenus.h"
#include "TevMac/Day/MacPlanRow.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacRowClicks.h"
#include "TevMac/Kit/MacHabitRunMark.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QContextMenuEvent>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

namespace DayPlanListTests {
using namespace tev;
using tev::plantest::DayPlanTest;

// The Day list widget offscreen over the plan fixture.
class DayPlanListView : public DayPlanTest {
protected:
    std::unique_ptr<MacDayPlanModel> model;
    std::unique_ptr<MacDayPlanList> list;

    void SetUp() override
    {
        DayPlanTest::SetUp();
        separated = true;
        model = std::make_unique<MacDayPlanModel>(false, planDeps());
        model->actions().setUndoManager(&undo);
        makeList(baseConfig());
    }
    MacDayPlanList::Config baseConfig()
    {
        MacDayPlanList::Config config;
        config.defaults = fixture.defaults.get();
        config.boundaryHour = [] { return 0; };
        config.reduceMotion = true;
        return config;
    }
    void makeList(const MacDayPlanList::Config& config)
    {
        list.reset();
        list = std::make_unique<MacDayPlanList>(*model, listDeps(), config);
        list->resize(480, 420);
        list->setDay(at(2025, 3, 5, 12));
        list->show();
        list->setFocus();
        QApplication::processEvents();
    }
    void threeTodos(bool secondDone = false)
    {
        addTodo("Buy bread", at(2025, 3, 5, 9), 0);
        Todo florist = addTodo("Call the florist", at(2025, 3, 5, 9), 1);
        addTodo("Unpack boxes", at(2025, 3, 5, 9), 2);
        if (secondDone)
            model->actions().complete(DayItem::todo(florist), at(2025, 3, 5));
        list->driver().reload();
        QApplication::processEvents();
    }
    QStringList selected() const
    {
        QStringList out;
        for (const auto& item : model->rows())
            if (model->selection().contains(item.id()))
                out.append(planItemTitle(item));
        return out;
    }
    bool key(int k, Qt::KeyboardModifiers mods = {}, const QString& text = {}, bool repeat = false)
    {
        QKeyEvent press(QEvent::KeyPress, k, mods, text, repeat);
        QApplication::sendEvent(list.get(), &press);
        return press.isAccepted();
    }
    void grab(const QString& name)
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("tev-daylist"));
        QDir().mkpath(dir);
        list->grab().save(dir + u'/' + name + QStringLiteral(".png"));
    }
};

TEST_F(DayPlanListView, KeysMoveSelectAndClear)
{
    EXPECT_FALSE(key(Qt::Key_Home)) << "no rows: Home passes on";
    EXPECT_FALSE(key(Qt::Key_Escape));
    threeTodos();
    EXPECT_TRUE(key(Qt::Key_Down));
    EXPECT_EQ(selected(), QStringList{"Buy bread"});
    EXPECT_TRUE(key(Qt::Key_End));
    EXPECT_EQ(selected(), QStringList{"Unpack boxes"});
    EXPECT_TRUE(key(Qt::Key_Up, Qt::ControlModifier));
    EXPECT_EQ(selected(), QStringList{"Buy bread"});
    EXPECT_FALSE(key(Qt::Key_Up, Qt::AltModifier)) << "Option arrows are not the list's";
    EXPECT_TRUE(key(Qt::Key_A, Qt::ControlModifier, "a"));
    EXPECT_EQ(selected().size(), 3);
    ASSERT_TRUE(list->itemActions());
    EXPECT_TRUE(list->itemActions()->deleteSelection);
    EXPECT_FALSE(list->itemActions()->moveUp) << "the whole list selected: nowhere to move";
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_FALSE(list->itemActions());
    key(Qt::Key_Home);
    ASSERT_TRUE(list->itemActions());
    EXPECT_FALSE(list->itemActions()->moveUp);
    EXPECT_TRUE(list->itemActions()->moveDown);

    // Held Shift+Down at the end stays silent; one press there beeps.
    key(Qt::Key_End);
    EXPECT_TRUE(key(Qt::Key_Down, Qt::ShiftModifier, {}, true));
    EXPECT_EQ(beeps, 0);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(beeps, 1);

    // Return opens the lead's editor; Space completes it.
    key(Qt::Key_Home);
    EXPECT_TRUE(key(Qt::Key_Return));
    ASSERT_TRUE(model->actions().editor());
    EXPECT_EQ(model->actions().editor()->todo->title, "Buy bread");
    EXPECT_TRUE(key(Qt::Key_Space, {}, " "));
    EXPECT_TRUE(model->isDone(*model->leadItem()));
}

// The shortcuts window prints the list's keys from one table: each key it names for a list is
// one the Day list answers itself (the wheel's keys belong to the wheel of days).
TEST_F(DayPlanListView, EveryListKeyTheShortcutsWindowShowsIsTheLists)
{
    threeTodos();
    int checked = 0;
    for (const MacListKey& entry : MacListKeys::all()) {
        if (entry.id.startsWith(QLatin1String("wheel")))
            continue;
        for (const QKeySequence& sequence : entry.keys) {
            key(Qt::Key_Escape);
            key(Qt::Key_Home);
            model->actions().setEditor(std::nullopt);
            const QKeyCombination combination = sequence[0];
            const QString text = combination.key() == Qt::Key_Space ? QStringLiteral(" ") : QString();
            EXPECT_TRUE(key(combination.key(), combination.keyboardModifiers(), text))
                << entry.id.toStdString() << " " << sequence.toString().toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
    // Typing selects by title.
    key(Qt::Key_Escape);
    EXPECT_TRUE(key(Qt::Key_U, {}, QStringLiteral("u")));
    EXPECT_EQ(selected(), QStringList {"Unpack boxes"});
}

TEST_F(DayPlanListView, TypeToSelectStartsOverAfterAPause)
{
    threeTodos();
    key(Qt::Key_B, {}, "b");
    EXPECT_EQ(selected(), QStringList{"Buy bread"});
    clock.advance(1.5);
    key(Qt::Key_U, {}, "u");
    EXPECT_EQ(selected(), QStringList{"Unpack boxes"});
    EXPECT_FALSE(key(Qt::Key_F5)) << "function keys pass on";
}

TEST_F(DayPlanListView, DeletingTwoMiddleTodosIsOneUndo)
{
    addTodo("Zed", at(2025, 3, 5, 9), 3);
    threeTodos();
    key(Qt::Key_Home);
    key(Qt::Key_Down);
    key(Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(selected(), (QStringList{"Call the florist", "Unpack boxes"}));
    EXPECT_TRUE(key(Qt::Key_Delete));
    QApplication::processEvents();
    EXPECT_EQ(selected(), QStringList{"Zed"});
    EXPECT_EQ(model->rows().size(), 2u);
    undo.undo();
    QApplication::processEvents();
    EXPECT_EQ(model->rows().size(), 4u);
}

TEST_F(DayPlanListView, DroppedTextMakesTodos)
{
    QMimeData mime;
    mime.setText("Water plants\n---\nCall mum");
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &drop);
    QApplication::processEvents();
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(model->rows().size(), 2u);
}

TEST_F(DayPlanListView, DrawsRowsEmptyDayAndInk)
{
    ASSERT_TRUE(list->emptyState());
    grab("empty");
    EXPECT_TRUE(list->emptyState()->isVisible());
    threeTodos(true);
    EXPECT_FALSE(list->emptyState());
    MacPlanRow* second = list->rowFor(model->rows()[1].id());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->accessibleName().left(22), "2. Call the florist");
    event("Standup", at(2025, 3, 5, 8));
    list->driver().reloadEvents();
    QApplication::processEvents();
    QWidget* card = list->findChild<QWidget*>("mac.plan.pinned");
    ASSERT_TRUE(card);
    grab("rows");
    const QImage image = list->grab().toImage();
    const QPoint inCard = card->mapTo(list.get(), QPoint(4, card->height() / 2));
    EXPECT_NE(image.pixelColor(inCard), image.pixelColor(QPoint(4, image.height() - 4))) << "the ink card shows";

    list->setLive(false);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list.get());
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->state().invisible);
}

TEST_F(DayPlanListView, TrailFactsFollowTheTipTheAskCardAndTheDay)
{
    MacSteppedAnimationClock clock;
    MacDayPlanList::Config config = baseConfig();
    config.trail = &trail;
    config.trailView = QStringLiteral("day");
    bool loaded = false;
    config.hasLoadedInitialData = [&loaded] { return loaded; };
    makeList(config);
    EXPECT_FALSE(trail.facts(AnalyticsTab::calendar)) << "nothing before the first content load";
    loaded = true;
    list->driver().reload();

    TabFacts empty{QStringLiteral("day"), true, QStringLiteral("nothing_planned"), QStringLiteral("calendar"),
                   std::nullopt, false};
    EXPECT_EQ(trail.facts(AnalyticsTab::calendar), empty);
    EXPECT_FALSE(list->askCard()->isVisible()) << "access granted: the ask card takes no room";

    calendar->forgetAccessAnswer();
    QApplication::processEvents();
    empty.card = QStringLiteral("connect_calendar");
    EXPECT_EQ(trail.facts(AnalyticsTab::calendar), empty);
    EXPECT_TRUE(list->askCard()->isVisible());
    grab("ask-and-tip");
    EXPECT_EQ(list->findChildren<MacCalendarAskCard*>().size(), 1u) << "one card, kept across rebuilds";

    list->dismissTip();
    list->askCard()->dismissButton()->click();
    clock.advanceBy(300); // the card fades out
    list->driver().reload();
    QApplication::processEvents();
    EXPECT_TRUE(fixture.defaults->boolValue(MacCalendarAskCard::dismissedKey));
    EXPECT_FALSE(list->askCard()->isVisible());
    empty.tip.reset();
    empty.card.reset();
    EXPECT_EQ(trail.facts(AnalyticsTab::calendar), empty);

    threeTodos();
    const auto facts = trail.facts(AnalyticsTab::calendar);
    ASSERT_TRUE(facts);
    EXPECT_FALSE(facts->isEmpty);
    EXPECT_FALSE(facts->emptyState);

    // A list without a view name reports nothing; the facts leave with the list.
    list.reset();
    EXPECT_FALSE(trail.facts(AnalyticsTab::calendar));
    makeList(baseConfig());
    EXPECT_FALSE(list->trailFacts());
}

TEST_F(DayPlanListView, AskCardAsksOnceAndReadsTheDayAgain)
{
    calendar->forgetAccessAnswer();
    list->driver().reload();
    QApplication::processEvents();
    MacCalendarAskCard* card = list->askCard();
    ASSERT_TRUE(card && card->isVisible());
    std::vector<std::function<void()>> asks;
    card->requestAccess = [&asks](EventKitManager&, std::function<void()> then) { asks.push_back(std::move(then)); };
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, 20));
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, 20));
    ASSERT_EQ(asks.size(), 1u) << "a second click while asking starts no second request";
    EXPECT_TRUE(card->isAsking());

    // Granted: the card goes and the list reads the day's events.
    event("Standup", at(2025, 3, 5, 8));
    calendar->grantAccess(QStringLiteral("/tmp"));
    asks.front()();
    QApplication::processEvents();
    EXPECT_FALSE(card->isVisible());
    EXPECT_FALSE(card->isAsking());
    EXPECT_EQ(model->rows().size(), 1u);
}

TEST_F(DayPlanListView, RightClicksSelectAndOpenTheRowOrPaperMenu)
{
    MacRightClickSelector selector;
    MacDayPlanList::Config config = baseConfig();
    config.rightClicks = &selector;
    makeList(config);
    threeTodos();
    EXPECT_TRUE(selector.isMonitoring());
    QStringList shown;
    list->showMenu = [&shown](QMenu* menu, QPoint) {
        shown.clear();
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                shown.append(action->text());
    };
    const auto rows = model->rows();
    // The press goes to the window, where the selector looks; the menu event then reaches
    // the list through its viewport, as the row passes it on.
    const auto rightClick = [&](QWidget* on, QPoint at) {
        QWindow* window = list->window()->windowHandle();
        ASSERT_TRUE(window);
        const QPoint inWindow = on->mapTo(list->window(), at);
        QTest::mousePress(window, Qt::RightButton, {}, inWindow);
        QTest::mouseRelease(window, Qt::RightButton, {}, inWindow);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, on->mapTo(list->viewport(), at), on->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &menu);
    };

    // A right-click on an unselected row selects it alone before its quick menu opens.
    MacPlanRow* third = list->rowFor(rows[2].id());
    list->clearFocus();
    QTest::mousePress(list->window()->windowHandle(), Qt::RightButton, {}, third->mapTo(list->window(), QPoint(60, 10)));
    EXPECT_EQ(selected(), QStringList{"Unpack boxes"}) << "the selector selects on the press";
    EXPECT_TRUE(list->hasFocus());
    rightClick(third, QPoint(60, third->height() / 2));
    EXPECT_TRUE(shown.contains(planCompleteTitle(false))) << shown.join(u'|').toStdString();
    const QStringList quick = shown;

    // A right-click on a row of a group keeps the group, and its menu is the group's.
    key(Qt::Key_Up, Qt::ShiftModifier);
    rightClick(third, QPoint(60, third->height() / 2));
    EXPECT_EQ(selected(), (QStringList{"Call the florist", "Unpack boxes"}));
    EXPECT_NE(shown, quick);

    // Below the rows lies the paper: its menu makes things on the day.
    rightClick(list->viewport(), QPoint(100, list->viewport()->height() - 10));
    EXPECT_TRUE(shown.contains("New To-Do"));
    EXPECT_TRUE(shown.contains("New Event"));
    EXPECT_FALSE(shown.contains("Connect Calendar…")) << "access is granted";

    // The menu key opens the selection's menu.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(10, 10), list->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(list.get(), &menuKey);
    EXPECT_TRUE(shown.contains(planCompleteTitle(false)));

    list.reset();
    EXPECT_FALSE(selector.isMonitoring());
}

TEST_F(DayPlanListView, TipAndEmptyDayFadeInAndOutButNotUnderReduceMotion)
{
    MacSteppedAnimationClock clock;
    MacDayPlanList::Config config = baseConfig();
    config.reduceMotion = false;
    makeList(config);
    const auto settle = [&clock] {
        clock.advanceBy(2000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    QPointer<QWidget> tip = list->tipCard(), empty = list->emptyState();
    ASSERT_TRUE(tip && empty);
    EXPECT_FALSE(tip->graphicsEffect()) << "the first build shows them at once";
    EXPECT_FALSE(empty->graphicsEffect());

    // Rows come: the empty state fades out over them, then goes.
    threeTodos();
    EXPECT_NE(list->emptyState(), empty.data());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_TRUE(empty->graphicsEffect());
    settle();
    EXPECT_FALSE(empty);

    // The tip's dismissal fades the card out.
    tip = list->tipCard();
    list->dismissTip();
    EXPECT_FALSE(list->tipCard());
    ASSERT_TRUE(tip);
    clock.advanceBy(60);
    auto* fading = qobject_cast<QGraphicsOpacityEffect*>(tip->graphicsEffect());
    ASSERT_TRUE(fading);
    EXPECT_GT(fading->opacity(), 0);
    EXPECT_LT(fading->opacity(), 1);
    settle();
    EXPECT_FALSE(tip);

    // An empty day fades its state in.
    list->setDay(at(2025, 3, 9, 12));
    QApplication::processEvents();
    ASSERT_TRUE(list->emptyState());
    EXPECT_TRUE(list->emptyState()->graphicsEffect());
    settle();
    EXPECT_FALSE(list->emptyState()->graphicsEffect());

    // Reduce motion: the tip goes at once.
    fixture.defaults->set(QStringLiteral("TevTipCard.dismissed.today.v3"), false);
    makeList(baseConfig());
    tip = list->tipCard();
    ASSERT_TRUE(tip);
    list->dismissTip();
    EXPECT_FALSE(tip->isVisible());
    EXPECT_FALSE(tip->graphicsEffect());
}

TEST_F(DayPlanListView, RowAccessibilityActionsAreTheRowMenu)
{
    threeTodos();
    const auto rows = model->rows();
    MacPlanRow* first = list->rowFor(rows[0].id());
    ASSERT_TRUE(first);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(first);
    ASSERT_TRUE(face && face->actionInterface());
    const QStringList names = face->actionInterface()->actionNames();
    EXPECT_EQ(names.value(0), QAccessibleActionInterface::pressAction());
    QMenu menu;
    list->fillRowMenu(&menu, rows[0]);
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator() && !action->menu() && action->isEnabled()) {
            EXPECT_TRUE(names.contains(QString(action->text()).remove(u'&'))) << action->text().toStdString();
        }
    }
    ASSERT_TRUE(names.contains(planCompleteTitle(false)));
    face->actionInterface()->doAction(planCompleteTitle(false));
    list->driver().reload();
    QApplication::processEvents();
    const auto now = model->rows();
    const auto done = std::find_if(now.begin(), now.end(), [&](const DayItem& item) { return item.id() == rows[0].id(); });
    ASSERT_NE(done, now.end());
    EXPECT_TRUE(model->isDone(*done));
    face->actionInterface()->doAction(QStringLiteral("No such command")); // nothing happens
}

TEST_F(DayPlanListView, TextOverTheListDrawsTheInkLineAfterTheLastRow)
{
    threeTodos();
    QWidget* line = list->textDropIndicator();
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->isVisible());
    QMimeData mime;
    mime.setText("Water plants");
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &enter);
    QApplication::processEvents();
    ASSERT_TRUE(line->isVisible());
    MacPlanRow* last = list->rowFor(model->rows()[2].id());
    const QRect lastRow(last->mapTo(line->parentWidget(), QPoint(0, 0)), last->size());
    EXPECT_EQ(line->height(), 3);
    EXPECT_EQ(line->width(), lastRow.width());
    EXPECT_EQ(line->x(), lastRow.x());
    EXPECT_NEAR(line->geometry().center().y(), lastRow.bottom(), 2);
    grab("text-drop");
    const QImage image = list->grab().toImage();
    const QPoint onLine = line->mapTo(list.get(), QPoint(line->width() / 2, 1));
    EXPECT_NE(image.pixelColor(onLine), image.pixelColor(onLine + QPoint(0, 8))) << "the line is drawn";

    QDragLeaveEvent leave;
    QApplication::sendEvent(list->viewport(), &leave);
    EXPECT_FALSE(line->isVisible());
}

} // namespace DayPlanListTests

namespace DayPlanListTests {

// A long day makes rows only for the part in view; the keyboard and another day bind the same
// rows again.
TEST_F(DayPlanListView, LongDaysMakeRowsForTheViewAndReuseThem)
{
    for (int i = 0; i < 60; ++i)
        addTodo(QStringLiteral("Errand %1").arg(i), at(2025, 3, 5, 9), i);
    for (int i = 0; i < 60; ++i)
        addTodo(QStringLiteral("Chore %1").arg(i), at(2025, 3, 6, 9), i);
    list->driver().reload();
    // The column asks for its height on one turn; the scroll area takes it on the next.
    QApplication::processEvents();
    QApplication::processEvents();
    const std::vector<DayItem> rows = model->rows();
    ASSERT_EQ(rows.size(), 60u);
    const int made = list->planRows().madeRows();
    EXPECT_LT(made, 30) << "rows for a 420-pixel view, not sixty";
    ASSERT_TRUE(list->rowFor(rows[0].id()));
    EXPECT_EQ(list->rowFor(rows[0].id())->accessibleName(), "1. Errand 0");
    EXPECT_FALSE(list->rowFor(rows[59].id()));

    // End selects the last row; an arrow from there scrolls the lead into view, and its row is
    // made then, numbered.
    EXPECT_TRUE(key(Qt::Key_End));
    EXPECT_TRUE(key(Qt::Key_Up));
    QApplication::processEvents();
    MacPlanRow* lead = list->rowFor(rows[58].id());
    ASSERT_TRUE(lead);
    EXPECT_EQ(lead->accessibleName(), "59. Errand 58");
    EXPECT_TRUE(lead->planAccessibleSelected());
    EXPECT_TRUE(lead->isVisible());
    EXPECT_TRUE(list->viewport()->rect().contains(QRect(lead->mapTo(list->viewport(), QPoint()), lead->size())));
    EXPECT_FALSE(list->rowFor(rows[0].id()));
    EXPECT_LE(list->planRows().madeRows(), made + 2);

    // The next day binds the pool's rows to its own items.
    list->setDay(at(2025, 3, 6, 12));
    QApplication::processEvents();
    QApplication::processEvents();
    const std::vector<DayItem> next = model->rows();
    ASSERT_EQ(next.size(), 60u);
    list->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    MacPlanRow* first = list->rowFor(next[0].id());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->accessibleName(), "1. Chore 0");
    EXPECT_FALSE(first->planAccessibleSelected()) << "no selection carried over with the row";
    EXPECT_LE(list->planRows().madeRows(), made + 2);
}

} // namespace DayPlanListTests

namespace DayPlanListRunTests {
using namespace tev;
using tev::plantest::DayPlanTest;

// Rows take the run the list's dependencies give a to-do on the list's day, show it as the
// run mark and speak it in their value; a change of the runs reaches bound rows.
TEST_F(DayPlanTest, RowsShowAndSpeakTheRunsTheyAreGiven)
{
    MacDayPlanModel model(false, planDeps());
    QHash<QString, int> runs{{QStringLiteral("Stretch"), 3}};
    MacDayPlanDriver::Dependencies deps = listDeps();
    std::vector<Date> asked;
    deps.run = [&](const Todo& todo, Date day) -> std::optional<int> {
        asked.push_back(day);
        return runs.contains(todo.title) ? std::optional<int>(runs.value(todo.title)) : std::nullopt;
    };
    MacDayPlanList::Config config;
    config.defaults = fixture.defaults.get();
    config.boundaryHour = [] { return 0; };
    config.reduceMotion = true;
    MacDayPlanList list(model, std::move(deps), config);
    list.resize(480, 420);
    addTodo("Stretch", at(2025, 3, 5, 9), 0);
    addTodo("Buy bread", at(2025, 3, 5, 9), 1);
    list.setDay(at(2025, 3, 5, 12));
    list.show();
    QApplication::processEvents();

    MacPlanRow* stretch = nullptr;
    MacPlanRow* bread = nullptr;
    for (const DayItem& item : model.rows()) {
        MacPlanRow* row = list.rowFor(item.id());
        ASSERT_TRUE(row);
        (planItemTitle(item) == QStringLiteral("Stretch") ? stretch : bread) = row;
    }
    ASSERT_TRUE(stretch && bread);
    EXPECT_FALSE(stretch->runMark()->isHidden());
    EXPECT_EQ(stretch->runMark()->run(), 3);
    EXPECT_TRUE(bread->runMark()->isHidden());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(stretch)->text(QAccessible::Value),
              QStringLiteral("To-do, not done, 3-day streak"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(bread)->text(QAccessible::Value), QStringLiteral("To-do, not done"));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(Calendar::current().startOfDay(asked.back()), Calendar::current().startOfDay(at(2025, 3, 5)));

    runs[QStringLiteral("Stretch")] = 4;
    runs[QStringLiteral("Buy bread")] = 0; // a run of 0 is shown too
    list.refreshRuns();
    EXPECT_EQ(stretch->runMark()->run(), 4);
    EXPECT_FALSE(bread->runMark()->isHidden());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(bread)->text(QAccessible::Value),
              QStringLiteral("To-do, not done, 0-day streak"));

    // A run mark takes room from the title: the list measures rows with their marks.
    runs[QStringLiteral("Stretch")] = 123456;
    list.refreshRuns();
    QApplication::processEvents();
    for (int i = 0; i < list.planRows().count(); ++i) {
        auto* row = static_cast<MacPlanRow*>(list.planRows().rowAt(i));
        ASSERT_TRUE(row);
        EXPECT_EQ(list.planRows().itemRect(i).height(), row->heightForWidth(list.planRows().width()) > 0
                                                            ? row->heightForWidth(list.planRows().width())
                                                            : row->sizeHint().height());
    }
}

} // namespace DayPlanListRunTests
