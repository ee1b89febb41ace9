#include "Platform/Calendar/VdirCalendarStore.h"

#include "VdirFixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace tev::vdir_calendar_store_tests {

using testing::VdirFixture;

VdirCalendarStore::Options vdirOptions(const VdirFixture& fixture, bool watch = false)
{
    VdirCalendarStore::Options options;
    options.root = fixture.root();
    options.ownerAddresses = {QStringLiteral("me@example.com")};
    options.watch = watch;
    return options;
}

std::vector<QString> titles(const std::vector<CalendarStoreEvent>& events)
{
    std::vector<QString> out;
    for (const auto& e : events)
        out.push_back(e.title);
    return out;
}

QString calendarIdTitled(const CalendarStore& store, const QString& title)
{
    const auto calendars = store.calendars();
    for (const auto& calendar : calendars.valueOr({}))
        if (calendar.title == title)
            return calendar.id;
    return {};
}

const CalendarStoreEvent* findStarting(const std::vector<CalendarStoreEvent>& events, Date start)
{
    for (const auto& e : events)
        if (e.start == start)
            return &e;
    return nullptr;
}

TEST(VdirCalendarStore, ListsCalendarsWithAccountTitleAndColour)
{
    VdirFixture fixture;
    VdirCalendarStore store(vdirOptions(fixture));
    const auto calendars = store.calendars();
    ASSERT_TRUE(calendars.ok());
    ASSERT_EQ(calendars->size(), 3u);
    EXPECT_EQ((*calendars)[0].title, "Home");
    EXPECT_EQ((*calendars)[0].account, "Personal");
    EXPECT_EQ((*calendars)[0].color, "#FF0000");
    EXPECT_TRUE((*calendars)[0].allowsModifications);
    EXPECT_EQ((*calendars)[1].title, "Work");
    EXPECT_EQ((*calendars)[2].account, "shared");
    EXPECT_FALSE((*calendars)[0].id.contains('/'));
    EXPECT_EQ(store.defaultCalendarId(), (*calendars)[0].id);
    // One account id per account folder: shared by its calendars, no path in it, stable.
    EXPECT_EQ((*calendars)[0].accountId, (*calendars)[1].accountId);
    EXPECT_NE((*calendars)[0].accountId, (*calendars)[2].accountId);
    EXPECT_FALSE((*calendars)[0].accountId.isEmpty());
    EXPECT_FALSE((*calendars)[0].accountId.contains('/') || (*calendars)[0].accountId.contains("personal"));
    VdirCalendarStore again(vdirOptions(fixture));
    EXPECT_EQ(again.calendars()->at(2).accountId, (*calendars)[2].accountId);
}

TEST(VdirCalendarStore, ExpandsSeriesWithChangedAndLeftOutOccurrences)
{
    VdirFixture fixture;
    VdirCalendarStore store(vdirOptions(fixture));
    const QString home = calendarIdTitled(store, "Home");

    // Day of the moved occurrence: only the moved one, at its new time.
    const auto day = store.events(VdirFixture::utc(2026, 12, 14), VdirFixture::utc(2026, 12, 15));
    ASSERT_TRUE(day.ok()) << day.error().message.toStdString();
    ASSERT_EQ(day->size(), 1u);
    const CalendarStoreEvent& moved = day->front();
    EXPECT_EQ(moved.title, "Standup (moved)");
    EXPECT_EQ(moved.start, VdirFixture::utc(2026, 12, 14, 11));
    EXPECT_TRUE(moved.isDetached);
    EXPECT_TRUE(moved.isRecurring);
    EXPECT_EQ(moved.identifier, home + "/standup/RID=20261214T090000Z");
    EXPECT_EQ(moved.occurrenceDate, VdirFixture::utc(2026, 12, 14, 9));
    EXPECT_EQ(moved.externalIdentifier, "standup");

    // The week of the left-out occurrence holds none of the series.
    const auto week = store.events(VdirFixture::utc(2026, 12, 21), VdirFixture::utc(2026, 12, 28));
    ASSERT_TRUE(week.ok());
    EXPECT_EQ(titles(*week), (std::vector<QString>{"Christmas Day", "Christmas Day"}));

    // The month: 7, 14 (moved) and 28 December, in start order with the others.
    const auto month = store.events(VdirFixture::utc(2026, 12, 1), VdirFixture::utc(2027, 1, 1));
    ASSERT_TRUE(month.ok());
    EXPECT_EQ(titles(*month), (std::vector<QString>{"Standup", "Standup (moved)", "Lunch", "Offsite", "Christmas Day",
                                                    "Christmas Day", "Standup"}));
    const CalendarStoreEvent* first = findStarting(*month, VdirFixture::utc(2026, 12, 7, 9));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->identifier, home + "/standup");
    EXPECT_FALSE(first->isDetached);
    EXPECT_EQ(first->end, VdirFixture::utc(2026, 12, 7, 9, 30));
    EXPECT_EQ(first->recurrenceRule, "FREQ=WEEKLY;BYDAY=MO");

    const CalendarStoreEvent* holiday = findStarting(*month, VdirFixture::utc(2026, 12, 25));
    ASSERT_NE(holiday, nullptr);
    EXPECT_TRUE(holiday->isAllDay);
    EXPECT_EQ(holiday->end, VdirFixture::utc(2026, 12, 26));
}

