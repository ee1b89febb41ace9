#include "Platform/Calendar/IcsEvent.h"
#include "Platform/Calendar/VdirCalendarStore.h"

#include "VdirFixture.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace tev::vdir_hostile_files_tests {

using testing::SmallDisk;
using testing::VdirFixture;

VdirCalendarStore::Options optionsFor(const QString& root)
{
    VdirCalendarStore::Options options;
    options.root = root;
    options.watch = false;
    return options;
}

QByteArray wrapped(const QByteArray& body)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Fixture//EN\r\n" + body + "END:VCALENDAR\r\n";
}

QByteArray event(const QByteArray& uid, const QByteArray& lines, const QByteArray& start = "DTSTART:20261216T090000Z")
{
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20261201T000000Z\r\nSUMMARY:" + uid + "\r\n" + start
           + "\r\nDURATION:PT30M\r\n" + lines + "END:VEVENT\r\n";
}

QString calendarIdTitled(const CalendarStore& store, const QString& title)
{
    for (const auto& calendar : store.calendars().valueOr({}))
        if (calendar.title == title)
            return calendar.id;
    return {};
}

std::vector<QString> titlesOf(const Result<std::vector<CalendarStoreEvent>>& events)
{
    std::vector<QString> out;
    for (const auto& e : events.valueOr({}))
        out.push_back(e.title);
    return out;
}

const CalendarStoreEvent* titled(const std::vector<CalendarStoreEvent>& events, const QString& title)
{
    for (const auto& e : events)
        if (e.title == title)
            return &e;
    return nullptr;
}

// Files shaped to make a reader work without end, each beside the fixture's calendars: the
// read answers, does at most the bounded work, shows the other calendars and names the one
// it could not read.
TEST(VdirHostileFiles, HostileShapesReadWithinBoundsAndNameTheirCalendar)
{
    const auto rule = [](const QByteArray& rrule) { return wrapped(event("hostile", "RRULE:" + rrule + "\r\n")); };
    const auto manySeries = [] {
        QByteArray body;
        for (int i = 0; i < 50; ++i)
            body += event("s" + QByteArray::number(i), "RRULE:FREQ=SECONDLY;COUNT=100000000\r\n",
                          "DTSTART:20200101T000000Z");
        return wrapped(body);
    };
    const auto secondlyZone = [] {
        return wrapped("BEGIN:VTIMEZONE\r\nTZID:Fast\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                       "RRULE:FREQ=SECONDLY\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
                       + event("hostile", "", "DTSTART;TZID=Fast:20261216T090000"));
    };
    const auto nested = [] {
        QByteArray body;
        for (int i = 0; i < 1000000; ++i)
            body += "BEGIN:X-N\r\n";
        return wrapped(event("hostile", "") + body);
    };
    const auto manyEvents = [] {
        QByteArray body;
        for (int i = 0; i < 20000; ++i)
            body += event("e" + QByteArray::number(i), "", "DTSTART:20261201T090000Z");
        return wrapped(body);
    };
    const auto longLine = [] {
        return wrapped(event("hostile", "DESCRIPTION:" + QByteArray(8 * 1024 * 1024, 'x') + "\r\n"));
    };
    struct Case {
        const char* name;
        std::function<QByteArray()> text;
        int shown; // occurrences of the file on 16 Dec; -1: the file cannot be read
    };
    const Case cases[] = {
        {"hourly on 30 February", [&] { return rule("FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30"); }, -1},
        {"minutely on 30 February", [&] { return rule("FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30"); }, -1},
        {"secondly on 30 February", [&] { return rule("FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30"); }, -1},
        {"daily on 30 February", [&] { return rule("FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30"); }, -1},
        {"second 60", [&] { return rule("FREQ=SECONDLY;BYSECOND=60"); }, -1},
        {"every week's hour on a weekday it never meets", [&] { return rule("FREQ=HOURLY;INTERVAL=168;BYDAY=TU"); }, -1},
        {"open secondly series", [&] { return rule("FREQ=SECONDLY"); }, -1},
        {"fifty long secondly series", manySeries, -1},
        {"time zone changing every second", secondlyZone, -1},
        {"a million nested components", nested, -1},
        {"an 8 MB unfolded line", longLine, 1},
        {"twenty thousand events in one file", manyEvents, 0},
        {"working hours on weekdays", [&] { return rule("FREQ=HOURLY;BYDAY=MO,TU,WE,TH,FR;BYHOUR=9,10,11"); }, 3},
        {"leap days only", [&] { return rule("FREQ=DAILY;BYMONTH=2;BYMONTHDAY=29"); }, 0},
    };
    const Date from = VdirFixture::utc(2026, 12, 16), to = VdirFixture::utc(2026, 12, 17);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VdirFixture fixture;
        fixture.write("hostile/displayname", "Hostile\n");
        fixture.write("hostile/h.ics", c.text());
        VdirCalendarStore store(optionsFor(fixture.root()));
        const auto events = store.events(from, to);
        ASSERT_TRUE(events.ok()) << events.error().message.toStdString();
        EXPECT_LE(store.lastReadWork(), ics::readWorkLimit + 8 * 86400);
        EXPECT_TRUE(titled(*events, "Lunch")) << "the other calendars show";
        int shown = 0;
        for (const auto& e : *events)
            shown += e.externalIdentifier && e.externalIdentifier->startsWith('s') ? 1
                     : e.externalIdentifier == QStringLiteral("hostile")     ? 1
                                                                               : 0;
        if (c.shown < 0) {
            EXPECT_EQ(shown, 0);
            ASSERT_EQ(store.lastReadProblems().size(), 1);
            EXPECT_TRUE(store.lastReadProblems()[0].startsWith("Hostile: h.ics")) << store.lastReadProblems()[0].toStdString();
            EXPECT_EQ(store.eventIdentifiers(from, to).error().code, CalendarStore::unreadableCode);
        } else {
            EXPECT_EQ(shown, c.shown);
            EXPECT_TRUE(store.lastReadProblems().isEmpty()) << store.lastReadProblems().join(", ").toStdString();
            EXPECT_TRUE(store.eventIdentifiers(from, to).ok());
        }
    }
}

