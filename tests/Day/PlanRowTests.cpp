#include "PlanActionsTestSupport.h"

#include "TevMac/Day/MacAllDayChips.h"
#include "TevMac/Day/MacPlanRow.h"
#include <QAccessible>

#include "TevMac/Kit/MacDoneSweep.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QTest>

namespace PlanRowTests {
using namespace tev;
using tev::plantest::PlanActionsTest;

class PlanRows : public PlanActionsTest {
protected:
    QStringList clicks;
    int toggles = 0;

    std::unique_ptr<MacPlanRow> row(const DayItem& item, Date day)
    {
        auto made = std::make_unique<MacPlanRow>(*actions, item, day);
        made->onSelect = [this](MacRowClick kind) {
            clicks.append(kind == MacRowClick::plain ? "plain" : kind == MacRowClick::toggle ? "toggle" : "extend");
        };
        made->onOpen = [this] { clicks.append("open"); };
        made->onToggle = [this] { ++toggles; };
        made->resize(420, made->sizeHint().height());
        made->show();
        return made;
    }
    static void hover(QWidget* widget)
    {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)));
        QCoreApplication::sendEvent(widget, &enter);
    }
};

TEST_F(PlanRows, ClicksRouteToTheList)
{
    const Todo todo = addTodo(QStringLiteral("Call the florist"), at(2025, 3, 5), 0);
    auto plan = row(DayItem::todo(todo), at(2025, 3, 5));
    const QPoint title(200, plan->height() / 2);
    QTest::mouseClick(plan.get(), Qt::LeftButton, {}, title);
    QTest::mouseClick(plan.get(), Qt::LeftButton, Qt::ControlModifier, title);
    QTest::mouseClick(plan.get(), Qt::LeftButton, Qt::ShiftModifier, title);
    QTest::mouseClick(plan.get(), Qt::LeftButton, Qt::MetaModifier, title);
    // A double click: its first click opens; the second adds nothing.
    QTest::mouseClick(plan.get(), Qt::LeftButton, {}, title);
    QTest::mouseDClick(plan.get(), Qt::LeftButton, {}, title);
    EXPECT_EQ(clicks, (QStringList{"plain", "open", "toggle", "extend", "plain", "open"}));
    EXPECT_EQ(toggles, 0);

    clicks.clear();
    QTest::mouseClick(plan->tile(), Qt::LeftButton);
    EXPECT_EQ(toggles, 1);
    EXPECT_TRUE(clicks.isEmpty());
}

// The tile and an event's time sit centred on the title's first line, for a one-line and a
// wrapped title alike.
TEST_F(PlanRows, TheTileAndTimeSitOnTheTitlesFirstLine)
{
    const auto swim = event(QStringLiteral("Swim"), at(2025, 3, 5, 9));
    const auto long_ = event(QStringLiteral("Swim a long way across the lake and back again before the rain comes"),
                             at(2025, 3, 5, 9));
    for (const auto& e : {swim, long_}) {
        auto plan = row(DayItem::event(e), at(2025, 3, 5));
        plan->resize(240, plan->heightForWidth(240) > 0 ? plan->heightForWidth(240) : plan->sizeHint().height());
        QApplication::processEvents();
        auto* title = plan->findChild<MacDoneSweep*>();
        ASSERT_TRUE(title);
        const QFontMetricsF metrics(title->textFont());
        const double lineMiddle =
            title->mapTo(plan.get(), QPoint()).y() + title->firstBaseline() - metrics.ascent() + metrics.height() / 2;
        const QRect tile(plan->tile()->mapTo(plan.get(), QPoint()), plan->tile()->size());
        EXPECT_NEAR(tile.top() + tile.height() / 2.0, lineMiddle, 1.0) << e.title.toStdString();
        QLabel* time = nullptr;
        for (QLabel* label : plan->findChildren<QLabel*>())
            if (label->text() == plan->trailingText())
                time = label;
        ASSERT_TRUE(time);
        EXPECT_NEAR(time->mapTo(plan.get(), QPoint()).y() + time->height() / 2.0, lineMiddle, 1.5) << e.title.toStdString();
    }
}

