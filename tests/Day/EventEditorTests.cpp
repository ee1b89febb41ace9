#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Day/MacEditorSheet.h"
#include "TevMac/Day/MacEventEditor.h"
#include "TevMac/Day/MacEventEditorActions.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacMenuPicker.h"
#include "TevMac/Store/LateCheckoutHour.h"
#include "tests/Kit/AnnouncementSpy.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace EventEditorTests {
using namespace tev;

// Records what the pop-up asks of the plan actions.
class EventEditorFakeActions : public MacEventEditorActions {
public:
    std::optional<CalendarStoreEvent> createEvent(const MacEventDraft& draft) override
    {
        created.push_back(draft);
        if (!createSucceeds)
            return std::nullopt;
        CalendarStoreEvent e;
        e.identifier = QStringLiteral("new");
        e.title = draft.normalisedTitle();
        e.start = draft.start;
        e.end = draft.end;
        return e;
    }
    bool saveEvent(const CalendarEvent&, const MacEventDraft& draft, const std::optional<MacEventDraft>&,
                   bool futureEvents) override
    {
        saved.push_back({ draft, futureEvents });
        return true;
    }
    void confirmDeleteEvent(const CalendarEvent& event) override { deleteAsked.push_back(event.id); }
    void setAfterEditorCloses(std::function<void()> action) override { afterClose = std::move(action); }
    bool isEventCompleted(const CalendarEvent&, Date) const override { return completed; }
    bool setEventCompleted(const CalendarEvent&, Date, bool done) override
    {
        completions.push_back(done);
        return completionChangesRow;
    }
    QString completionAnnouncement(const QString& title, bool done) const override
    {
        return (done ? QStringLiteral("Completed ") : QStringLiteral("Reopened ")) + title;
    }
    void openEventInCalendar(const CalendarStoreEvent& event, Date start) override { opened.push_back({ event.identifier, start }); }

    bool createSucceeds = true;
    bool completed = false;
    bool completionChangesRow = true;
    std::vector<MacEventDraft> created;
    std::vector<std::pair<MacEventDraft, bool>> saved;
    std::vector<QString> deleteAsked;
    std::function<void()> afterClose;
    std::vector<bool> completions;
    std::vector<std::pair<QString, Date>> opened;
};

class EventEditor : public ::testing::Test {
protected:
    void SetUp() override { setLateCheckoutHour(0); }
    void TearDown() override { setLateCheckoutHour(0); }

    Date at(int month, int d, int hour = 0, int minute = 0)
    {
        return Calendar::current().date(2027, month, d, hour, minute).value();
    }

    CalendarStoreEvent storeEvent(bool recurring = false)
    {
        CalendarStoreEvent e;
        e.identifier = QStringLiteral("evt");
        e.title = QStringLiteral("Standup");
        e.start = at(3, 1, 9);
        e.end = at(3, 1, 10);
        e.calendarId = QStringLiteral("work");
        e.isRecurring = recurring;
        if (recurring)
            e.recurrenceRule = QStringLiteral("FREQ=WEEKLY");
        e.alarmOffsets = { -600 };
        return e;
    }

    CalendarEvent rowOf(const CalendarStoreEvent& e)
    {
        CalendarEvent row;
        row.id = e.identifier;
        row.title = e.title;
        row.startDate = e.start;
        row.endDate = e.end;
        row.isAllDay = e.isAllDay;
        row.calendarId = e.calendarId;
        row.isRecurring = e.isRecurring;
        row.allowsModifications = true;
        return row;
    }

    MacEventEditor* open(std::optional<CalendarStoreEvent> existing, Date openedOn,
                         std::optional<MacKeptEventWords> kept = std::nullopt)
    {
        MacEventEditor::Inputs inputs;
        if (existing) {
            inputs.event = rowOf(*existing);
            inputs.storeEvent = existing;
        }
        inputs.openedOn = openedOn;
        inputs.kept = std::move(kept);
        inputs.actions = &actions;
        inputs.onClose = [this] { ++closed; };
        inputs.calendars = { { QStringLiteral("home"), QStringLiteral("Home"), {}, QStringLiteral("#22aa44"), true },
                             { QStringLiteral("holidays"), QStringLiteral("Holidays"), {}, {}, false },
                             { QStringLiteral("work"), QStringLiteral("Work"), {}, QStringLiteral("#3366ff"), true } };
        inputs.defaultCalendarId = QStringLiteral("holidays");
        inputs.defaultAlerts = { MacEventAlert::at(-900), MacEventAlert::at(32400) };
        inputs.beep = [this] { ++beeps; };
        editor = std::make_unique<MacEventEditor>(std::move(inputs));
        editor->resize(600, 900);
        editor->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        QApplication::processEvents();
        return editor.get();
    }

