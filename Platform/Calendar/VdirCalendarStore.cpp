#include "Platform/Calendar/VdirCalendarStore.h"

#include "Platform/Calendar/DirectoryWatcher.h"
#include "Platform/Calendar/IcsEvent.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Uuid.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <libical/ical.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tev {

namespace vdir {

struct File {
    QString path;
    qint64 modifiedNs = 0;
    qint64 size = -1;
    quint64 inode = 0;
    ics::Component* calendar = nullptr;
    std::vector<ics::Series> series;
    QString error;    // why it could not be read; its events are left out
    QString tag;      // names the file in identifiers when another file holds the same UID

    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { ics::freeComponent(calendar); }
};

struct Calendar {
    CalendarInfo info;
    QString folder;
    std::map<QString, std::shared_ptr<File>> files; // by file name, so reads follow a stable order
    QHash<QString, QString> fileOfUid; // the first file, by name, that holds the UID
    bool dirty = true;
    // Why the calendar's folder could not be listed, or that it went missing; until it is
    // back, no read is complete.
    QString problem;
    bool missing = false;
};

} // namespace vdir

namespace {

struct VdirStat {
    qint64 modifiedNs = 0;
    qint64 size = -1;
    quint64 inode = 0;
    bool operator==(const VdirStat&) const = default;
};

VdirStat vdirStatOf(const struct stat& st)
{
    return VdirStat{qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, qint64(st.st_size), quint64(st.st_ino)};
}

QString vdirErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The bytes of a regular file inside a calendar folder, read without following a link and
// without waiting on a pipe, and only up to `limit` bytes.
struct VdirBytes {
    QByteArray bytes;
    VdirStat stat;
    QString problem; // empty when read whole
};

VdirBytes vdirReadRegular(const QString& path, qint64 limit)
{
    VdirBytes out;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        out.problem = errno == ELOOP ? QStringLiteral("is a link") : vdirErrnoText(errno);
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        out.problem = QStringLiteral("is not a regular file");
        return out;
    }
    out.stat = vdirStatOf(st);
    auto tooLarge = [&] {
        out.problem = QStringLiteral("is larger than %1 MB").arg(limit / (1024 * 1024));
        out.bytes.clear();
    };
    if (st.st_size > limit) {
        ::close(fd);
        tooLarge();
        return out;
    }
    out.bytes.reserve(qsizetype(st.st_size) + 1);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            out.problem = vdirErrnoText(errno);
            out.bytes.clear();
            break;
        }
        if (got == 0)
            break;
        out.bytes.append(buffer, got);
        if (out.bytes.size() > limit) {
            tooLarge();
            break;
        }
    }
    ::close(fd);
    return out;
}

// A folder's entries with what `lstat` says of them; none when the folder cannot be listed.
struct VdirEntry {
    QString name;
    mode_t mode = 0;
    VdirStat stat;
};

std::optional<std::vector<VdirEntry>> vdirList(const QString& folder, QString* problem)
{
    const QByteArray path = QFile::encodeName(folder);
    DIR* dir = ::opendir(path.constData());
    if (!dir) {
        *problem = vdirErrnoText(errno);
        return std::nullopt;
    }
    std::vector<VdirEntry> out;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // removed while listing
        out.push_back(VdirEntry{QFile::decodeName(name), st.st_mode, vdirStatOf(st)});
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0) {
        *problem = vdirErrnoText(error);
        return std::nullopt;
    }
    std::sort(out.begin(), out.end(), [](const VdirEntry& a, const VdirEntry& b) { return a.name < b.name; });
    return out;
}

QString vdirSmallFile(const QString& folder, const char* name)
{
    const VdirBytes read = vdirReadRegular(QDir(folder).filePath(QString::fromLatin1(name)), 4096);
    return read.problem.isEmpty() ? QString::fromUtf8(read.bytes).trimmed() : QString();
}

bool vdirIsCalendarFolder(const std::vector<VdirEntry>& entries)
{
    // An account folder holds calendar folders; a calendar folder holds event files.
    bool anyFolder = false;
    for (const VdirEntry& entry : entries) {
        if (entry.name.endsWith(QLatin1String(".ics")) && !S_ISDIR(entry.mode))
            return true;
        anyFolder = anyFolder || S_ISDIR(entry.mode);
    }
    return !anyFolder;
}

QString vdirFileTag(const QString& name)
{
    return QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
}