TEST_F(PlanRows, TileFacesAndSpokenTexts)
{
    const Todo todo = addTodo(QStringLiteral("Call the florist"), at(2025, 3, 5), 0);
    auto plan = row(DayItem::todo(todo), at(2025, 3, 5));
    plan->setNumber(2);
    EXPECT_EQ(plan->accessibleName(), QStringLiteral("2. Call the florist"));
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(plan.get());
    ASSERT_TRUE(spoken);
    EXPECT_EQ(spoken->text(QAccessible::Value), QStringLiteral("To-do, not done"));
    EXPECT_EQ(spoken->role(), QAccessible::Button);
    plan->setSelected(true);
    EXPECT_TRUE(spoken->state().selected);
    spoken->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, (QStringList{"plain", "open"}));
    EXPECT_EQ(plan->tile()->face(), QStringLiteral("2"));
    EXPECT_EQ(plan->tile()->toolTip(), QStringLiteral("Complete"));
    EXPECT_TRUE(plan->trailingText().isEmpty());

    plan->setCompleted(true);
    EXPECT_EQ(plan->tile()->face(), QStringLiteral("checkmark"));
    EXPECT_EQ(plan->tile()->toolTip(), QStringLiteral("Uncomplete"));
    EXPECT_EQ(plan->tile()->accessibleName(), QStringLiteral("Mark Call the florist not done"));
    // Hovering the row changes the surface only; hovering the tile shows the undo arrow.
    hover(plan.get());
    EXPECT_TRUE(plan->surface()->state().hovering);
    EXPECT_EQ(plan->tile()->face(), QStringLiteral("checkmark"));
    hover(plan->tile());
    EXPECT_EQ(plan->tile()->face(), QStringLiteral("arrow.uturn.backward"));
    plan->grab().save(QDir::temp().filePath(QStringLiteral("tev-plan-row-hovered-done.png")));

    EXPECT_EQ(MacPlanRow::accessibilityLabel(std::nullopt, QStringLiteral("t")), QStringLiteral("t"));
    EXPECT_EQ(MacPlanRow::accessibilityValue(false, std::nullopt, false, 12), QStringLiteral("To-do, not done, 12-day streak"));
    EXPECT_EQ(MacPlanRow::accessibilityValue(true, QStringLiteral("9:00"), true, 12), QStringLiteral("Event, 9:00, done"));

    const auto meeting = event(QStringLiteral("Standup"), at(2025, 3, 5, 9));
    auto eventRow = row(DayItem::event(meeting), at(2025, 3, 5));
    eventRow->setRun(4);
    EXPECT_EQ(eventRow->trailingText(), meeting.timeLabel(at(2025, 3, 5)));
    eventRow->grab().save(QDir::temp().filePath(QStringLiteral("tev-plan-row-event.png")));
    MacPlanRow empty(*actions, DayItem::todo(todo), at(2025, 3, 5));
    EXPECT_TRUE(empty.tile()->face().isEmpty());
}

TEST_F(PlanRows, TheRowHostsItsDayPicker)
{
    const Todo todo = addTodo(QStringLiteral("t"), at(2025, 3, 5), 0);
    auto plan = row(DayItem::todo(todo), at(2025, 3, 5));
    auto other = row(DayItem::todo(todo), at(2025, 3, 6));
    std::function<void(Date)> pick;
    plan->pickerFactory = [&pick](Date, std::function<void(Date)> chosen) {
        pick = chosen;
        return new QWidget;
    };
    actions->requestMove(DayItem::todo(todo), at(2025, 3, 5, 12));
    ASSERT_TRUE(plan->picker());
    EXPECT_FALSE(other->picker());
    // The picker is a screen of the analytics trail while it shows.
    ASSERT_EQ(trail.screens().entries().size(), 1u);
    EXPECT_EQ(trail.screens().entries()[0].second, QStringLiteral("move_day"));
    pick(at(2025, 3, 9));
    EXPECT_FALSE(actions->moveRequest());
    EXPECT_EQ(stored(todo.id).dueDate, at(2025, 3, 9));
    QCoreApplication::processEvents();
    EXPECT_FALSE(plan->picker());
    EXPECT_FALSE(trail.screens().holdsAny());

    // Dismissing the picker at its row withdraws the request.
    actions->requestMove(DayItem::todo(todo), at(2025, 3, 5));
    ASSERT_TRUE(plan->picker());
    plan->picker()->close();
    EXPECT_FALSE(actions->moveRequest());
}

TEST_F(PlanRows, AllDayChips)
{
    auto holiday = event(QStringLiteral("Holiday"), at(2025, 3, 5), 24);
    holiday.isAllDay = true;
    holiday.calendarTitle = QStringLiteral("Home");
    auto second = holiday;
    second.startDate = holiday.startDate.addingSeconds(1);
    std::vector<CalendarEvent> opened;
    MacAllDayChips chips({holiday, second}, [&opened](const CalendarEvent& event) { opened.push_back(event); });
    chips.resize(300, chips.heightForWidth(300));
    chips.show();
    ASSERT_EQ(chips.chips().size(), 2);
    auto* first = chips.chips()[0];
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(first);
    ASSERT_TRUE(spoken);
    EXPECT_EQ(spoken->text(QAccessible::Value), QStringLiteral("All day"));
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("Holiday"));
    std::vector<CalendarEvent> shownInCalendar;
    chips.openInCalendar = [&shownInCalendar](const CalendarEvent& event) { shownInCalendar.push_back(event); };
    ASSERT_TRUE(spoken->actionInterface()->actionNames().contains(QStringLiteral("Open in Calendar")));
    spoken->actionInterface()->doAction(QStringLiteral("Open in Calendar"));
    EXPECT_EQ(shownInCalendar.size(), 1u);
    EXPECT_EQ(first->accessibleName(), QStringLiteral("Holiday"));
    EXPECT_EQ(first->toolTip(), QStringLiteral("Holiday\nHome"));

    // The next chip's entry reported before the first one's exit keeps the next one faded.
    chips.chipEntered(EventOccurrenceRef::of(holiday));
    chips.chipEntered(EventOccurrenceRef::of(second));
    chips.chipLeft(EventOccurrenceRef::of(holiday));
    EXPECT_EQ(chips.hovered(), EventOccurrenceRef::of(second));
    chips.chipLeft(EventOccurrenceRef::of(second));
    EXPECT_FALSE(chips.hovered());

    chips.grab().save(QDir::temp().filePath(QStringLiteral("tev-plan-chips.png")));
    QTest::mouseClick(chips.chips()[1], Qt::LeftButton, {}, QPoint(10, 8));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].startDate, second.startDate);
    EXPECT_EQ(MacAllDayChips({}, {}).heightForWidth(300), 0);
}

} // namespace PlanRowTests