TEST(VdirCalendarStore, LeavesOutSkippedCalendarsAndMarksDeclinedInvitations)
{
    VdirFixture fixture;
    VdirCalendarStore store(vdirOptions(fixture));
    const QString team = calendarIdTitled(store, "Team");
    const auto day = store.events(VdirFixture::utc(2026, 12, 16), VdirFixture::utc(2026, 12, 17), {team});
    ASSERT_TRUE(day.ok());
    ASSERT_EQ(titles(*day), std::vector<QString>{"Offsite"});
    EXPECT_TRUE(day->front().isDeclined);
    // Identifiers cover every calendar.
    const auto ids = store.eventIdentifiers(VdirFixture::utc(2026, 12, 16), VdirFixture::utc(2026, 12, 17));
    ASSERT_TRUE(ids.ok());
    EXPECT_EQ(ids->size(), 2u);
}

TEST(VdirCalendarStore, FailedReadsSayCouldNotReadNeverEmpty)
{
    VdirFixture fixture;
    VdirCalendarStore store(vdirOptions(fixture));
    const Date from = VdirFixture::utc(2026, 12, 1), to = VdirFixture::utc(2027, 1, 1);
    const auto whole = store.events(from, to);
    ASSERT_TRUE(whole.ok());
    const QString home = calendarIdTitled(store, "Home");

    // One bad file: the rest shows, the calendar is named, and nothing that lets go of local
    // state takes the read for complete.
    fixture.write("personal/work/broken.ics", "this is no calendar");
    auto partial = store.events(from, to);
    ASSERT_TRUE(partial.ok());
    EXPECT_EQ(partial->size(), whole->size());
    ASSERT_EQ(store.lastReadProblems().size(), 1);
    EXPECT_TRUE(store.lastReadProblems()[0].startsWith("Work: broken.ics")) << store.lastReadProblems()[0].toStdString();
    const auto ids = store.eventIdentifiers(from, to);
    ASSERT_FALSE(ids.ok());
    EXPECT_EQ(ids.error().code, CalendarStore::unreadableCode);
    EXPECT_TRUE(ids.error().message.contains("broken.ics"));
    EXPECT_EQ(store.hasEvent(calendarIdTitled(store, "Work") + "/gone").error().code, CalendarStore::unreadableCode);
    EXPECT_TRUE(*store.hasEvent(home + "/xmas-home"));
    QFile::remove(fixture.path("personal/work/broken.ics"));
    ASSERT_TRUE(store.eventIdentifiers(from, to).ok());
    EXPECT_TRUE(store.lastReadProblems().isEmpty());

    // A calendar folder moved aside for a moment is no calendar without events.
    QTemporaryDir elsewhere;
    const QString aside = QDir(elsewhere.path()).filePath("aside");
    ASSERT_TRUE(QDir().rename(fixture.path("personal/home"), aside));
    partial = store.events(from, to);
    ASSERT_TRUE(partial.ok());
    EXPECT_LT(partial->size(), whole->size());
    EXPECT_EQ(store.lastReadProblems().size(), 1);
    EXPECT_EQ(store.eventIdentifiers(from, to).error().code, CalendarStore::unreadableCode);
    EXPECT_EQ(store.hasEvent(home + "/xmas-home").error().code, CalendarStore::unreadableCode);
    ASSERT_TRUE(QDir().rename(aside, fixture.path("personal/home")));
    EXPECT_TRUE(store.eventIdentifiers(from, to).ok());
    EXPECT_TRUE(*store.hasEvent(home + "/xmas-home"));
    EXPECT_EQ(store.events(from, to)->size(), whole->size());

    QDir(fixture.root()).removeRecursively();
    EXPECT_EQ(store.events(from, to).error().code, CalendarStore::unreadableCode);
    EXPECT_EQ(store.hasEvent("x/y").error().code, CalendarStore::unreadableCode);

    store.setAccess(CalendarAccess::denied);
    EXPECT_EQ(store.events(from, to).error().code, CalendarStore::noAccessCode);
}