QString vdirCalendarId(const QString& relativePath)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(relativePath.toUtf8(), QCryptographicHash::Sha256).toHex().left(20));
}

QString vdirColor(const QString& text)
{
    // "#RRGGBB" or "#RRGGBBAA" as vdirsyncer writes it; anything else is no colour.
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}([0-9A-Fa-f]{2})?$"));
    return pattern.match(text).hasMatch() ? text.left(7).toUpper() : QString();
}

Error vdirUnreadable(const QString& what)
{
    return Error{CalendarStore::unreadableCode, QStringLiteral("The calendar could not be read: %1.").arg(what)};
}

Error vdirWriteFailed(const QString& what)
{
    return Error{CalendarStore::writeFailedCode, QStringLiteral("The calendar could not be changed: %1.").arg(what)};
}

Error vdirNotFound() { return Error{CalendarStore::notFoundCode, QStringLiteral("The event could not be found.")}; }

Error vdirNoAccess() { return Error{CalendarStore::noAccessCode, QStringLiteral("The calendar is not accessible.")}; }

// The file's text parsed afresh, for a write that must start from what is on disk.
struct VdirFresh {
    ics::Component* calendar = nullptr;
    std::vector<ics::Series> series;
    QByteArray bytes; // as read, to check that nobody changed the file before it is replaced
    VdirFresh() = default;
    VdirFresh(const VdirFresh&) = delete;
    VdirFresh& operator=(const VdirFresh&) = delete;
    ~VdirFresh() { ics::freeComponent(calendar); }
    ics::Series* find(const QString& uid)
    {
        auto it = std::find_if(series.begin(), series.end(), [&](const ics::Series& s) { return s.uid == uid; });
        return it == series.end() ? nullptr : &*it;
    }
};

std::optional<Error> vdirLoadFresh(const QString& path, VdirFresh& fresh)
{
    const QString name = QFileInfo(path).fileName();
    VdirBytes read = vdirReadRegular(path, ics::maxFileBytes);
    if (!read.problem.isEmpty())
        return vdirWriteFailed(QStringLiteral("%1 cannot be read: it %2").arg(name, read.problem));
    QString reason;
    QString notWhole;
    fresh.calendar = ics::parseCalendar(read.bytes, &reason, &notWhole);
    if (!fresh.calendar)
        return vdirWriteFailed(QStringLiteral("%1 is %2").arg(name, reason));
    if (ics::hasParseErrors(fresh.calendar))
        return vdirWriteFailed(
            QStringLiteral("%1 holds parts that cannot be read, and rewriting it would lose them").arg(name));
    if (!notWhole.isEmpty())
        return vdirWriteFailed(QStringLiteral("%1 %2, and rewriting it would lose that").arg(name, notWhole));
    fresh.bytes = std::move(read.bytes);
    fresh.series = ics::seriesOf(fresh.calendar);
    return std::nullopt;
}

// Whether the file is still exactly `expected`; none means it must not exist yet.
std::optional<Error> vdirStillAsRead(const QString& path, const std::optional<QByteArray>& expected)
{
    const QString name = QFileInfo(path).fileName();
    struct stat st {};
    const bool exists = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    if (!expected) {
        if (exists)
            return vdirWriteFailed(QStringLiteral("%1 already exists").arg(name));
        return std::nullopt;
    }
    const VdirBytes now = vdirReadRegular(path, ics::maxFileBytes);
    if (!now.problem.isEmpty() || now.bytes != *expected)
        return vdirWriteFailed(QStringLiteral("%1 was changed by another program meanwhile; try again").arg(name));
    return std::nullopt;
}

// Replaces (or, with no `expected`, creates) the file in one step, only while nobody else
// changed it since it was read.
std::optional<Error> vdirWrite(const QString& path, ics::Component* calendar, const std::optional<QByteArray>& expected,
                               const std::function<void(const QString&)>& hook)
{
    AtomicWriteOptions options;
    options.regularFileOnly = true;
    options.beforeReplace = [&] {
        if (hook)
            hook(path);
        return vdirStillAsRead(path, expected);
    };
    const auto written = writeFileAtomically(path, ics::serialise(calendar), options);
    if (!written) {
        if (written.error().code == CalendarStore::writeFailedCode)
            return written.error();
        return vdirWriteFailed(written.error().message);
    }
    return std::nullopt;
}

