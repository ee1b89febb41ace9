#include "Platform/Calendar/VdirCalendarStore.h"

#include "Platform/Calendar/DirectoryWatcher.h"
#include "Platform/Calendar/IcsEvent.h"
#include "Platform/Foundation/Uuid.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <libical/ical.h>

#include <algorithm>
#include <sys/stat.h>

namespace tev {

namespace vdir {

struct File {
    QString path;
    qint64 modifiedNs = 0;
    qint64 size = -1;
    quint64 inode = 0;
    ics::Component* calendar = nullptr;
    std::vector<ics::Series> series;
    QString error;

    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { ics::freeComponent(calendar); }
};

struct Calendar {
    CalendarInfo info;
    QString folder;
    std::map<QString, std::shared_ptr<File>> files; // by file name, so reads follow a stable order
    QHash<QString, QString> fileOfUid;
    bool dirty = true;
};

} // namespace vdir

namespace {

struct VdirStat {
    qint64 modifiedNs = 0;
    qint64 size = -1;
    quint64 inode = 0;
    bool operator==(const VdirStat&) const = default;
};

std::optional<VdirStat> vdirStat(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return VdirStat{qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, qint64(st.st_size),
                    quint64(st.st_ino)};
}

QString vdirSmallFile(const QString& folder, const char* name)
{
    QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(4096)).trimmed();
}

bool vdirIsCalendarFolder(const QDir& dir)
{
    // An account folder holds calendar folders; a calendar folder holds event files.
    return !dir.entryList({QStringLiteral("*.ics")}, QDir::Files).isEmpty()
           || dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return vdirWriteFailed(QStringLiteral("%1 cannot be read").arg(QFileInfo(path).fileName()));
    QString reason;
    fresh.calendar = ics::parseCalendar(file.readAll(), &reason);
    if (!fresh.calendar)
        return vdirWriteFailed(QStringLiteral("%1 is %2").arg(QFileInfo(path).fileName(), reason));
    if (ics::hasParseErrors(fresh.calendar))
        return vdirWriteFailed(
            QStringLiteral("%1 holds parts that cannot be read, and rewriting it would lose them").arg(
                QFileInfo(path).fileName()));
    fresh.series = ics::seriesOf(fresh.calendar);
    return std::nullopt;
}

std::optional<Error> vdirWrite(const QString& path, ics::Component* calendar)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return vdirWriteFailed(file.errorString());
    const QByteArray text = ics::serialise(calendar);
    if (file.write(text) != text.size() || !file.commit())
        return vdirWriteFailed(file.errorString());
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

void VdirCalendarStore::scanFoldersLocked() const
{
    const QDir root(m_options.root);
    std::vector<std::unique_ptr<vdir::Calendar>> found;
    auto take = [&](const QString& folder, const QString& account) {
        auto it = std::find_if(m_calendars.begin(), m_calendars.end(),
                               [&](const auto& c) { return c && c->folder == folder; });
        std::unique_ptr<vdir::Calendar> calendar = it != m_calendars.end() ? std::move(*it)
                                                                           : std::make_unique<vdir::Calendar>();
        calendar->folder = folder;
        calendar->info.id = vdirCalendarId(root.relativeFilePath(folder));
        calendar->info.account = account;
        calendar->dirty = true;
        if (m_watcher)
            m_watcher->watch(folder);
        found.push_back(std::move(calendar));
    };
    if (m_watcher)
        m_watcher->watch(root.absolutePath());
    const auto entries = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : entries) {
        const QDir dir(root.filePath(name));
        if (vdirIsCalendarFolder(dir)) {
            take(dir.absolutePath(), QString());
            continue;
        }
        if (m_watcher)
            m_watcher->watch(dir.absolutePath());
        QString account = vdirSmallFile(dir.absolutePath(), "displayname");
        if (account.isEmpty())
            account = name;
        for (const QString& inner : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            take(QDir(dir.filePath(inner)).absolutePath(), account);
    }
    m_calendars = std::move(found);
    m_scanned = true;
}

std::optional<Error> VdirCalendarStore::refreshCalendarLocked(vdir::Calendar& calendar) const
{
    const QDir dir(calendar.folder);
    if (!dir.exists())
        return vdirUnreadable(QStringLiteral("the folder %1 is gone").arg(calendar.folder));
    calendar.info.title = vdirSmallFile(calendar.folder, "displayname");
    if (calendar.info.title.isEmpty())
        calendar.info.title = dir.dirName();
    calendar.info.color = vdirColor(vdirSmallFile(calendar.folder, "color"));
    calendar.info.allowsModifications = QFileInfo(calendar.folder).isWritable();
    std::map<QString, std::shared_ptr<vdir::File>> files;
    for (const QString& name : dir.entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name)) {
        const QString path = dir.filePath(name);
        const auto stat = vdirStat(path);
        if (!stat)
            continue; // removed while listing
        auto known = calendar.files.find(name);
        if (known != calendar.files.end()
            && VdirStat{known->second->modifiedNs, known->second->size, known->second->inode} == *stat) {
            files.emplace(name, known->second);
            continue;
        }
        auto file = std::make_shared<vdir::File>();
        file->path = path;
        file->modifiedNs = stat->modifiedNs;
        file->size = stat->size;
        file->inode = stat->inode;
        QFile handle(path);
        if (!handle.open(QIODevice::ReadOnly)) {
            file->error = QStringLiteral("%1 cannot be opened").arg(name);
        } else {
            QString reason;
            file->calendar = ics::parseCalendar(handle.readAll(), &reason);
            if (!file->calendar)
                file->error = QStringLiteral("%1 is %2").arg(name, reason);
            else
                file->series = ics::seriesOf(file->calendar);
        }
        files.emplace(name, std::move(file));
    }
    calendar.files = std::move(files);
    calendar.fileOfUid.clear();
    for (const auto& [name, file] : calendar.files)
        for (const ics::Series& series : file->series)
            calendar.fileOfUid.insert(series.uid, name);
    calendar.dirty = false;
    return std::nullopt;
}

