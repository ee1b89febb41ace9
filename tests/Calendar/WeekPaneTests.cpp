#include "TevMac/Calendar/MacCalendarWeekPane.h"
#include "tests/Day/DayPlanTestSupport.h"

#include <QLabel>
#include <QTest>

namespace WeekPaneTests {
using namespace tev;
using tev::plantest::DayPlanTest;

// The Week page's pane offscreen over the plan fixture (Wednesday 2025-03-05 in Berlin).
class WeekPane : public DayPlanTest {
protected:
    std::unique_ptr<MacCalendarWeekPane> pane;

    void makePane()
    {
        MacCalendarWeekPane::Dependencies deps;
        deps.actions = planDeps();
        deps.actions.announce = [this](const QString& text) { announced.append(text); };
        deps.model.dayOrder = &dayOrder;
        deps.model.eventStates = &eventStateRows;
        deps.model.calendar = calendar.get();
        deps.model.todos = [this] { return todos.fetchTodos().valueOr({}); };
        deps.model.appDefaults = fixture.defaults.get();
        deps.model.separated = [] { return false; };
        deps.model.firstWeekday = [] { return 1; };
        deps.openDay = [] { return at(2025, 3, 5); };
        pane = std::make_unique<MacCalendarWeekPane>(deps);
        pane->resize(1200, 700);
        pane->show();
    }
    QLabel* row(const QString& name) const
    {
        for (QLabel* label : pane->findChildren<QLabel*>())
            if (label->accessibleName() == name)
                return label;
        return nullptr;
    }
};

TEST_F(WeekPane, CardsListNumberedRowsAndSpaceCompletesTheSelectedOne)
{
    addTodo("Call the florist", at(2025, 3, 5, 9), 0);
    addTodo("Bravo", at(2025, 3, 5, 9), 1);
    makePane();
    ASSERT_NE(row("1. Call the florist"), nullptr);
    QLabel* bravo = row("2. Bravo");
    ASSERT_NE(bravo, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto cards = pane->findChildren<QFrame*>(QStringLiteral("weekCard"));
    EXPECT_EQ(cards.size(), 7);
    EXPECT_TRUE(std::any_of(cards.begin(), cards.end(), [](QFrame* card) { return card->accessibleName() == "Wednesday, March 5"; }));

    // Rows are made again on every load: find Bravo's row as it stands now.
    QCoreApplication::processEvents();
    bravo = row("2. Bravo");
    ASSERT_NE(bravo, nullptr);
    QTest::mouseClick(bravo, Qt::LeftButton);
    ASSERT_TRUE(pane->model().selection());
    QTest::keyClick(pane.get(), Qt::Key_Space);
    const MacWeekDay* day = pane->model().resolvedDay(at(2025, 3, 5));
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->completed.size(), 1);
    EXPECT_EQ(announced.size(), 1);
    EXPECT_EQ(MacCalendarWeekPane::cardsPerRow(880), 7);
    EXPECT_EQ(MacCalendarWeekPane::cardsPerRow(879), 4);
}

} // namespace WeekPaneTests