TEST(VdirHostileFiles, ExtraDatesAreOccurrences)
{
    VdirFixture fixture;
    fixture.write("extra/e.ics",
                  wrapped(event("weekly", "RRULE:FREQ=WEEKLY;COUNT=2\r\nRDATE:20261216T150000Z,20261218T150000Z\r\n"
                                          "EXDATE:20261218T150000Z\r\n",
                                "DTSTART:20261201T100000Z")
                          + event("dated", "RDATE;VALUE=DATE-TIME:20261220T080000Z\r\n", "DTSTART:20261202T080000Z")));
    VdirCalendarStore store(optionsFor(fixture.root()));
    const auto month = store.events(VdirFixture::utc(2026, 12, 1), VdirFixture::utc(2027, 1, 1), {calendarIdTitled(store, "Home"), calendarIdTitled(store, "Work"), calendarIdTitled(store, "Team")});
    ASSERT_TRUE(month.ok());
    std::vector<QString> seen;
    for (const auto& e : *month)
        seen.push_back(e.title + "@" + QString::number(e.start.toQDateTime().toUTC().date().day()) + " "
                       + QString::number(e.start.toQDateTime().toUTC().time().hour()));
    EXPECT_EQ(seen, (std::vector<QString>{"weekly@1 10", "dated@2 8", "weekly@8 10", "weekly@16 15", "dated@20 8"}));
    for (const auto& e : *month)
        EXPECT_TRUE(e.isRecurring) << e.title.toStdString();

    // Leaving out the extra occurrence writes it out of the series.
    const CalendarStoreEvent* extra = nullptr;
    for (const auto& e : *month)
        if (e.title == "weekly" && e.start == VdirFixture::utc(2026, 12, 16, 15))
            extra = &e;
    ASSERT_TRUE(extra);
    ASSERT_TRUE(store.removeEvent(*extra, CalendarSpan::thisEvent).ok());
    const auto after = store.events(VdirFixture::utc(2026, 12, 16), VdirFixture::utc(2026, 12, 17));
    EXPECT_FALSE(titled(*after, "weekly"));
}