std::optional<Error> VdirCalendarStore::refreshLocked(bool needsAccess) const
{
    if (needsAccess && m_options.access != CalendarAccess::fullAccess)
        return vdirNoAccess();
    if (m_options.root.isEmpty() || !QFileInfo(m_options.root).isDir())
        return vdirUnreadable(QStringLiteral("the folder %1 is missing").arg(m_options.root));
    const QString rootPath = QDir(m_options.root).absolutePath();
    std::set<QString> dirtyFolders;
    {
        std::lock_guard dirty(m_dirtyMutex);
        dirtyFolders.swap(m_dirtyFolders);
    }
    bool rescan = !m_scanned || !m_watcher || !m_watcher->isWatching() || dirtyFolders.count(rootPath);
    for (const auto& calendar : m_calendars)
        if (dirtyFolders.count(calendar->folder))
            calendar->dirty = true;
    if (!rescan) {
        // A change in an account folder may add or remove calendars.
        for (const QString& folder : dirtyFolders)
            if (QFileInfo(folder).absolutePath() == rootPath)
                rescan = true;
    }
    if (rescan)
        scanFoldersLocked();
    for (const auto& calendar : m_calendars) {
        if (!calendar->dirty)
            continue;
        if (auto error = refreshCalendarLocked(*calendar))
            return error;
    }
    return std::nullopt;
}

Result<std::vector<CalendarStoreEvent>> VdirCalendarStore::eventsLocked(Date from, Date to,
                                                                        const QSet<QString>& skipped) const
{
    if (auto error = refreshLocked(true))
        return *error;
    std::vector<CalendarStoreEvent> out;
    for (const auto& calendar : m_calendars) {
        if (skipped.contains(calendar->info.id))
            continue;
        const ics::ExpandContext context{calendar->info.id, m_options.ownerAddresses};
        for (const auto& [name, file] : calendar->files) {
            if (!file->error.isEmpty())
                return vdirUnreadable(file->error);
            for (const ics::Series& series : file->series)
                ics::expand(series, from, to, context, out);
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const CalendarStoreEvent& a, const CalendarStoreEvent& b) { return a.start < b.start; });
    return out;
}

Result<std::vector<CalendarStoreEvent>> VdirCalendarStore::events(Date from, Date to,
                                                                  const QSet<QString>& skippedCalendarIds) const
{
    std::lock_guard lock(m_mutex);
    const ics::LocalZoneScope zone;
    return eventsLocked(from, to, skippedCalendarIds);
}

std::optional<Result<std::vector<CalendarStoreEvent>>>
VdirCalendarStore::tryEvents(Date from, Date to, const QSet<QString>& skippedCalendarIds) const
{
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return std::nullopt;
    const ics::LocalZoneScope zone;
    return eventsLocked(from, to, skippedCalendarIds);
}

