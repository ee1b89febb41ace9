#include "TevMac/Calendar/MacPlanCardDrop.h"
#include "TevMac/Calendar/MacWeekRow.h"
#include "TevMac/Day/MacPlanRow.h"
#include "TevMac/Kit/MacDoneSweep.h"
#include "TevMac/Day/MacPlanRow.h"
#include "TevMac/Kit/MacRowDragging.h"
#include "tests/Day/DayPlanTestSupport.h"

#include <QMimeData>
#include <QTest>

namespace WeekRowTests {
using namespace tev;
using tev::plantest::DayPlanTest;

class WeekRow : public DayPlanTest {
protected:
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();

    MacWeekRow* make(const DayItem& item, int width = 220)
    {
        auto* row = new MacWeekRow(*actions, item, at(2025, 3, 5), host.get());
        row->resize(width, row->heightForWidth(width));
        return row;
    }
};

TEST(PlanCardDrop, RowsComeFirstOnlyFromThisProgramAndTextAsItCame)
{
    QObject source;
    const auto rows = [](std::vector<QString> values, bool withText) {
        auto mime = std::make_unique<QMimeData>();
        mime->setData(QLatin1String(macPlanRowsMimeType), MacRowDragging::encodePayloads(values));
        if (withText)
            mime->setText(QStringLiteral("a\nb"));
        return mime;
    };
    auto both = rows({"2025-03-05#todo-A", "2025-03-05#todo-B"}, true);
    EXPECT_EQ(MacPlanCardDrop::read(both.get(), &source), (MacPlanCardDrop{MacPlanCardDrop::Kind::row, "2025-03-05#todo-A"}));
    EXPECT_EQ(MacPlanCardDrop::read(both.get(), nullptr), std::nullopt);
    auto empty = rows({}, true);
    EXPECT_EQ(MacPlanCardDrop::read(empty.get(), &source), std::nullopt);
    QMimeData text;
    text.setText(QStringLiteral("One\r\nTwo\n"));
    EXPECT_EQ(MacPlanCardDrop::read(&text, nullptr), (MacPlanCardDrop{MacPlanCardDrop::Kind::text, "One\r\nTwo\n"}));
    QMimeData nothing;
    nothing.setData(QStringLiteral("image/png"), "x");
    EXPECT_EQ(MacPlanCardDrop::read(&nothing, &source), std::nullopt);
    EXPECT_EQ(MacPlanCardDrop::read(nullptr, &source), std::nullopt);
}

TEST_F(WeekRow, DragTextOnlyForOpenItemsThatMayChange)
{
    const Calendar calendar = Calendar::current();
    const DayItem todo = DayItem::todo(addTodo("Alpha", at(2025, 3, 5, 9), 0));
    const DayItem writable = DayItem::event(event("Standup", at(2025, 3, 5, 9)));
    const DayItem readOnly = DayItem::event(event("Holiday", at(2025, 3, 5, 9), 1, false));
    const auto text = [&](const DayItem& item, bool done) {
        return weekRowDragText(item, done, MacPlanOccurrence::of(item, at(2025, 3, 5)), calendar);
    };
    EXPECT_EQ(text(todo, false), "2025-03-05#" + todo.id());
    EXPECT_EQ(text(todo, true), std::nullopt);
    ASSERT_TRUE(text(writable, false));
    EXPECT_TRUE(text(writable, false)->startsWith("2025-03-05@"));
    EXPECT_EQ(MacPlanOccurrence::fromId(*text(writable, false), calendar), MacPlanOccurrence::of(writable, at(2025, 3, 5)));
    EXPECT_EQ(text(writable, true), std::nullopt);
    EXPECT_EQ(text(readOnly, false), std::nullopt);
}

TEST_F(WeekRow, NamesTileAndSurfaces)
{
    MacWeekRow* todo = make(DayItem::todo(addTodo("Call the florist", at(2025, 3, 5, 9), 0)));
    todo->setNumber(2);
    EXPECT_EQ(todo->accessibleName(), "2. Call the florist");
    EXPECT_EQ(todo->tile()->accessibleName(), "Complete Call the florist");
    EXPECT_EQ(todo->tile()->size(), QSize(18, 18));
    EXPECT_EQ(todo->tile()->face(), "2");
    todo->setCompleted(true);
    EXPECT_EQ(todo->tile()->accessibleName(), "Mark Call the florist not done");
    EXPECT_EQ(todo->tile()->face(), "checkmark");
    EXPECT_EQ(todo->toolTip(), "Call the florist");

    // An event stands on ink: 3 points inside its pill and 1 outside, a to-do 5 inside, so for
    // the same words the event row is 2 points shorter (its time on the same line).
    MacWeekRow* same = make(DayItem::todo(addTodo("Standup", at(2025, 3, 5, 9), 1)), 400);
    MacWeekRow* event = make(DayItem::event(this->event("Standup", at(2025, 3, 5, 9))), 400);
    EXPECT_TRUE(event->timeOnTitleLine());
    EXPECT_EQ(event->heightForWidth(400), same->heightForWidth(400) - 2);
    EXPECT_TRUE(event->toolTip().startsWith("Standup\n"));
    // Too narrow for both on one line: the time goes under the title.
    event->resize(90, event->heightForWidth(90));
    EXPECT_FALSE(event->timeOnTitleLine());
    EXPECT_GT(event->timeView()->y(), event->titleView()->y());
}

TEST_F(WeekRow, WashFollowsSelectionFocusAndHover)
{
    MacWeekRow* row = make(DayItem::todo(addTodo("Alpha", at(2025, 3, 5, 9), 0)));
    EXPECT_EQ(row->washTarget(), 0);
    row->setSelected(true);
    // Not the active window (offscreen, never activated): the inactive selection.
    EXPECT_EQ(row->washTarget(), 0.28);
    EXPECT_EQ(row->focusInkTarget(), 0);
    row->setKeyFocused(true);
    EXPECT_EQ(row->washTarget(), row->isActiveWindow() ? 0.4 : 0.28);
    row->setSelected(false);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(row, &enter);
    EXPECT_EQ(row->washTarget(), 0.2);
}

TEST_F(WeekRow, ClicksSelectThenOpenOnlyWhenPlainAndNoDrag)
{
    MacWeekRow* row = make(DayItem::todo(addTodo("Alpha", at(2025, 3, 5, 9), 0)));
    host->show();
    QStringList calls;
    row->onSelect = [&](MacRowClick kind) { calls << (kind == MacRowClick::plain ? "select" : "select+"); };
    row->onOpen = [&] { calls << "open"; };
    const QPoint at(80, row->height() / 2);
    QTest::mouseClick(row, Qt::LeftButton, {}, at);
    EXPECT_EQ(calls, (QStringList{"select", "open"}));
    calls.clear();
    QTest::mouseClick(row, Qt::LeftButton, Qt::ShiftModifier, at);
    QTest::mouseClick(row, Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_EQ(calls, (QStringList{"select+", "select+"}));
    calls.clear();
    QTest::mouseClick(row, Qt::LeftButton, Qt::MetaModifier, at);
    QTest::mousePress(row, Qt::LeftButton, {}, at);
    QMouseEvent move(QEvent::MouseMove, at + QPoint(4, 0), row->mapToGlobal(at + QPoint(4, 0)), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(row, &move);
    QTest::mouseRelease(row, Qt::LeftButton, {}, at + QPoint(4, 0));
    EXPECT_TRUE(calls.isEmpty()) << calls.join(',').toStdString();
}

TEST(WeekRowHelp, ToDoTitleEventTitleOverCalendar)
{
    CalendarEvent allDay;
    allDay.title = QStringLiteral("Holiday");
    allDay.isAllDay = true;
    allDay.calendarTitle = QStringLiteral("Home");
    EXPECT_EQ(weekRowHelpText(DayItem::event(allDay)), "Holiday\nHome");
    Todo todo;
    todo.title = QStringLiteral("Call");
    EXPECT_EQ(weekRowHelpText(DayItem::todo(todo)), "Call");
}

} // namespace WeekRowTests
