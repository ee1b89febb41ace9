#pragma once

#include "Platform/Calendar/CalendarStore.h"

#include <QStringList>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace tev {

class DirectoryWatcher;
namespace vdir {
struct Calendar;
struct File;
} // namespace vdir
namespace ics {
struct ParsedIdentifier;
} // namespace ics

// The calendar kept as vdir folders: under the root, one folder per account holding one folder
// per calendar (a calendar folder may also sit right under the root, without account). A
// calendar folder holds one iCalendar file per event series and, optionally, the files
// "displayname" and "color". Files are read with libical and kept parsed until their size,
// time or inode changes; writes replace a file atomically and keep everything of it they do
// not change. Only regular files inside the root are read or written (no links, no pipes),
// each up to a size limit; a file that another program changed between the read and the
// write is not replaced. A calendar or file that cannot be read is left out of `events` and
// named in `lastReadProblems`, while reads that let go of local state (`eventIdentifiers`,
// `hasEvent`) fail instead. Safe to use from several threads: one lock guards the whole store.
class VdirCalendarStore final : public CalendarStore {
public:
    struct Options {
        QString root;
        CalendarAccess access = CalendarAccess::fullAccess;
        QStringList ownerAddresses; // the person's own addresses, to find declined invitations
        // Watch the folders for changes (needs the creating thread's event loop); without
        // watching, every read checks the files again.
        bool watch = true;
    };

    explicit VdirCalendarStore(Options options);
    ~VdirCalendarStore() override;

    void setRoot(const QString& root);
    QString root() const;
    void setAccess(CalendarAccess access);
    void setOwnerAddresses(const QStringList& addresses);
    // Called with a file's path right before the store checks that the file is still as it
    // read it and replaces or removes it; tests act as another program there.
    void setReplaceHook(std::function<void(const QString&)> hook);

    CalendarAccess authorizationStatus() const override;
    Result<std::vector<CalendarStoreEvent>> events(Date from, Date to,
                                                   const QSet<QString>& skippedCalendarIds = {}) const override;
    // Answers none at once when another thread holds the store.
    std::optional<Result<std::vector<CalendarStoreEvent>>> tryEvents(Date from, Date to,
                                                                     const QSet<QString>& skippedCalendarIds = {}) const override;
    Result<QSet<QString>> eventIdentifiers(Date from, Date to) const override;
    Result<bool> hasEvent(const QString& identifier) const override;
    Result<std::optional<CalendarStoreEvent>> eventWithIdentifier(const QString& identifier) const override;
    Result<std::vector<CalendarInfo>> calendars() const override;
    std::optional<QString> defaultCalendarId() const override;
    Result<CalendarStoreEvent> createEvent(const CalendarEventFields& fields) override;
    Result<CalendarStoreEvent> saveEvent(const CalendarStoreEvent& occurrence, const CalendarEventFields& fields,
                                         CalendarSpan span) override;
    Result<void> removeEvent(const CalendarStoreEvent& occurrence, CalendarSpan span) override;
    std::optional<QString> fileForEvent(const QString& identifier) const override;
    void reset() override;
    void setChangeHandler(std::function<void()> handler) override;
    QStringList lastReadProblems() const override;
    // The candidate times the recurrence walks of the last `events` read tried.
    qint64 lastReadWork() const;

private:
    std::optional<Error> refreshLocked(bool needsAccess) const;
    std::optional<Error> scanFoldersLocked() const;
    void refreshCalendarLocked(vdir::Calendar& calendar) const;
    // `complete`: any calendar or file that cannot be read fails the read; else it is left
    // out and named in `lastReadProblems`.
    Result<std::vector<CalendarStoreEvent>> eventsLocked(Date from, Date to, const QSet<QString>& skipped,
                                                         bool complete) const;
    Result<std::optional<CalendarStoreEvent>> eventWithIdentifierLocked(const QString& identifier) const;
    // The calendar and file an identifier names, found by lookup among the scanned files.
    struct Location {
        vdir::Calendar* calendar = nullptr;
        std::shared_ptr<vdir::File> file;
    };
    // An error when the calendar, or a file of it that could not be read, might hold the event.
    Result<std::optional<Location>> locateLocked(const ics::ParsedIdentifier& identifier) const;
    // The event a write changes, with its file read afresh from disk.
    struct WriteSession;
    Result<std::unique_ptr<WriteSession>> openWriteLocked(const QString& identifier) const;
    void folderChanged(const QString& folder);

    Options m_options;
    mutable std::mutex m_mutex;
    mutable bool m_scanned = false;
    // Changes the watcher saw, kept apart so that it never waits for a long read.
    mutable std::mutex m_dirtyMutex;
    mutable std::set<QString> m_dirtyFolders;
    mutable std::vector<std::unique_ptr<vdir::Calendar>> m_calendars;
    mutable QStringList m_lastProblems;
    mutable qint64 m_lastReadWork = 0;
    std::function<void()> m_changed;
    std::function<void(const QString&)> m_replaceHook;
    std::unique_ptr<DirectoryWatcher> m_watcher;
};

} // namespace tev