TEST(VdirCalendarStore, FindsTheFileOfAnEventByLookupOnly)
{
    VdirFixture fixture;
    VdirCalendarStore store(vdirOptions(fixture));
    const QString home = calendarIdTitled(store, "Home");
    EXPECT_EQ(store.fileForEvent(home + "/standup/RID=20261214T090000Z"), fixture.path("personal/home/weekly.ics"));
    EXPECT_EQ(store.fileForEvent(home + "/xmas-home"), fixture.path("personal/home/holiday.ics"));
    for (const char* outside : {"/../../etc/passwd", "/../work/holiday", "", "/weekly.ics"})
        EXPECT_FALSE(store.fileForEvent(home + outside).has_value()) << outside;
    EXPECT_FALSE(store.fileForEvent(calendarIdTitled(store, "Work") + "/standup").has_value());
}

TEST(VdirCalendarStore, ReadsAFileAgainOnlyWhenItChanged)
{
    VdirFixture fixture;
    VdirCalendarStore store(vdirOptions(fixture));
    const Date from = VdirFixture::utc(2026, 12, 16), to = VdirFixture::utc(2026, 12, 17);
    ASSERT_EQ(store.events(from, to)->size(), 2u);
    fixture.write("shared/team/lunch.ics",
                  VdirFixture::timed("lunch", "Long lunch", "20261216T120000Z", "20261216T140000Z"));
    const auto again = store.events(from, to);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(titles(*again), (std::vector<QString>{"Long lunch", "Offsite"}));
}

class VdirWrites : public ::testing::Test {
protected:
    VdirFixture fixture;
    VdirCalendarStore store{vdirOptions(fixture)};

    std::vector<CalendarStoreEvent> read(Date from, Date to)
    {
        // A new store reads only what the files hold.
        VdirCalendarStore fresh(vdirOptions(fixture));
        auto events = fresh.events(from, to);
        EXPECT_TRUE(events.ok());
        return events.ok() ? *events : std::vector<CalendarStoreEvent>{};
    }
    CalendarStoreEvent occurrenceOn(int month, int day)
    {
        const Date from = VdirFixture::utc(month == 1 ? 2027 : 2026, month, day);
        const auto events = store.events(from, from.addingSeconds(86400));
        for (const auto& e : events.valueOr({}))
            if (e.externalIdentifier == "standup")
                return e;
        ADD_FAILURE() << "no standup on " << month << "/" << day;
        return {};
    }
};