    QLineEdit* timeField(MacEventEditor::Field field)
    {
        return static_cast<QLineEdit*>(editor->fieldWidget(field));
    }

    QString footTitles()
    {
        QStringList titles;
        for (MacActionButton* b : { editor->foot()->leadingButton(), editor->foot()->cancelButton(), editor->foot()->confirmButton() })
            titles << (b ? b->text() : QStringLiteral("-"));
        return titles.join(u'|');
    }

    TestClock clock { Date::fromSecondsSince1970(1803300000) };
    ScopedCurrentOverride pinned { clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US") };
    EventEditorFakeActions actions;
    std::unique_ptr<MacEventEditor> editor;
    int closed = 0;
    int beeps = 0;
};

TEST_F(EventEditor, NewEventsStartOnTheNextWholeHourTodayElseAtNine)
{
    const struct {
        int nowHour, nowMinute, openedDay, lateCheckout;
        Date start, end;
    } cases[] = {
        { 14, 20, 1, 0, at(3, 1, 15), at(3, 1, 16) },
        { 23, 40, 1, 0, at(3, 1, 23), at(3, 2, 0) },
        { 14, 20, 2, 0, at(3, 2, 9), at(3, 2, 10) },
        { 1, 30, 1, 5, at(3, 1, 9), at(3, 1, 10) }, // today is not the open day before 5:00
    };
    for (const auto& c : cases) {
        setLateCheckoutHour(c.lateCheckout);
        clock.set(at(3, 1, c.nowHour, c.nowMinute));
        const Date start = MacEventEditor::defaultStart(at(3, c.openedDay), Calendar::current(), clock.now());
        EXPECT_EQ(start, c.start) << c.nowHour << ":" << c.nowMinute;
        EXPECT_EQ(start.addingSeconds(3600), c.end);
    }
    setLateCheckoutHour(0);
    clock.set(at(3, 1, 14, 20));
    open(std::nullopt, at(3, 1));
    EXPECT_EQ(editor->draft().start, at(3, 1, 15));
    EXPECT_EQ(editor->draft().calendarId, QStringLiteral("home")) << "a default calendar that takes no events is passed over";
    EXPECT_EQ(editor->draft().alert, MacEventAlert::at(-900));
    EXPECT_EQ(editor->focusedField(), MacEventEditor::Field::title);
    EXPECT_EQ(editor->fieldWidget(MacEventEditor::Field::title)->accessibleName(), QStringLiteral("Event name"));
    EXPECT_EQ(footTitles(), QStringLiteral("-|Cancel|Add event"));
    EXPECT_FALSE(editor->foot()->confirmButton()->isCallerEnabled()) << "no name yet";

    QTest::keyClicks(editor->fieldWidget(MacEventEditor::Field::title), QStringLiteral("Dentist"));
    EXPECT_TRUE(editor->foot()->confirmButton()->isCallerEnabled());
    EXPECT_TRUE(editor->sheet()->holdsUnsavedWords());
    QTest::keyClick(editor->fieldWidget(MacEventEditor::Field::title), Qt::Key_Return);
    ASSERT_EQ(actions.created.size(), 1u);
    EXPECT_EQ(actions.created[0].title, QStringLiteral("Dentist"));
    EXPECT_EQ(closed, 1);
}

TEST_F(EventEditor, TypedTimesCommitOrBeepAndFocusTheFieldAtFault)
{
    open(storeEvent(), at(3, 1));
    const QString folder = QDir::temp().filePath(QStringLiteral("tev-popup-grabs"));
    QDir().mkpath(folder);
    ASSERT_TRUE(editor->grab().save(QDir(folder).filePath(QStringLiteral("event-editor.png"))));
    EXPECT_EQ(editor->focusedField(), std::nullopt) << "an existing event opens with nothing focused";
    EXPECT_EQ(footTitles(), QStringLiteral("Delete event|Close|Complete event"));
    EXPECT_FALSE(editor->foot()->confirmIsDefault());

    QLineEdit* start = timeField(MacEventEditor::Field::startTime);
    start->setFocus();
    start->selectAll();
    QTest::keyClicks(start, QStringLiteral("2:20pm"));
    QTest::keyClick(start, Qt::Key_Return);
    EXPECT_EQ(editor->draft().start, at(3, 1, 14, 20));
    EXPECT_EQ(editor->draft().end, at(3, 1, 15, 20)) << "the end keeps the length";
    EXPECT_EQ(start->text(), MacEventTimeFieldsRule::shownTime(at(3, 1, 14, 20)));

    start->selectAll();
    QTest::keyClicks(start, QStringLiteral("soon"));
    EXPECT_EQ(footTitles(), QStringLiteral("-|Cancel changes|Save changes"));
    timeField(MacEventEditor::Field::endTime)->setFocus(); // settles: the text goes back, one beep
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(start->text(), MacEventTimeFieldsRule::shownTime(at(3, 1, 14, 20)));

    timeField(MacEventEditor::Field::endTime)->selectAll();
    QTest::keyClicks(timeField(MacEventEditor::Field::endTime), QStringLiteral("later"));
    editor->foot()->confirmButton()->click();
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(editor->focusedField(), MacEventEditor::Field::endTime);
    EXPECT_EQ(timeField(MacEventEditor::Field::endTime)->text(), QStringLiteral("later")) << "commit leaves the text";
    EXPECT_TRUE(actions.saved.empty());
}

TEST_F(EventEditor, TheStartChipOpensTheDatePopoverAndATypedDayMovesTheEvent)
{
    open(storeEvent(), at(3, 1));
    const auto chips = editor->findChildren<MacEditorChip*>();
    const auto startChip = std::find_if(chips.begin(), chips.end(),
                                        [](MacEditorChip* chip) { return chip->toolTip() == QStringLiteral("Change the day"); });
    ASSERT_NE(startChip, chips.end());
    (*startChip)->click();
    auto* popover = (*startChip)->findChild<MacDatePopover*>();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    (*startChip)->click(); // a second press while it is up opens no second one
    EXPECT_EQ((*startChip)->findChildren<MacDatePopover*>().size(), 1);

    QTest::keyClicks(popover->field(), QStringLiteral("Mar 5"));
    ASSERT_TRUE(popover->typedDay());
    const QPointer<MacDatePopover> watch(popover);
    popover->submit();
    EXPECT_FALSE(watch && watch->isVisible());
    const Calendar calendar = Calendar::current();
    EXPECT_EQ(calendar.component(CalendarComponent::day, editor->draft().start), 5);
    EXPECT_EQ(calendar.component(CalendarComponent::month, editor->draft().start), 3);
}

TEST_F(EventEditor, SettlingPutsBackOnlyTheUnreadableTextWithOneBeep)
{
    open(storeEvent(), at(3, 1));
    QLineEdit* start = timeField(MacEventEditor::Field::startTime);
    QLineEdit* end = timeField(MacEventEditor::Field::endTime);
    start->setText(QStringLiteral("zz"));
    end->setText(QStringLiteral("11:30"));
    end->setFocus();
    editor->fieldWidget(MacEventEditor::Field::notes)->setFocus();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(start->text(), MacEventTimeFieldsRule::shownTime(at(3, 1, 9)));
    EXPECT_EQ(editor->draft().end, at(3, 1, 11, 30));
}

TEST_F(EventEditor, RepeatingEventsAskForTheSpanUnlessTheRepeatChanged)
{
    open(storeEvent(true), at(3, 1));
    auto* title = static_cast<MacEditorTitleField*>(editor->fieldWidget(MacEventEditor::Field::title));
    title->setFocus();
    title->moveCursor(QTextCursor::End);
    QTest::keyClicks(title, QStringLiteral(" call"));
    editor->foot()->confirmButton()->click();
    ASSERT_TRUE(editor->spanQuestion());
    EXPECT_EQ(editor->spanQuestion()->text(), QStringLiteral("This is a repeating event."));
    EXPECT_TRUE(actions.saved.empty());
    for (QAbstractButton* b : editor->spanQuestion()->buttons())
        if (b->text() == QStringLiteral("Save for All Future Events"))
            b->click();
    ASSERT_EQ(actions.saved.size(), 1u);
    EXPECT_TRUE(actions.saved[0].second);
    EXPECT_EQ(actions.saved[0].first.title, QStringLiteral("Standup call"));
    EXPECT_EQ(closed, 1);

    // A changed repeat choice holds for all future events without asking.
    open(storeEvent(true), at(3, 1));
    auto* repeat = editor->findChild<MacMenuPicker*>();
    ASSERT_TRUE(repeat);
    ASSERT_EQ(repeat->selectedTitle(), QStringLiteral("Every week"));
    repeat->menu()->actions().at(1)->trigger(); // Every day
    EXPECT_EQ(editor->draft().repeats, MacEventRepeat::daily);
    editor->foot()->confirmButton()->click();
    EXPECT_FALSE(editor->spanQuestion());
    ASSERT_EQ(actions.saved.size(), 2u);
    EXPECT_TRUE(actions.saved[1].second);
}

TEST_F(EventEditor, CompletionAnnouncesOnlyWhatChangedAndDeleteWaitsForTheClose)
{
    test::AnnouncementSpy spy;
    open(storeEvent(), at(3, 1));
    actions.completionChangesRow = false;
    editor->foot()->confirmButton()->click();
    EXPECT_EQ(actions.completions, std::vector<bool> { true });
    EXPECT_TRUE(spy.heard.isEmpty()) << "no row changed: nothing to announce";
    EXPECT_EQ(closed, 1);

    actions.completed = true;
    actions.completionChangesRow = true;
    open(storeEvent(), at(3, 1));
    EXPECT_EQ(footTitles(), QStringLiteral("Delete event|Close|Uncomplete event"));
    editor->foot()->confirmButton()->click();
    EXPECT_EQ(spy.heard, QStringList { "Reopened Standup" });

    open(storeEvent(), at(3, 1));
    editor->foot()->leadingButton()->click();
    EXPECT_TRUE(actions.deleteAsked.empty()) << "the question comes after the pop-up closed";
    ASSERT_TRUE(actions.afterClose);
    actions.afterClose();
    EXPECT_EQ(actions.deleteAsked, std::vector<QString> { "evt" });
}

TEST_F(EventEditor, AllDaySwitchMovesDatesAndAlertBothWays)
{
    open(storeEvent(), at(3, 1));
    editor->setAllDay(true);
    EXPECT_EQ(editor->draft().start, at(3, 1));
    EXPECT_EQ(editor->draft().end, at(3, 1, 23, 59).addingSeconds(59));
    EXPECT_EQ(editor->draft().alert, MacEventAlert::at(32400));
    EXPECT_FALSE(editor->fieldWidget(MacEventEditor::Field::endTime)->isVisible());
    editor->setAllDay(false);
    EXPECT_EQ(editor->draft().start, at(3, 1, 9));
    EXPECT_EQ(editor->draft().end, at(3, 1, 10));
    EXPECT_EQ(editor->draft().alert, MacEventAlert::at(-600)) << "the alert left behind comes back";
}

TEST_F(EventEditor, KeptWordsComeBackAsTypedOverTheEventAsItNowIs)
{
    open(storeEvent(), at(3, 1));
    timeField(MacEventEditor::Field::startTime)->setText(QStringLiteral("nope"));
    auto* title = static_cast<MacEditorTitleField*>(editor->fieldWidget(MacEventEditor::Field::title));
    title->setText(QStringLiteral("Retro"));
    emit title->textEdited(title->text());
    const MacKeptEventWords kept = editor->keptWords();
    EXPECT_EQ(kept.startTime, QStringLiteral("nope"));
    EXPECT_FALSE(kept.endTime);

    CalendarStoreEvent changedElsewhere = storeEvent();
    changedElsewhere.location = QStringLiteral("Room 4");
    open(changedElsewhere, at(3, 1), kept);
    EXPECT_EQ(timeField(MacEventEditor::Field::startTime)->text(), QStringLiteral("nope"));
    EXPECT_EQ(editor->draft().title, QStringLiteral("Retro"));
    EXPECT_EQ(editor->draft().location, QStringLiteral("Room 4")) << "fields not edited here show the event as it is";
    EXPECT_TRUE(editor->sheet()->holdsUnsavedWords());
    EXPECT_FALSE(editor->canOpenInCalendar());
}

TEST_F(EventEditor, MenuTitlesAndInvitees)
{
    const std::vector<CalendarInfo> calendars { { "a", "Home", "iCloud", {}, true },
                                                { "b", "Home", "Work", {}, true },
                                                { "c", "Home", "", {}, true },
                                                { "d", "Gym", "iCloud", {}, true } };
    const auto titles = MacEventEditor::calendarMenuTitles(calendars);
    QStringList labels;
    for (const auto& [id, label] : titles)
        labels << label;
    EXPECT_EQ(labels, (QStringList { "Home (iCloud)", "Home (Work)", "Home", "Gym" }));

    const std::vector<CalendarAttendee> attendees { { QStringLiteral("  "), QStringLiteral("MAILTO:zoe@example.com") },
                                                    { std::nullopt, QString() },
                                                    { QStringLiteral("Ann"), QStringLiteral("mailto:ann@example.com") },
                                                    { QStringLiteral("Bob"), QString() } };
    EXPECT_EQ(MacEventEditor::inviteeNames(attendees), QStringLiteral("zoe@example.com, Ann, Bob"));
}

} // namespace EventEditorTests