// A TZID names a zone of the file or of the system's list, never a file: unknown names read as
// floating times and keep their file from being rewritten.
TEST(VdirHostileFiles, TimeZoneNamesAreNeverPaths)
{
    VdirFixture fixture;
    const QString fifo = fixture.path("zone-pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        QByteArray tzid;
        Date start;
        bool rewritable;
    };
    const Case cases[] = {
        {"Europe/Berlin", VdirFixture::utc(2026, 12, 16, 9), true},
        {"US/Eastern", VdirFixture::utc(2026, 12, 16, 15), true},
        {"../../../../etc/passwd", VdirFixture::utc(2026, 12, 16, 10), false},
        {"/etc/passwd", VdirFixture::utc(2026, 12, 16, 10), false},
        {QFile::encodeName(fifo), VdirFixture::utc(2026, 12, 16, 10), false},
        {"../../../.." + QFile::encodeName(fifo), VdirFixture::utc(2026, 12, 16, 10), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tzid.toStdString());
        fixture.write("zones/z.ics", wrapped(event("zoned", "", "DTSTART;TZID=" + c.tzid + ":20261216T100000")));
        VdirCalendarStore store(optionsFor(fixture.root()));
        const auto day = store.events(VdirFixture::utc(2026, 12, 16), VdirFixture::utc(2026, 12, 17));
        ASSERT_TRUE(day.ok());
        const CalendarStoreEvent* zoned = titled(*day, "zoned");
        ASSERT_TRUE(zoned);
        EXPECT_EQ(zoned->start, c.start);
        const QByteArray before = fixture.read("zones/z.ics");
        CalendarEventFields fields = CalendarEventFields::of(*zoned);
        fields.title = QStringLiteral("renamed");
        EXPECT_EQ(store.saveEvent(*zoned, fields, CalendarSpan::thisEvent).ok(), c.rewritable);
        if (!c.rewritable) {
            EXPECT_EQ(fixture.read("zones/z.ics"), before);
        }
    }
}

TEST(VdirHostileFiles, ReadsOnlyRegularFilesInsideTheRoot)
{
    VdirFixture fixture;
    QTemporaryDir outside;
    QFile::copy(fixture.path("shared/team/lunch.ics"), QDir(outside.path()).filePath("lunch.ics"));
    ASSERT_TRUE(QFile::link(outside.path(), fixture.path("linked")));                    // a calendar folder elsewhere
    ASSERT_TRUE(QFile::link("/dev/zero", fixture.path("shared/team/zero.ics")));         // endless bytes
    ASSERT_EQ(::mkfifo(QFile::encodeName(fixture.path("personal/work/pipe.ics")).constData(), 0600), 0);
    QDir().mkpath(fixture.path("piped"));
    fixture.write("piped/p.ics", VdirFixture::timed("piped", "Piped", "20261216T080000Z", "20261216T083000Z"));
    for (const char* name : {"piped/displayname", "piped/color"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(fixture.path(name)).constData(), 0600), 0);
    {
        QFile large(fixture.path("personal/home/large.ics"));
        ASSERT_TRUE(large.open(QIODevice::WriteOnly));
        ASSERT_TRUE(large.resize(ics::maxFileBytes + 1)); // sparse: no real bytes written
    }

    VdirCalendarStore store(optionsFor(fixture.root()));
    const auto day = store.events(VdirFixture::utc(2026, 12, 16), VdirFixture::utc(2026, 12, 17));
    ASSERT_TRUE(day.ok());
    EXPECT_EQ(titlesOf(day), (std::vector<QString>{"Piped", "Lunch", "Offsite"}));
    QStringList problems = store.lastReadProblems();
    problems.sort();
    EXPECT_EQ(problems, (QStringList{"Home: large.ics is larger than 16 MB", "Team: zero.ics is not a regular file",
                                     "Work: pipe.ics is not a regular file"}));
    std::vector<QString> calendars;
    for (const auto& calendar : store.calendars().valueOr({}))
        calendars.push_back(calendar.title);
    EXPECT_EQ(calendars, (std::vector<QString>{"Home", "Work", "piped", "Team"}));
}