TEST_F(VdirWrites, ThisEventWritesAChangedOccurrenceAndKeepsTheRest)
{
    const CalendarStoreEvent dec28 = occurrenceOn(12, 28);
    CalendarEventFields fields = CalendarEventFields::of(dec28);
    fields.title = QStringLiteral("Retro");
    fields.start = dec28.start.addingSeconds(3600);
    fields.end = dec28.end.addingSeconds(3600);
    const auto saved = store.saveEvent(dec28, fields, CalendarSpan::thisEvent);
    ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
    EXPECT_TRUE(saved->isDetached);
    EXPECT_EQ(saved->title, "Retro");

    const auto month = read(VdirFixture::utc(2026, 12, 1), VdirFixture::utc(2027, 1, 12));
    EXPECT_EQ(findStarting(month, VdirFixture::utc(2026, 12, 28, 10))->title, "Retro");
    EXPECT_EQ(findStarting(month, VdirFixture::utc(2026, 12, 7, 9))->title, "Standup");
    EXPECT_EQ(findStarting(month, VdirFixture::utc(2027, 1, 4, 9))->title, "Standup");
    EXPECT_EQ(findStarting(month, VdirFixture::utc(2026, 12, 21, 9)), nullptr);

    const QByteArray text = fixture.read("personal/home/weekly.ics");
    EXPECT_TRUE(text.contains("X-FIXTURE-KEEP:kept as it is"));
    EXPECT_TRUE(text.contains("BEGIN:VTIMEZONE"));
    EXPECT_TRUE(text.contains("RECURRENCE-ID;TZID=Europe/Berlin:20261228T100000"));
}

TEST_F(VdirWrites, FutureEventsEndTheSeriesAndStartANewOne)
{
    const CalendarStoreEvent dec28 = occurrenceOn(12, 28);
    CalendarEventFields fields = CalendarEventFields::of(dec28);
    fields.title = QStringLiteral("Planning");
    const auto saved = store.saveEvent(dec28, fields, CalendarSpan::futureEvents);
    ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
    EXPECT_NE(saved->externalIdentifier, "standup");
    EXPECT_FALSE(saved->isDetached);

    const auto span = read(VdirFixture::utc(2026, 12, 1), VdirFixture::utc(2027, 1, 12));
    EXPECT_EQ(findStarting(span, VdirFixture::utc(2026, 12, 7, 9))->title, "Standup");
    EXPECT_EQ(findStarting(span, VdirFixture::utc(2026, 12, 14, 11))->title, "Standup (moved)");
    EXPECT_EQ(findStarting(span, VdirFixture::utc(2026, 12, 28, 9))->title, "Planning");
    EXPECT_EQ(findStarting(span, VdirFixture::utc(2027, 1, 4, 9))->title, "Planning");
    int standups = 0;
    for (const auto& e : span)
        standups += e.title.startsWith("Standup");
    EXPECT_EQ(standups, 2);
    // The new series keeps the zone it was written in.
    const QString file = *store.fileForEvent(saved->identifier);
    EXPECT_NE(file, fixture.path("personal/home/weekly.ics"));
    QFile newFile(file);
    ASSERT_TRUE(newFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(newFile.readAll().contains("BEGIN:VTIMEZONE"));
    EXPECT_TRUE(fixture.read("personal/home/weekly.ics").contains("UNTIL="));
}

TEST_F(VdirWrites, RemovalFollowsTheSpan)
{
    ASSERT_TRUE(store.removeEvent(occurrenceOn(12, 7), CalendarSpan::thisEvent).ok());
    auto span = read(VdirFixture::utc(2026, 12, 1), VdirFixture::utc(2027, 1, 12));
    EXPECT_EQ(findStarting(span, VdirFixture::utc(2026, 12, 7, 9)), nullptr);
    EXPECT_NE(findStarting(span, VdirFixture::utc(2026, 12, 28, 9)), nullptr);

    ASSERT_TRUE(store.removeEvent(occurrenceOn(12, 28), CalendarSpan::futureEvents).ok());
    span = read(VdirFixture::utc(2026, 12, 1), VdirFixture::utc(2027, 3, 1));
    EXPECT_EQ(findStarting(span, VdirFixture::utc(2026, 12, 28, 9)), nullptr);
    EXPECT_EQ(findStarting(span, VdirFixture::utc(2027, 1, 4, 9)), nullptr);
    EXPECT_NE(findStarting(span, VdirFixture::utc(2026, 12, 14, 11)), nullptr);

    const auto lunch = *store.eventWithIdentifier(calendarIdTitled(store, "Team") + "/lunch");
    ASSERT_TRUE(lunch.has_value());
    ASSERT_TRUE(store.removeEvent(*lunch, CalendarSpan::thisEvent).ok());
    EXPECT_FALSE(QFile::exists(fixture.path("shared/team/lunch.ics")));
}

TEST_F(VdirWrites, CreatesEventsInTheirOwnFiles)
{
    CalendarEventFields fields;
    fields.title = QStringLiteral("Dentist");
    fields.start = VdirFixture::utc(2026, 12, 17, 8);
    fields.end = VdirFixture::utc(2026, 12, 17, 9);
    fields.location = QStringLiteral("Main St; 4");
    fields.alarmOffsets = {-900};
    fields.calendarId = calendarIdTitled(store, "Work");
    const auto created = store.createEvent(fields);
    ASSERT_TRUE(created.ok()) << created.error().message.toStdString();
    EXPECT_TRUE(created->identifier.startsWith(fields.calendarId + "/"));

    const auto day = read(VdirFixture::utc(2026, 12, 17), VdirFixture::utc(2026, 12, 18));
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].title, "Dentist");
    EXPECT_EQ(day[0].location, "Main St; 4");
    EXPECT_EQ(day[0].alarmOffsets, std::vector<int>{-900});
    EXPECT_EQ(day[0].end, fields.end);

    fields.calendarId = QStringLiteral("../personal");
    EXPECT_EQ(store.createEvent(fields).error().code, CalendarStore::writeFailedCode);
}

