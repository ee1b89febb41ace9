#pragma once

#include "Platform/Foundation/Date.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace tev::testing {

// A small calendar root:
//   personal/ (account "Personal")
//     home/  "Home", red: a weekly series (Berlin time, Mondays 10:00 from 7 Dec 2026) with
//            14 Dec moved to 12:00 and 21 Dec left out; Christmas Day; a declined invitation
//     work/  "Work": Christmas Day again
//   shared/  (account "shared")
//     team/  "Team": a lunch on 16 Dec
class VdirFixture {
public:
    VdirFixture()
    {
        write("personal/displayname", "Personal\n");
        write("personal/home/displayname", "Home\n");
        write("personal/home/color", "#ff0000\n");
        write("personal/home/weekly.ics", weekly());
        write("personal/home/holiday.ics", allDay("xmas-home", "Christmas Day", "20261225"));
        write("personal/home/declined.ics", declined());
        write("personal/work/displayname", "Work\n");
        write("personal/work/holiday.ics", allDay("xmas-work", "Christmas Day", "20261225"));
        write("shared/team/displayname", "Team\n");
        write("shared/team/lunch.ics", timed("lunch", "Lunch", "20261216T120000Z", "20261216T130000Z"));
    }

    QString root() const { return m_dir.path(); }
    QString path(const QString& relative) const { return QDir(m_dir.path()).filePath(relative); }
    QByteArray read(const QString& relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void write(const QString& relative, const QByteArray& text) const
    {
        const QString full = path(relative);
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile file(full);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
    }

    static Date utc(int year, int month, int day, int hour = 0, int minute = 0)
    {
        return Date::fromQDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC));
    }

    static QByteArray timed(const char* uid, const char* title, const char* start, const char* end)
    {
        return QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Fixture//EN\r\nBEGIN:VEVENT\r\nUID:") + uid
               + "\r\nDTSTAMP:20261201T000000Z\r\nSUMMARY:" + title + "\r\nDTSTART:" + start + "\r\nDTEND:" + end
               + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    }

private:
    static QByteArray allDay(const char* uid, const char* title, const char* day)
    {
        return QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Fixture//EN\r\nBEGIN:VEVENT\r\nUID:") + uid
               + "\r\nDTSTAMP:20261201T000000Z\r\nSUMMARY:" + title + "\r\nDTSTART;VALUE=DATE:" + day
               + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    }

    static QByteArray declined()
    {
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Fixture//EN\r\nBEGIN:VEVENT\r\nUID:invite\r\n"
               "DTSTAMP:20261201T000000Z\r\nSUMMARY:Offsite\r\nDTSTART:20261216T150000Z\r\nDTEND:20261216T160000Z\r\n"
               "ORGANIZER:mailto:boss@example.com\r\n"
               "ATTENDEE;PARTSTAT=ACCEPTED:mailto:boss@example.com\r\n"
               "ATTENDEE;PARTSTAT=DECLINED:mailto:Me@Example.com\r\n"
               "END:VEVENT\r\nEND:VCALENDAR\r\n";
    }

    static QByteArray weekly()
    {
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Fixture//EN\r\n"
               "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
               "BEGIN:STANDARD\r\nDTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
               "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\nEND:STANDARD\r\n"
               "BEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
               "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\nEND:DAYLIGHT\r\n"
               "END:VTIMEZONE\r\n"
               "BEGIN:VEVENT\r\nUID:standup\r\nDTSTAMP:20261201T000000Z\r\nSUMMARY:Standup\r\n"
               "X-FIXTURE-KEEP:kept as it is\r\n"
               "DTSTART;TZID=Europe/Berlin:20261207T100000\r\nDTEND;TZID=Europe/Berlin:20261207T103000\r\n"
               "RRULE:FREQ=WEEKLY;BYDAY=MO\r\nEXDATE;TZID=Europe/Berlin:20261221T100000\r\n"
               "END:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:standup\r\nDTSTAMP:20261201T000000Z\r\nSUMMARY:Standup (moved)\r\n"
               "RECURRENCE-ID;TZID=Europe/Berlin:20261214T100000\r\n"
               "DTSTART;TZID=Europe/Berlin:20261214T120000\r\nDTEND;TZID=Europe/Berlin:20261214T123000\r\n"
               "END:VEVENT\r\nEND:VCALENDAR\r\n";
    }

    QTemporaryDir m_dir;
};

} // namespace tev::testing