class VdirFileWrites : public ::testing::Test {
protected:
    VdirFixture fixture;
    VdirCalendarStore::Options options = optionsFor(fixture.root());

    static std::optional<CalendarStoreEvent> only(const CalendarStore& store, const QString& title)
    {
        const auto day = store.events(VdirFixture::utc(2026, 12, 16), VdirFixture::utc(2026, 12, 17));
        const CalendarStoreEvent* found = day.ok() ? titled(*day, title) : nullptr;
        return found ? std::optional<CalendarStoreEvent>(*found) : std::nullopt;
    }
};

TEST_F(VdirFileWrites, OneUidInTwoFilesIsTwoEvents)
{
    fixture.write("shared/team/copy.ics", VdirFixture::timed("lunch", "Lunch copy", "20261216T130000Z", "20261216T140000Z"));
    VdirCalendarStore store(options);
    const auto original = only(store, "Lunch");
    const auto copy = only(store, "Lunch copy");
    ASSERT_TRUE(original && copy);
    EXPECT_NE(original->identifier, copy->identifier);
    EXPECT_EQ(store.fileForEvent(copy->identifier), fixture.path("shared/team/copy.ics"));
    EXPECT_EQ(store.eventWithIdentifier(copy->identifier)->value().title, "Lunch copy");

    const QByteArray lunchBefore = fixture.read("shared/team/lunch.ics");
    CalendarEventFields fields = CalendarEventFields::of(*copy);
    fields.title = QStringLiteral("Copy renamed");
    const auto saved = store.saveEvent(*copy, fields, CalendarSpan::thisEvent);
    ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
    EXPECT_EQ(saved->identifier, copy->identifier);
    EXPECT_EQ(fixture.read("shared/team/lunch.ics"), lunchBefore);
    EXPECT_TRUE(fixture.read("shared/team/copy.ics").contains("Copy renamed"));

    ASSERT_TRUE(store.removeEvent(*copy, CalendarSpan::thisEvent).ok());
    EXPECT_EQ(fixture.read("shared/team/lunch.ics"), lunchBefore);
    EXPECT_FALSE(QFile::exists(fixture.path("shared/team/copy.ics")));
}

TEST_F(VdirFileWrites, RewritesKeepWhatTheyDoNotShow)
{
    // Removing the file's last event keeps the to-do beside it.
    fixture.write("shared/team/mixed.ics",
                  wrapped(event("meeting", "") + "BEGIN:VTODO\r\nUID:task\r\nSUMMARY:Task\r\nEND:VTODO\r\n"));
    // Components the parser does not keep (unknown, or newer than it) make the file read-only.
    const QByteArray located = wrapped("BEGIN:X-EXTRA\r\nX-A:1\r\nEND:X-EXTRA\r\n"
                                       + event("placed", "BEGIN:VLOCATION\r\nUID:room\r\nNAME:Room 1\r\nEND:VLOCATION\r\n"));
    fixture.write("shared/team/placed.ics", located);
    VdirCalendarStore store(options);

    const auto meeting = only(store, "meeting");
    ASSERT_TRUE(meeting);
    ASSERT_TRUE(store.removeEvent(*meeting, CalendarSpan::thisEvent).ok());
    const QByteArray mixed = fixture.read("shared/team/mixed.ics");
    EXPECT_TRUE(mixed.contains("BEGIN:VTODO")) << mixed.toStdString();
    EXPECT_FALSE(mixed.contains("meeting"));

    const auto placed = only(store, "placed");
    ASSERT_TRUE(placed);
    CalendarEventFields fields = CalendarEventFields::of(*placed);
    fields.title = QStringLiteral("moved");
    const auto saved = store.saveEvent(*placed, fields, CalendarSpan::thisEvent);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().code, CalendarStore::writeFailedCode);
    EXPECT_FALSE(store.removeEvent(*placed, CalendarSpan::thisEvent).ok());
    EXPECT_EQ(fixture.read("shared/team/placed.ics"), located);
}

