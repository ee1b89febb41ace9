#include "PlanActionsTestSupport.h"

#include "TevMac/Day/MacPlanMenus.h"
#include "TevMac/Day/MacTodoRepeatMenu.h"

#include <QMenu>

namespace PlanMenusTests {
using namespace tev;
using tev::plantest::PlanActionsTest;

class PlanMenus : public PlanActionsTest {
protected:
    // The menu's items, "-" for a divider and "[⇧]" after a title that shows its shortcut.
    static QStringList texts(const QMenu& menu)
    {
        QStringList result;
        for (QAction* action : menu.actions()) {
            if (action->isSeparator())
                result.append(QStringLiteral("-"));
            else
                result.append(action->text() + (action->shortcut().isEmpty() ? QString() : QStringLiteral(" [⇧]")));
        }
        return result;
    }
    QStringList quickMenu(const DayItem& item, bool completed, Date day, MacPlanMenus::QuickMenuOptions options = {})
    {
        QMenu menu;
        MacPlanMenus::fillQuickMenu(&menu, *actions, item, completed, day, {}, options);
        return texts(menu);
    }
    static QAction* find(const QMenu& menu, const QString& text)
    {
        for (QAction* action : menu.actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
};

TEST_F(PlanMenus, NextDayTitles)
{
    const Calendar calendar = Calendar::current();
    const Date open = at(2025, 3, 5); // a Wednesday
    const struct {
        Date day;
        const char* title;
    } cases[] = {
        {at(2025, 3, 5, 18), "Move to Tomorrow"},
        {at(2025, 3, 4), "Move to Today"},
        {at(2025, 3, 7), "Move to Saturday"},
        {at(2025, 2, 1), "Move to Sunday"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(planNextDayMoveTitle(c.day, open, calendar), QString::fromUtf8(c.title));

    EXPECT_FALSE(planSetCommonDay({}, calendar));
    EXPECT_EQ(planSetCommonDay({at(2025, 3, 5, 9), at(2025, 3, 5, 23, 59)}, calendar), at(2025, 3, 5));
    EXPECT_FALSE(planSetCommonDay({at(2025, 3, 5, 23, 59), at(2025, 3, 6, 0, 1)}, calendar));
}

TEST_F(PlanMenus, RowMenusPerCase)
{
    const Todo todo = addTodo(QStringLiteral("t"), at(2025, 3, 5), 0);
    const auto writable = event(QStringLiteral("w"), at(2025, 3, 5, 9));
    const auto readOnly = event(QStringLiteral("r"), at(2025, 3, 5, 9), 1, false);
    const Date day = at(2025, 3, 5);
    QWidget dayList;
    QWidget monthView;
    MacEnvironment::set<MacEnv::PlanMenuTeachesComplete>(&dayList, true);
    MacEnvironment::set<MacEnv::PlanOpenDay>(&dayList, MacPlanOpenDayAction{[](const QDate&) {}});
    const auto teaching = MacPlanMenus::QuickMenuOptions::of(&dayList);
    EXPECT_FALSE(MacPlanMenus::QuickMenuOptions::of(&monthView).teachesComplete);

    EXPECT_EQ(quickMenu(DayItem::todo(todo), false, day, teaching),
              (QStringList{"Complete [⇧]", "Show Details", "Open Day", "-", "Move to Tomorrow", "Move to Another Day…",
                           "Duplicate", "Repeat", "-", "Delete"}));
    EXPECT_EQ(quickMenu(DayItem::todo(todo), true, day),
              (QStringList{"Uncomplete", "Show Details", "-", "Duplicate", "Repeat", "-", "Delete"}));
    EXPECT_EQ(quickMenu(DayItem::event(readOnly), false, day),
              (QStringList{"Complete", "Open in Calendar", "Show Details", "-", "Duplicate"}));
    EXPECT_EQ(quickMenu(DayItem::event(writable), true, day),
              (QStringList{"Uncomplete", "Open in Calendar", "Show Details", "-", "Duplicate", "-", "Delete…"}));

    // At 01:30 with the boundary at 5 the open day is yesterday.
    setLateCheckoutHour(5);
    clock.set(at(2025, 3, 6, 1, 30));
    EXPECT_EQ(quickMenu(DayItem::todo(todo), false, day)[3], QStringLiteral("Move to Tomorrow"));
    EXPECT_EQ(quickMenu(DayItem::todo(todo), false, at(2025, 3, 4))[3], QStringLiteral("Move to Today"));

    QMenu menu;
    MacPlanMenus::fillQuickMenu(&menu, *actions, DayItem::todo(todo), false, day, {}, {});
    find(menu, QStringLiteral("Move to Tomorrow"))->trigger();
    EXPECT_EQ(stored(todo.id).dueDate, at(2025, 3, 6));
}

// A to-do row's menu carries the Repeat submenu on its own: a quick pick writes the series and
// the next menu shows it in force, with Stop Repeating beside it.
TEST_F(PlanMenus, TheRowMenuCarriesTheRepeatSubmenu)
{
    const Todo todo = addTodo(QStringLiteral("t"), at(2025, 3, 5), 0);
    const Date day = at(2025, 3, 5);
    const QString everyDay = MacTodoRepeatMenuPicks::title(MacTodoRepeatMenuPick::everyDay);
    {
        QMenu menu;
        MacPlanMenus::fillQuickMenu(&menu, *actions, DayItem::todo(todo), false, day, {}, {});
        QAction* repeat = find(menu, QStringLiteral("Repeat"));
        ASSERT_TRUE(repeat && repeat->menu());
        EXPECT_FALSE(find(menu, QStringLiteral("Stop Repeating")));
        QAction* pick = find(*repeat->menu(), everyDay);
        ASSERT_TRUE(pick);
        EXPECT_FALSE(pick->isChecked());
        pick->trigger();
    }
    EXPECT_EQ(actions->repeatChoice(todo.id).kind, TodoRepeatChoice::Kind::weekly);
    QMenu again;
    MacPlanMenus::fillQuickMenu(&again, *actions, DayItem::todo(stored(todo.id)), false, day, {}, {});
    QAction* repeat = find(again, QStringLiteral("Repeat"));
    ASSERT_TRUE(repeat && repeat->menu());
    EXPECT_TRUE(find(*repeat->menu(), everyDay)->isChecked());
    EXPECT_TRUE(find(again, QStringLiteral("Stop Repeating")));
}

TEST_F(PlanMenus, ItemBundles)
{
    const Date day = at(2025, 3, 5);
    const Todo todo = addTodo(QStringLiteral("t"), day, 0);
    const auto readOnly = event(QStringLiteral("r"), at(2025, 3, 5, 9), 1, false);
    const auto writable = event(QStringLiteral("w"), at(2025, 3, 6, 9));

    auto done = MacPlanMenus::itemActions(*actions, DayItem::todo(todo), true, day, {});
    EXPECT_EQ(done.completeTitle, QStringLiteral("Uncomplete"));
    EXPECT_FALSE(done.moveToTomorrow || done.moveToNextDayTitle || done.moveToAnotherDay || done.stopRepeating);
    EXPECT_TRUE(done.deleteSelection && !done.deleteTitle);
    auto fixed = MacPlanMenus::itemActions(*actions, DayItem::event(readOnly), false, day, {});
    EXPECT_FALSE(fixed.moveToTomorrow || fixed.moveToAnotherDay || fixed.deleteSelection || fixed.deleteTitle);
    EXPECT_TRUE(fixed.edit && fixed.toggleComplete && fixed.duplicate);

    // A selection on two days: no next-day move, but the picker; an event of a writable
    // calendar makes the delete title ask.
    const std::vector<MacPlanSetRow> rows{{DayItem::todo(todo), true, day}, {DayItem::event(writable), false, at(2025, 3, 6)}};
    auto set = MacPlanMenus::itemActions(*actions, rows, rows[0], {});
    EXPECT_FALSE(set.moveToTomorrow);
    EXPECT_TRUE(set.moveToAnotherDay);
    EXPECT_EQ(set.deleteTitle, QStringLiteral("Delete…"));
    EXPECT_EQ(set.completeTitle, QStringLiteral("Uncomplete"));
    auto readOnlySet = MacPlanMenus::itemActions(*actions, {{DayItem::event(readOnly), false, day}},
                                                 {DayItem::event(readOnly), false, day}, {});
    EXPECT_FALSE(readOnlySet.moveToAnotherDay || readOnlySet.deleteSelection || readOnlySet.deleteTitle);

    // The clicked row is done: the toggle reopens every row.
    set.toggleComplete();
    EXPECT_FALSE(stored(todo.id).isCompleted);
}

TEST_F(PlanMenus, SelectionMenus)
{
    const Date day = at(2025, 3, 5);
    const Todo a = addTodo(QStringLiteral("a"), day, 0);
    const Todo b = addTodo(QStringLiteral("b"), day, 1);
    const Todo c = addTodo(QStringLiteral("c"), day, 2);
    actions->complete(DayItem::todo(c), day);
    const auto readOnly = event(QStringLiteral("r"), at(2025, 3, 5, 9), 1, false);
    const std::vector<MacPlanSetRow> rows{{DayItem::todo(a), false, day}, {DayItem::todo(b), false, day},
                                          {DayItem::todo(stored(c.id)), true, day}};
    const auto menuOf = [&](const std::vector<MacPlanSetRow>& selection, const MacPlanSetRow& clicked) {
        auto menu = std::make_unique<QMenu>();
        MacPlanMenus::fillSetMenu(menu.get(), *actions, selection, clicked, {});
        return menu;
    };
    EXPECT_EQ(texts(*menuOf(rows, rows[2])), (QStringList{"Uncomplete [⇧]", "-", "Move to Tomorrow", "Move to Another Day…",
                                                           "Duplicate", "-", "Delete"}));
    EXPECT_EQ(texts(*menuOf({rows[2]}, rows[2])), (QStringList{"Uncomplete [⇧]", "-", "Duplicate", "-", "Delete"}));
    EXPECT_EQ(texts(*menuOf({{DayItem::event(readOnly), false, day}}, {DayItem::event(readOnly), false, day})),
              (QStringList{"Complete [⇧]", "-", "Duplicate"}));
    EXPECT_EQ(texts(*menuOf({rows[0], {DayItem::event(readOnly), false, day}}, rows[0])).last(), QStringLiteral("Delete"));

    auto menu = menuOf(rows, rows[0]);
    find(*menu, QStringLiteral("Complete"))->trigger();
    EXPECT_TRUE(stored(a.id).isCompleted && stored(b.id).isCompleted && stored(c.id).isCompleted);
    EXPECT_EQ(announced.back(), QStringLiteral("Completed 2 items"));
}

} // namespace PlanMenusTests
