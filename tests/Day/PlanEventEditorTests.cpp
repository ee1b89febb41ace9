#include "PlanActionsTestSupport.h"

#include "TevMac/Day/MacEditorSheet.h"
#include "TevMac/Day/MacEventEditor.h"
#include "TevMac/Day/MacPlanEditorHost.h"
#include "TevMac/Day/MacPlanEventEditor.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace PlanEventEditorTests {
using namespace tev;
using tev::plantest::PlanActionsTest;

// The event pop-up as the program hosts it: over a window, writing through the plan actions
// into the (in-memory) calendar.
class PlanEventEditor : public PlanActionsTest {
protected:
    QWidget host;
    std::unique_ptr<MacPlanDialogs> dialogs;

    void SetUp() override
    {
        PlanActionsTest::SetUp();
        host.resize(800, 900);
        host.show();
        dialogs = std::make_unique<MacPlanDialogs>(
            *actions, &host,
            [](const MacPlanEditorPresentation& presentation, MacPlanActions& plan, std::function<void()> close) -> QWidget* {
                return macEventEditorForRequest(presentation, plan, std::move(close), {});
            });
    }
    void TearDown() override { dialogs.reset(); }

    MacEventEditor* shown() const
    {
        return dialogs->editorLayer() ? dialogs->editorLayer()->findChild<MacEventEditor*>() : nullptr;
    }
    QStringList titlesOn(Date day)
    {
        QStringList titles;
        const auto events = calendar->eventsOn(day);
        if (!events)
            return {QStringLiteral("unreadable")};
        for (const CalendarEvent& e : *events)
            titles.append(e.title);
        return titles;
    }
    void retitle(MacEventEditor* editor, const QString& title)
    {
        auto* field = editor->fieldWidget(MacEventEditor::Field::title);
        field->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(field))
            line->selectAll();
        else
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, title);
    }
};

TEST_F(PlanEventEditor, NewEventIsAddedToTheDayWithOneUndoStep)
{
    const Date day = at(2025, 3, 7);
    actions->requestNewEvent(day);
    MacEventEditor* editor = shown();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isNew());
    EXPECT_EQ(editor->draft().calendarId, QStringLiteral("home")) << "the calendar's default";

    retitle(editor, QStringLiteral("Dentist"));
    QTest::keyClick(editor->fieldWidget(MacEventEditor::Field::title), Qt::Key_Return);
    EXPECT_EQ(titlesOn(day), QStringList{QStringLiteral("Dentist")});
    EXPECT_FALSE(actions->editor()) << "the pop-up closed";
    EXPECT_TRUE(tracked.contains(QStringLiteral("event_created ")));

    ASSERT_EQ(undo.undoActionName(), QStringLiteral("New Event"));
    undo.undo();
    EXPECT_TRUE(titlesOn(day).isEmpty());
}

TEST_F(PlanEventEditor, EditingARowsEventSavesItsChangedFields)
{
    const Date day = at(2025, 3, 7);
    const CalendarEvent standup = event(QStringLiteral("standup"), at(2025, 3, 7, 9));
    actions->openEditor(DayItem::event(standup), day);
    MacEventEditor* editor = shown();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isNew());

    retitle(editor, QStringLiteral("Planning"));
    editor->saveChanges();
    EXPECT_EQ(titlesOn(day), QStringList{QStringLiteral("Planning")});
    const auto stored = calendar->resolve(EventOccurrenceRef::of(standup));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->start, at(2025, 3, 7, 9)) << "unchanged hours are left as they were";
    EXPECT_EQ(stored->calendarId, QStringLiteral("home"));
    EXPECT_FALSE(actions->editor());
}

TEST_F(PlanEventEditor, AnEventGoneFromTheCalendarOpensNothingAndFreesTheHost)
{
    const CalendarEvent gone = event(QStringLiteral("gone"), at(2025, 3, 7, 9));
    ASSERT_TRUE(calendar->remove(*calendar->resolve(EventOccurrenceRef::of(gone)), CalendarSpan::thisEvent));
    actions->openEditor(DayItem::event(gone), at(2025, 3, 7));
    EXPECT_EQ(dialogs->editorLayer(), nullptr);
    EXPECT_FALSE(actions->editor()) << "a dropped request would hold off every later one";

    actions->requestNewEvent(at(2025, 3, 7));
    EXPECT_NE(shown(), nullptr);
}

} // namespace PlanEventEditorTests