TEST_F(VdirFileWrites, AnotherProgramsEditBetweenReadAndReplaceIsNeverLost)
{
    int outsideEdits = 0;
    VdirCalendarStore store(options);
    store.setReplaceHook([&](const QString& path) {
        if (!path.endsWith("lunch.ics"))
            return;
        ++outsideEdits;
        const QByteArray title = "Edited outside " + QByteArray::number(outsideEdits);
        fixture.write("shared/team/lunch.ics", VdirFixture::timed("lunch", title.constData(), "20261216T120000Z", "20261216T130000Z"));
    });
    const auto lunch = only(store, "Lunch");
    ASSERT_TRUE(lunch);
    CalendarEventFields fields = CalendarEventFields::of(*lunch);
    fields.title = QStringLiteral("Ours");
    const auto saved = store.saveEvent(*lunch, fields, CalendarSpan::thisEvent);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().code, CalendarStore::writeFailedCode);
    EXPECT_TRUE(saved.error().message.contains("changed by another program"));
    EXPECT_TRUE(fixture.read("shared/team/lunch.ics").contains("Edited outside 1"));

    const auto edited = only(store, "Edited outside 1");
    ASSERT_TRUE(edited);
    EXPECT_FALSE(store.removeEvent(*edited, CalendarSpan::thisEvent).ok());
    EXPECT_TRUE(fixture.read("shared/team/lunch.ics").contains("Edited outside 2"));
    EXPECT_EQ(outsideEdits, 2);
    EXPECT_EQ(QDir(fixture.path("shared/team")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"displayname", "lunch.ics"}));
}

TEST(VdirFullDisk, WritesFailClearlyAndLeaveEveryFileAsItWas)
{
    SmallDisk disk(256);
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    const QByteArray lunch = VdirFixture::timed("lunch", "Lunch", "20261216T120000Z", "20261216T130000Z");
    const QByteArray both = wrapped(event("first", "") + event("second", ""));
    QDir().mkpath(disk.path("team"));
    for (const auto& [name, text] : {std::pair{"team/lunch.ics", lunch}, std::pair{"team/both.ics", both}}) {
        QFile file(disk.path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    VdirCalendarStore store(optionsFor(disk.path()));
    const auto day = store.events(VdirFixture::utc(2026, 12, 16), VdirFixture::utc(2026, 12, 17));
    ASSERT_TRUE(day.ok());
    const CalendarStoreEvent* event = titled(*day, "Lunch");
    const CalendarStoreEvent* first = titled(*day, "first");
    ASSERT_TRUE(event && first);

    disk.fill();
    CalendarEventFields fields = CalendarEventFields::of(*event);
    fields.title = QStringLiteral("Renamed");
    EXPECT_EQ(store.saveEvent(*event, fields, CalendarSpan::thisEvent).error().code, CalendarStore::writeFailedCode);
    EXPECT_FALSE(store.removeEvent(*first, CalendarSpan::thisEvent).ok());
    fields.calendarId = event->calendarId;
    EXPECT_FALSE(store.createEvent(fields).ok());

    auto read = [&](const char* name) {
        QFile file(disk.path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_EQ(read("team/lunch.ics"), lunch);
    EXPECT_EQ(read("team/both.ics"), both);
    EXPECT_EQ(QDir(disk.path("team")).entryList(QDir::Files | QDir::Hidden), (QStringList{"both.ics", "lunch.ics"}));
    disk.makeRoom();
    EXPECT_TRUE(store.saveEvent(*event, fields, CalendarSpan::thisEvent).ok());
}

} // namespace tev::vdir_hostile_files_tests