TEST_F(VdirWrites, AllDaySeriesKeepDateSlots)
{
    fixture.write("personal/work/bins.ics",
                  "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Fixture//EN\r\nBEGIN:VEVENT\r\nUID:bins\r\n"
                  "DTSTAMP:20261201T000000Z\r\nSUMMARY:Bins\r\nDTSTART;VALUE=DATE:20261201\r\n"
                  "DTEND;VALUE=DATE:20261202\r\nRRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    const QString work = calendarIdTitled(store, "Work");
    auto onDay = [&](int day) -> std::optional<CalendarStoreEvent> {
        const auto events = store.events(VdirFixture::utc(2026, 12, day), VdirFixture::utc(2026, 12, day + 1));
        for (const auto& e : events.valueOr({}))
            if (e.externalIdentifier == "bins")
                return e;
        return std::nullopt;
    };
    const auto eighth = onDay(8);
    ASSERT_TRUE(eighth.has_value());
    EXPECT_TRUE(eighth->isAllDay);
    CalendarEventFields fields = CalendarEventFields::of(*eighth);
    fields.title = QStringLiteral("Recycling");
    const auto saved = store.saveEvent(*eighth, fields, CalendarSpan::thisEvent);
    ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
    EXPECT_EQ(saved->identifier, work + "/bins/RID=20261208");
    ASSERT_TRUE(store.removeEvent(*onDay(15), CalendarSpan::thisEvent).ok());

    const auto month = read(VdirFixture::utc(2026, 12, 1), VdirFixture::utc(2026, 12, 31));
    std::vector<QString> bins;
    for (const auto& e : month)
        if (e.externalIdentifier == "bins")
            bins.push_back(e.title + "@" + QString::number(e.start.toQDateTime().date().day()));
    EXPECT_EQ(bins, (std::vector<QString>{"Bins@1", "Recycling@8", "Bins@22", "Bins@29"}));
    EXPECT_TRUE(fixture.read("personal/work/bins.ics").contains("EXDATE;VALUE=DATE:20261215"));
}

TEST_F(VdirWrites, RefusesToRewriteAFileItCouldNotFullyRead)
{
    // An unreadable property would be lost by a rewrite.
    QByteArray text = fixture.read("shared/team/lunch.ics");
    text.replace("SUMMARY:Lunch", "SUMMARY:Lunch\r\nDTEND;VALUE=GARBAGE:nonsense");
    fixture.write("shared/team/lunch.ics", text);
    const auto lunch = *store.eventWithIdentifier(calendarIdTitled(store, "Team") + "/lunch");
    ASSERT_TRUE(lunch.has_value());
    CalendarEventFields fields = CalendarEventFields::of(*lunch);
    fields.title = QStringLiteral("Brunch");
    const auto saved = store.saveEvent(*lunch, fields, CalendarSpan::thisEvent);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().code, CalendarStore::writeFailedCode);
    EXPECT_EQ(fixture.read("shared/team/lunch.ics"), text);
}