ics::Component* vdirNewCalendarLike(ics::Component* old)
{
    ics::Component* calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar, icalproperty_new_prodid("-//Tev//Planner//EN"));
    // The new series may name the same zones.
    for (ics::Component* zone = icalcomponent_get_first_component(old, ICAL_VTIMEZONE_COMPONENT); zone;
         zone = icalcomponent_get_next_component(old, ICAL_VTIMEZONE_COMPONENT))
        icalcomponent_add_component(calendar, icalcomponent_new_clone(zone));
    return calendar;
}

std::optional<QString> vdirRuleWithCount(const QString& rule, int count)
{
    struct icalrecurrencetype r = icalrecurrencetype_from_string(rule.toUtf8().constData());
    if (r.freq == ICAL_NO_RECURRENCE)
        return std::nullopt;
    r.count = std::max(1, count);
    char* text = icalrecurrencetype_as_string_r(&r);
    QString out = QString::fromUtf8(text ? text : "");
    icalmemory_free_buffer(text);
    return out;
}

int vdirRuleCount(const QString& rule)
{
    return icalrecurrencetype_from_string(rule.toUtf8().constData()).count;
}

} // namespace

VdirCalendarStore::VdirCalendarStore(Options options) : m_options(std::move(options))
{
    for (QString& address : m_options.ownerAddresses)
        address = address.trimmed().toLower();
    if (m_options.watch)
        m_watcher = std::make_unique<DirectoryWatcher>([this](const QString& folder) { folderChanged(folder); });
}

VdirCalendarStore::~VdirCalendarStore() = default;

void VdirCalendarStore::setRoot(const QString& root)
{
    {
        std::lock_guard lock(m_mutex);
        m_options.root = root;
    }
    reset();
}

QString VdirCalendarStore::root() const
{
    std::lock_guard lock(m_mutex);
    return m_options.root;
}

void VdirCalendarStore::setAccess(CalendarAccess access)
{
    std::lock_guard lock(m_mutex);
    m_options.access = access;
}

void VdirCalendarStore::setOwnerAddresses(const QStringList& addresses)
{
    std::lock_guard lock(m_mutex);
    m_options.ownerAddresses.clear();
    for (const QString& address : addresses)
        m_options.ownerAddresses.push_back(address.trimmed().toLower());
    // Parsed files keep what the owner's answers made of them.
    m_calendars.clear();
    m_scanned = false;
}

void VdirCalendarStore::setReplaceHook(std::function<void(const QString&)> hook)
{
    std::lock_guard lock(m_mutex);
    m_replaceHook = std::move(hook);
}

CalendarAccess VdirCalendarStore::authorizationStatus() const
{
    std::lock_guard lock(m_mutex);
    return m_options.access;
}

void VdirCalendarStore::reset()
{
    std::lock_guard lock(m_mutex);
    m_calendars.clear();
    {
        std::lock_guard dirty(m_dirtyMutex);
        m_dirtyFolders.clear();
    }
    m_scanned = false;
    if (m_watcher)
        m_watcher->forgetAll();
}

void VdirCalendarStore::setChangeHandler(std::function<void()> handler)
{
    std::lock_guard dirty(m_dirtyMutex);
    m_changed = std::move(handler);
}

void VdirCalendarStore::folderChanged(const QString& folder)
{
    std::function<void()> changed;
    {
        std::lock_guard lock(m_mutex);
        m_dirtyFolders.insert(folder);
        changed = m_changed;
    }
    if (changed)
        changed();
}