Result<QSet<QString>> VdirCalendarStore::eventIdentifiers(Date from, Date to) const
{
    std::lock_guard lock(m_mutex);
    const ics::LocalZoneScope zone;
    auto events = eventsLocked(from, to, {});
    if (!events)
        return events.error();
    QSet<QString> ids;
    for (const CalendarStoreEvent& event : *events)
        ids.insert(event.identifier);
    return ids;
}

std::optional<VdirCalendarStore::Location> VdirCalendarStore::locateLocked(const QString& calendarId,
                                                                          const QString& uid) const
{
    for (const auto& calendar : m_calendars) {
        if (calendar->info.id != calendarId)
            continue;
        const auto name = calendar->fileOfUid.constFind(uid);
        if (name == calendar->fileOfUid.cend())
            return std::nullopt;
        return Location{calendar.get(), calendar->files.at(*name)};
    }
    return std::nullopt;
}

Result<std::optional<CalendarStoreEvent>> VdirCalendarStore::eventWithIdentifierLocked(const QString& identifier) const
{
    if (auto error = refreshLocked(true))
        return *error;
    const auto parsed = ics::parseIdentifier(identifier);
    if (!parsed)
        return std::optional<CalendarStoreEvent>();
    const auto location = locateLocked(parsed->calendarId, parsed->uid);
    if (!location)
        return std::optional<CalendarStoreEvent>();
    const ics::ExpandContext context{location->calendar->info.id, m_options.ownerAddresses};
    for (const ics::Series& series : location->file->series)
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
        if (calendar->info.allowsModifications)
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
    const auto location = locateLocked(parsed->calendarId, parsed->uid);
    if (!location)
        return std::nullopt;
    return location->file->path;
}

Result<CalendarStoreEvent> VdirCalendarStore::createEvent(const CalendarEventFields& fields)
{
    std::lock_guard lock(m_mutex);
    const ics::LocalZoneScope zone;
    if (auto error = refreshLocked(true))
        return *error;
    auto calendar = std::find_if(m_calendars.begin(), m_calendars.end(),
                                 [&](const auto& c) { return c->info.id == fields.calendarId; });
    if (calendar == m_calendars.end())
        return vdirWriteFailed(QStringLiteral("there is no such calendar"));
    if (!(*calendar)->info.allowsModifications)
        return vdirWriteFailed(QStringLiteral("the calendar is read-only"));
    const QString uid = Uuid::create().lowercaseString();
    QString problem;
    ics::Component* created = ics::newCalendarWithEvent(uid, fields, &problem);
    if (!created)
        return vdirWriteFailed(problem);
    const auto written = vdirWrite(QDir((*calendar)->folder).filePath(uid + QStringLiteral(".ics")), created);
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
    const auto location = read ? locateLocked(read->calendarId, read->uid) : std::nullopt;
    if (!location)
        return vdirNotFound();
    if (!location->calendar->info.allowsModifications)
        return vdirWriteFailed(QStringLiteral("the calendar is read-only"));
    session->location = *location;
    session->parsed = *read;
    if (auto error = vdirLoadFresh(location->file->path, session->fresh))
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
    QString answerId = ics::identifierFor(calendarId, parsed->uid, std::nullopt, false);
    std::optional<Date> answerSlot;
    QString problem;

    if (!series->isRecurring || !series->master) {
        ics::Component* target = series->master;
        if (!target) {
            for (ics::Component* o : series->overrides)
                if (parsed->rid && ics::identifierFor(calendarId, parsed->uid, std::nullopt, false) + QStringLiteral("/RID=") + *parsed->rid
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
        answerId = ics::identifierFor(calendarId, parsed->uid, slot, series->isAllDay);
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
        ics::Series nextSeries(newUid, nextEvent);
        problem = ics::applyFields(nextSeries, next, nextEvent, carried, true);
        if (problem.isEmpty()) {
            // The new series is written first: a failure after it leaves a duplicate, never a gap.
            if (auto error = vdirWrite(QDir(location->calendar->folder).filePath(newUid + QStringLiteral(".ics")), next)) {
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
    if (auto error = vdirWrite(location->file->path, fresh.calendar))
        return *error;
    location->calendar->dirty = true;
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
    if (ics::eventCount(fresh.calendar) == 0) {
        if (!QFile::remove(location.file->path))
            return vdirWriteFailed(QStringLiteral("%1 cannot be removed").arg(QFileInfo(location.file->path).fileName()));
        return {};
    }
    if (auto error = vdirWrite(location.file->path, fresh.calendar))
        return *error;
    return {};
}

} // namespace tev