TEST(VdirCalendarStore, TellsOfOutsideChanges)
{
    VdirFixture fixture;
    VdirCalendarStore store(vdirOptions(fixture, true));
    int changes = 0;
    store.setChangeHandler([&] { ++changes; });
    ASSERT_TRUE(store.events(VdirFixture::utc(2026, 12, 1), VdirFixture::utc(2027, 1, 1)).ok());
    fixture.write("shared/team/lunch.ics",
                  VdirFixture::timed("lunch", "Team lunch", "20261216T120000Z", "20261216T130000Z"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes > 0; }, 5000));
    const auto day = store.events(VdirFixture::utc(2026, 12, 16), VdirFixture::utc(2026, 12, 17));
    ASSERT_TRUE(day.ok());
    EXPECT_EQ(titles(*day), (std::vector<QString>{"Team lunch", "Offsite"}));
}

} // namespace tev::vdir_calendar_store_tests

namespace tev::vdir_calendar_store_tests {

TEST(VdirCalendarStoreAlarms, KeepsAlarmsItCannotShowUnlessTheSaveReplacesThem)
{
    VdirFixture fixture;
    VdirCalendarStore store(vdirOptions(fixture, true));
    fixture.write("personal/work/review.ics",
                  "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Fixture//EN\r\nBEGIN:VEVENT\r\nUID:review\r\n"
                  "DTSTAMP:20261201T000000Z\r\nSUMMARY:Review\r\nDTSTART:20261210T090000Z\r\n"
                  "DTEND:20261210T100000Z\r\n"
                  "ATTENDEE;CN=Ann:mailto:ann@example.com\r\nATTENDEE:mailto:bob@example.com\r\n"
                  "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:At\r\nTRIGGER;VALUE=DATE-TIME:20261209T080000Z\r\n"
                  "END:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    const auto day = store.events(VdirFixture::utc(2026, 12, 10), VdirFixture::utc(2026, 12, 11));
    ASSERT_TRUE(day.ok());
    std::optional<CalendarStoreEvent> review;
    for (const auto& e : *day)
        if (e.externalIdentifier == "review")
            review = e;
    ASSERT_TRUE(review);
    EXPECT_TRUE(review->alarmOffsets.empty());
    EXPECT_EQ(review->otherAlarmCount, 1);
    ASSERT_EQ(review->attendees.size(), 2u);
    EXPECT_EQ(review->attendees[0].name, QStringLiteral("Ann"));
    EXPECT_EQ(review->attendees[1].url, QStringLiteral("mailto:bob@example.com"));

    CalendarEventFields fields = CalendarEventFields::of(*review);
    fields.title = QStringLiteral("Design review");
    ASSERT_TRUE(store.saveEvent(*review, fields, CalendarSpan::thisEvent).ok());
    EXPECT_TRUE(fixture.read("personal/work/review.ics").contains("TRIGGER;VALUE=DATE-TIME:20261209T080000Z"));

    fields.replacesAlarms = true;
    fields.alarmOffsets = { -600 };
    ASSERT_TRUE(store.saveEvent(*review, fields, CalendarSpan::thisEvent).ok());
    const QByteArray text = fixture.read("personal/work/review.ics");
    EXPECT_FALSE(text.contains("20261209T080000Z"));
    EXPECT_TRUE(text.contains("TRIGGER:-PT10M"));
}

} // namespace tev::vdir_calendar_store_tests