std::optional<Error> VdirCalendarStore::scanFoldersLocked() const
{
    const QDir root(m_options.root);
    QString problem;
    const auto entries = vdirList(root.absolutePath(), &problem);
    if (!entries)
        return vdirUnreadable(QStringLiteral("the folder %1 cannot be read (%2)").arg(m_options.root, problem));
    std::vector<std::unique_ptr<vdir::Calendar>> found;
    auto take = [&](const QString& folder, const QString& account, const QString& accountId) {
        auto it = std::find_if(m_calendars.begin(), m_calendars.end(),
                               [&](const auto& c) { return c && c->folder == folder; });
        std::unique_ptr<vdir::Calendar> calendar = it != m_calendars.end() ? std::move(*it)
                                                                           : std::make_unique<vdir::Calendar>();
        calendar->folder = folder;
        calendar->info.id = vdirCalendarId(root.relativeFilePath(folder));
        calendar->info.account = account;
        calendar->info.accountId = accountId;
        calendar->dirty = true;
        calendar->missing = false;
        if (m_watcher)
            m_watcher->watch(folder);
        found.push_back(std::move(calendar));
    };
    if (m_watcher)
        m_watcher->watch(root.absolutePath());
    // Only real folders count: a link could lead out of the root.
    for (const VdirEntry& entry : *entries) {
        if (!S_ISDIR(entry.mode))
            continue;
        const QString folder = root.absoluteFilePath(entry.name);
        const auto inner = vdirList(folder, &problem);
        if (!inner)
            continue; // an unreadable account folder: its calendars read as missing below
        if (vdirIsCalendarFolder(*inner)) {
            take(folder, QString(), QString());
            continue;
        }
        if (m_watcher)
            m_watcher->watch(folder);
        QString account = vdirSmallFile(folder, "displayname");
        if (account.isEmpty())
            account = entry.name;
        // The account's id is made from its folder the way calendar ids are: a hash, never
        // turned back into a path.
        const QString accountId = vdirCalendarId(root.relativeFilePath(folder));
        for (const VdirEntry& calendarEntry : *inner)
            if (S_ISDIR(calendarEntry.mode))
                take(QDir(folder).absoluteFilePath(calendarEntry.name), account, accountId);
    }
    // A calendar that was there and is gone now may be back in a moment (moved aside, a
    // folder not readable for a while): until then no read counts as complete.
    for (auto& calendar : m_calendars) {
        if (!calendar)
            continue;
        calendar->missing = true;
        calendar->problem = QStringLiteral("the folder %1 is missing or cannot be read").arg(calendar->folder);
        calendar->files.clear();
        calendar->fileOfUid.clear();
        found.push_back(std::move(calendar));
    }
    m_calendars = std::move(found);
    m_scanned = true;
    return std::nullopt;
}

void VdirCalendarStore::refreshCalendarLocked(vdir::Calendar& calendar) const
{
    calendar.dirty = false;
    if (calendar.missing)
        return;
    QString problem;
    const auto entries = vdirList(calendar.folder, &problem);
    if (!entries) {
        calendar.problem = QStringLiteral("the folder %1 cannot be read (%2)").arg(calendar.folder, problem);
        calendar.files.clear();
        calendar.fileOfUid.clear();
        return;
    }
    calendar.problem.clear();
    const QDir dir(calendar.folder);
    calendar.info.title = vdirSmallFile(calendar.folder, "displayname");
    if (calendar.info.title.isEmpty())
        calendar.info.title = dir.dirName();
    calendar.info.color = vdirColor(vdirSmallFile(calendar.folder, "color"));
    calendar.info.allowsModifications = QFileInfo(calendar.folder).isWritable();
    std::map<QString, std::shared_ptr<vdir::File>> files;
    for (const VdirEntry& entry : *entries) {
        if (!entry.name.endsWith(QLatin1String(".ics")) || entry.name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = dir.filePath(entry.name);
        auto known = calendar.files.find(entry.name);
        if (known != calendar.files.end() && S_ISREG(entry.mode)
            && VdirStat{known->second->modifiedNs, known->second->size, known->second->inode} == entry.stat) {
            files.emplace(entry.name, known->second);
            continue;
        }
        auto file = std::make_shared<vdir::File>();
        file->path = path;
        file->tag = vdirFileTag(entry.name);
        if (!S_ISREG(entry.mode)) {
            file->error = QStringLiteral("%1 is not a regular file").arg(entry.name);
            files.emplace(entry.name, std::move(file));
            continue;
        }
        const ics::ReadWork* readWork = ics::ReadWork::current();
        if (readWork && readWork->exhausted()) {
            // Read on the next turn; left uncached so that it is not taken for unreadable.
            file->error = QStringLiteral("%1 was not read: the read had too much to do").arg(entry.name);
            files.emplace(entry.name, std::move(file));
            calendar.dirty = true;
            continue;
        }
        const ics::ReadWork parseWork(ics::partWorkLimit);
        VdirBytes read = vdirReadRegular(path, ics::maxFileBytes);
        file->modifiedNs = read.stat.modifiedNs;
        file->size = read.stat.size;
        file->inode = read.stat.inode;
        if (!read.problem.isEmpty()) {
            file->error = QStringLiteral("%1 %2").arg(entry.name, read.problem);
        } else {
            QString reason;
            file->calendar = ics::parseCalendar(read.bytes, &reason);
            if (!file->calendar)
                file->error = QStringLiteral("%1 is %2").arg(entry.name, reason);
            else
                file->series = ics::seriesOf(file->calendar);
        }
        files.emplace(entry.name, std::move(file));
    }
    calendar.files = std::move(files);
    calendar.fileOfUid.clear();
    for (const auto& [name, file] : calendar.files)
        for (const ics::Series& series : file->series)
            if (!calendar.fileOfUid.contains(series.uid))
                calendar.fileOfUid.insert(series.uid, name);
}

std::optional<Error> VdirCalendarStore::refreshLocked(bool needsAccess) const
{
    if (needsAccess && m_options.access != CalendarAccess::fullAccess)
        return vdirNoAccess();
    struct stat rootStat {};
    if (m_options.root.isEmpty() || ::stat(QFile::encodeName(m_options.root).constData(), &rootStat) != 0
        || !S_ISDIR(rootStat.st_mode))
        return vdirUnreadable(QStringLiteral("the folder %1 is missing").arg(m_options.root));
    const QString rootPath = QDir(m_options.root).absolutePath();
    std::set<QString> dirtyFolders;
    {
        std::lock_guard dirty(m_dirtyMutex);
        dirtyFolders.swap(m_dirtyFolders);
    }
    bool rescan = !m_scanned || !m_watcher || !m_watcher->isWatching() || dirtyFolders.count(rootPath);
    for (const auto& calendar : m_calendars)
        if (dirtyFolders.count(calendar->folder) || !calendar->problem.isEmpty())
            calendar->dirty = true;
    if (!rescan) {
        // A change in an account folder may add or remove calendars; a missing calendar may be back.
        for (const QString& folder : dirtyFolders)
            if (QFileInfo(folder).absolutePath() == rootPath)
                rescan = true;
        for (const auto& calendar : m_calendars)
            rescan = rescan || calendar->missing;
    }
    if (rescan) {
        if (auto error = scanFoldersLocked())
            return error;
    }
    for (const auto& calendar : m_calendars)
        if (calendar->dirty)
            refreshCalendarLocked(*calendar);
    return std::nullopt;
}

Result<std::vector<CalendarStoreEvent>> VdirCalendarStore::eventsLocked(Date from, Date to, const QSet<QString>& skipped,
                                                                        bool complete) const
{
    const ics::ReadWork work(ics::readWorkLimit);
    auto finish = [&] { m_lastReadWork = work.spent(); };
    if (auto error = refreshLocked(true)) {
        finish();
        return *error;
    }
    std::vector<CalendarStoreEvent> out;
    QStringList problems;
    for (const auto& calendar : m_calendars) {
        if (skipped.contains(calendar->info.id))
            continue;
        const QString title = calendar->info.title.isEmpty() ? QFileInfo(calendar->folder).fileName() : calendar->info.title;
        auto fail = [&](const QString& why) -> std::optional<Error> {
            if (complete)
                return vdirUnreadable(QStringLiteral("%1: %2").arg(title, why));
            problems.push_back(QStringLiteral("%1: %2").arg(title, why));
            return std::nullopt;
        };
        if (!calendar->problem.isEmpty()) {
            if (auto error = fail(calendar->problem)) {
                finish();
                return *error;
            }
            continue;
        }
        const ics::ReadWork calendarWork(ics::partWorkLimit);
        ics::ExpandContext context{calendar->info.id, m_options.ownerAddresses, {}};
        for (const auto& [name, file] : calendar->files) {
            QString problem = file->error;
            const size_t mark = out.size();
            for (size_t i = 0; problem.isEmpty() && i < file->series.size(); ++i) {
                const ics::Series& series = file->series[i];
                context.fileTag = calendar->fileOfUid.value(series.uid) == name ? QString() : file->tag;
                if (const QString beyond = ics::expand(series, from, to, context, out); !beyond.isEmpty())
                    problem = QStringLiteral("%1 holds %2").arg(name, beyond);
            }
            if (problem.isEmpty())
                continue;
            // What the rest of the calendar holds still shows.
            out.resize(mark);
            if (auto error = fail(problem)) {
                finish();
                return *error;
            }
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const CalendarStoreEvent& a, const CalendarStoreEvent& b) { return a.start < b.start; });
    m_lastProblems = problems;
    finish();
    return out;
}

Result<std::vector<CalendarStoreEvent>> VdirCalendarStore::events(Date from, Date to,
                                                                  const QSet<QString>& skippedCalendarIds) const
{
    std::lock_guard lock(m_mutex);
    const ics::LocalZoneScope zone;
    return eventsLocked(from, to, skippedCalendarIds, false);
}

std::optional<Result<std::vector<CalendarStoreEvent>>>
VdirCalendarStore::tryEvents(Date from, Date to, const QSet<QString>& skippedCalendarIds) const
{
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return std::nullopt;
    const ics::LocalZoneScope zone;
    return eventsLocked(from, to, skippedCalendarIds, false);
}

QStringList VdirCalendarStore::lastReadProblems() const
{
    std::lock_guard lock(m_mutex);
    return m_lastProblems;
}

qint64 VdirCalendarStore::lastReadWork() const
{
    std::lock_guard lock(m_mutex);
    return m_lastReadWork;
}

Result<QSet<QString>> VdirCalendarStore::eventIdentifiers(Date from, Date to) const
{
    std::lock_guard lock(m_mutex);
    const ics::LocalZoneScope zone;
    // Local state is let go of only after a complete read: every calendar, every file.
    auto events = eventsLocked(from, to, {}, true);
    if (!events)
        return events.error();
    QSet<QString> ids;
    for (const CalendarStoreEvent& event : *events)
        ids.insert(event.identifier);
    return ids;
}

Result<std::optional<VdirCalendarStore::Location>> VdirCalendarStore::locateLocked(const ics::ParsedIdentifier& id) const
{
    using Found = std::optional<Location>;
    for (const auto& calendar : m_calendars) {
        if (calendar->info.id != id.calendarId)
            continue;
        // A calendar or a file that could not be read may hold the event: that is no answer.
        if (!calendar->problem.isEmpty())
            return vdirUnreadable(calendar->problem);
        if (id.fileTag.isEmpty()) {
            if (const auto name = calendar->fileOfUid.constFind(id.uid); name != calendar->fileOfUid.cend())
                return Found(Location{calendar.get(), calendar->files.at(*name)});
        } else {
            for (const auto& [name, file] : calendar->files)
                if (file->tag == id.fileTag
                    && std::any_of(file->series.begin(), file->series.end(),
                                   [&](const ics::Series& s) { return s.uid == id.uid; }))
                    return Found(Location{calendar.get(), file});
        }
        for (const auto& [name, file] : calendar->files)
            if (!file->error.isEmpty())
                return vdirUnreadable(file->error);
        return Found();
    }
    return Found();
}

Result<std::optional<CalendarStoreEvent>> VdirCalendarStore::eventWithIdentifierLocked(const QString& identifier) const
{
    if (auto error = refreshLocked(true))
        return *error;
    const auto parsed = ics::parseIdentifier(identifier);
    if (!parsed)
        return std::optional<CalendarStoreEvent>();
    const auto location = locateLocked(*parsed);
    if (!location)
        return location.error();
    if (!location->has_value())
        return std::optional<CalendarStoreEvent>();
    const Location& found = **location;
    const ics::ExpandContext context{found.calendar->info.id, m_options.ownerAddresses, parsed->fileTag};
    for (const ics::Series& series : found.file->series)
        if (series.uid == parsed->uid)
            return ics::occurrenceOf(series, parsed->rid, context);
    return std::optional<CalendarStoreEvent>();
}

Result<std::optional<CalendarStoreEvent>> VdirCalendarStore::eventWithIdentifier(const QString& identifier) const
{
    std::lock_guard lock(m_mutex);
    const ics::LocalZoneScope zone;
    return eventWithIdentifierLocked(identifier);
}

Result<bool> VdirCalendarStore::hasEvent(const QString& identifier) const
{
    std::lock_guard lock(m_mutex);
    const ics::LocalZoneScope zone;
    auto found = eventWithIdentifierLocked(identifier);
    if (!found)
        return found.error();
    return found->has_value();
}

Result<std::vector<CalendarInfo>> VdirCalendarStore::calendars() const
{
    std::lock_guard lock(m_mutex);
    const ics::LocalZoneScope zone;
    if (auto error = refreshLocked(true))
        return *error;
    std::vector<CalendarInfo> out;
    for (const auto& calendar : m_calendars)
        if (!calendar->missing)
            out.push_back(calendar->info);
    return out;
}

std::optional<QString> VdirCalendarStore::defaultCalendarId() const
{
    std::lock_guard lock(m_mutex);
    const ics::LocalZoneScope zone;
    if (refreshLocked(true))
        return std::nullopt;
    for (const auto& calendar : m_calendars)
        if (calendar->info.allowsModifications && !calendar->missing)
            return calendar->info.id;
    return std::nullopt;
}

std::optional<QString> VdirCalendarStore::fileForEvent(const QString& identifier) const
{
    std::lock_guard lock(m_mutex);
    const ics::LocalZoneScope zone;
    if (refreshLocked(true))
        return std::nullopt;
    const auto parsed = ics::parseIdentifier(identifier);
    if (!parsed)
        return std::nullopt;
    const auto location = locateLocked(*parsed);
    if (!location || !location->has_value())
        return std::nullopt;
    return (*location)->file->path;
}

Result<CalendarStoreEvent> VdirCalendarStore::createEvent(const CalendarEventFields& fields)
{
    std::lock_guard lock(m_mutex);
    const ics::LocalZoneScope zone;
    if (auto error = refreshLocked(true))
        return *error;
    auto calendar = std::find_if(m_calendars.begin(), m_calendars.end(),
                                 [&](const auto& c) { return c->info.id == fields.calendarId; });
    if (calendar == m_calendars.end() || (*calendar)->missing)
        return vdirWriteFailed(QStringLiteral("there is no such calendar"));
    if (!(*calendar)->info.allowsModifications)
        return vdirWriteFailed(QStringLiteral("the calendar is read-only"));
    const QString uid = Uuid::create().lowercaseString();
    QString problem;
    ics::Component* created = ics::newCalendarWithEvent(uid, fields, &problem);
    if (!created)
        return vdirWriteFailed(problem);
    const auto written = vdirWrite(QDir((*calendar)->folder).filePath(uid + QStringLiteral(".ics")), created, std::nullopt, m_replaceHook);
    ics::freeComponent(created);
    if (written)
        return *written;
    (*calendar)->dirty = true;
    auto event = eventWithIdentifierLocked(ics::identifierFor((*calendar)->info.id, uid, std::nullopt, false));
    if (!event)
        return event.error();
    if (!event->has_value())
        return vdirNotFound();
    return **event;
}

struct VdirCalendarStore::WriteSession {
    Location location;
    ics::ParsedIdentifier parsed;
    VdirFresh fresh;
    ics::Series* series = nullptr;
};

Result<std::unique_ptr<VdirCalendarStore::WriteSession>> VdirCalendarStore::openWriteLocked(const QString& identifier) const
{
    if (auto error = refreshLocked(true))
        return *error;
    auto session = std::make_unique<WriteSession>();
    const auto read = ics::parseIdentifier(identifier);
    if (!read)
        return vdirNotFound();
    const auto found = locateLocked(*read);
    if (!found)
        return vdirWriteFailed(found.error().message);
    if (!found->has_value())
        return vdirNotFound();
    const Location& location = **found;
    if (!location.calendar->info.allowsModifications)
        return vdirWriteFailed(QStringLiteral("the calendar is read-only"));
    session->location = location;
    session->parsed = *read;
    if (auto error = vdirLoadFresh(location.file->path, session->fresh))
        return *error;
    session->series = session->fresh.find(read->uid);
    if (!session->series)
        return vdirNotFound();
    return session;
}

Result<CalendarStoreEvent> VdirCalendarStore::saveEvent(const CalendarStoreEvent& occurrence,
                                                        const CalendarEventFields& fields, CalendarSpan span)
{
    std::lock_guard lock(m_mutex);
    const ics::LocalZoneScope zone;
    auto session = openWriteLocked(occurrence.identifier);
    if (!session)
        return session.error();
    const Location* location = &(*session)->location;
    const ics::ParsedIdentifier* parsed = &(*session)->parsed;
    VdirFresh& fresh = (*session)->fresh;
    ics::Series* series = (*session)->series;
    const QString calendarId = location->calendar->info.id;
    const Date slot = occurrence.occurrenceDate;
    const QString tag = parsed->fileTag;
    QString answerId = ics::identifierFor(calendarId, parsed->uid, std::nullopt, false, tag);
    std::optional<Date> answerSlot;
    QString problem;

    if (!series->isRecurring || !series->master) {
        ics::Component* target = series->master;
        if (!target) {
            for (ics::Component* o : series->overrides)
                if (parsed->rid
                    && ics::identifierFor(calendarId, parsed->uid, std::nullopt, false, tag) + QStringLiteral("/RID=") + *parsed->rid
                           == occurrence.identifier)
                    target = o;
            if (!target)
                return vdirNotFound();
            answerId = occurrence.identifier;
        }
        problem = ics::applyFields(*series, fresh.calendar, target, fields, target == series->master);
    } else if (span == CalendarSpan::thisEvent) {
        ics::Component* changed = ics::overrideFor(*series, fresh.calendar, slot);
        problem = ics::applyFields(*series, fresh.calendar, changed, fields, false);
        answerSlot = slot;
        answerId = ics::identifierFor(calendarId, parsed->uid, slot, series->isAllDay, tag);
    } else if (ics::occurrencesBefore(*series, slot) == 0) {
        problem = ics::applyFields(*series, fresh.calendar, series->master, fields, true);
    } else {
        // This and later occurrences: the series ends before this one and a new series
        // carries on from it with the new values.
        const QString newUid = Uuid::create().lowercaseString();
        CalendarEventFields carried = fields;
        if (const auto oldRule = occurrence.recurrenceRule; oldRule && fields.recurrenceRule == oldRule
                                                             && vdirRuleCount(*oldRule) > 0)
            carried.recurrenceRule =
                vdirRuleWithCount(*oldRule, vdirRuleCount(*oldRule) - ics::occurrencesBefore(*series, slot));
        ics::Component* next = vdirNewCalendarLike(fresh.calendar);
        ics::Component* nextEvent = ics::copyAsNewSeries(*series, newUid);
        icalcomponent_add_component(next, nextEvent);
        ics::dropExtraSlots(nextEvent, slot, true);
        ics::Series nextSeries(newUid, nextEvent);
        problem = ics::applyFields(nextSeries, next, nextEvent, carried, true);
        if (problem.isEmpty()) {
            // The new series is written first: a failure after it leaves a duplicate, never a gap.
            if (auto error = vdirWrite(QDir(location->calendar->folder).filePath(newUid + QStringLiteral(".ics")), next,
                                       std::nullopt, m_replaceHook)) {
                ics::freeComponent(next);
                return *error;
            }
        }
        ics::freeComponent(next);
        if (problem.isEmpty())
            ics::endBefore(*series, fresh.calendar, slot);
        answerId = ics::identifierFor(calendarId, newUid, std::nullopt, false);
    }
    if (!problem.isEmpty())
        return vdirWriteFailed(problem);
    location->calendar->dirty = true;
    if (auto error = vdirWrite(location->file->path, fresh.calendar, fresh.bytes, m_replaceHook))
        return *error;
    Q_UNUSED(answerSlot);
    auto event = eventWithIdentifierLocked(answerId);
    if (!event)
        return event.error();
    if (!event->has_value())
        return vdirNotFound();
    return **event;
}

Result<void> VdirCalendarStore::removeEvent(const CalendarStoreEvent& occurrence, CalendarSpan span)
{
    std::lock_guard lock(m_mutex);
    const ics::LocalZoneScope zone;
    auto session = openWriteLocked(occurrence.identifier);
    if (!session)
        return session.error();
    const Location& location = (*session)->location;
    VdirFresh& fresh = (*session)->fresh;
    ics::Series* series = (*session)->series;
    const Date slot = occurrence.occurrenceDate;
    if (!series->isRecurring || !series->master
        || (span == CalendarSpan::futureEvents && ics::occurrencesBefore(*series, slot) == 0))
        ics::removeSeries(*series, fresh.calendar);
    else if (span == CalendarSpan::thisEvent)
        ics::excludeSlot(*series, fresh.calendar, slot);
    else
        ics::endBefore(*series, fresh.calendar, slot);
    location.calendar->dirty = true;
    if (!ics::holdsItems(fresh.calendar)) {
        // Nothing but time zones is left: the file goes, unless somebody changed it meanwhile.
        if (m_replaceHook)
            m_replaceHook(location.file->path);
        if (auto changed = vdirStillAsRead(location.file->path, fresh.bytes))
            return *changed;
        if (::unlink(QFile::encodeName(location.file->path).constData()) != 0)
            return vdirWriteFailed(QStringLiteral("%1 cannot be removed").arg(QFileInfo(location.file->path).fileName()));
        return {};
    }
    if (auto error = vdirWrite(location.file->path, fresh.calendar, fresh.bytes, m_replaceHook))
        return *error;
    return {};
}

} // namespace tev
