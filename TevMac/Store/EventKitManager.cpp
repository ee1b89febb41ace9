#include "TevMac/Store/EventKitManager.h"

#include "Platform/Async/Debouncer.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Store/AccountCalendarChoiceKeys.h"
#include "TevMac/Store/CalendarAccessPrompt.h"
#include "TevMac/Store/CalendarPreferences.h"
#include "TevMac/Store/CalendarReads.h"
#include "TevMac/Models/ModelText.h"

#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <algorithm>

namespace tev {

namespace {

EventKitManager* g_sharedManager = nullptr;

const QString kHiddenCalendarsKey = QString::fromLatin1(CalendarPreferenceKeys::hiddenCalendarIds);

struct ManagerDay {
    Date start;
    std::optional<Date> end;
};

ManagerDay managerDayOf(Date date)
{
    const Calendar calendar = Calendar::current();
    const Date start = calendar.startOfDay(date);
    return {start, calendar.date(CalendarComponent::day, 1, start)};
}

QColor managerCalendarColor(const std::optional<CalendarInfo>& info)
{
    if (info && QColor::isValidColorName(info->color))
        return QColor::fromString(info->color);
    return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
}

} // namespace

EventKitManager::EventKitManager(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    SleepClock& clock = m_deps.clock ? *m_deps.clock : defaultSleepClock();
    m_notice = std::make_unique<Debouncer>(
        std::chrono::milliseconds(300),
        [] { NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::CalendarEventsChanged)); }, clock);
    if (m_deps.configureStore && systemStatus(*m_deps.defaults) == CalendarAccess::fullAccess)
        m_deps.configureStore(m_deps.defaults->string(folderKey).value_or(defaultCalendarFolder()),
                              CalendarAccess::fullAccess);
    refreshAuthorizationStatus();
    QPointer<EventKitManager> self(this);
    m_deps.store->setChangeHandler([self] {
        if (self)
            self->scheduleChangeNotice();
    });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                appDidBecomeActive();
        });
}

EventKitManager::~EventKitManager()
{
    m_deps.store->setChangeHandler({});
    if (g_sharedManager == this)
        g_sharedManager = nullptr;
}

EventKitManager* EventKitManager::shared() { return g_sharedManager; }

void EventKitManager::setShared(EventKitManager* manager) { g_sharedManager = manager; }

QString EventKitManager::defaultCalendarFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("calendars"));
}

CalendarAccess EventKitManager::systemStatus(const UserDefaults& defaults)
{
    const auto answer = defaults.string(accessKey);
    if (answer == QLatin1String("granted"))
        return CalendarAccess::fullAccess;
    if (answer == QLatin1String("denied"))
        return CalendarAccess::denied;
    return CalendarAccess::notDetermined;
}

void EventKitManager::setStatus(CalendarAccess status)
{
    if (status == m_status)
        return;
    m_status = status;
    if (status != CalendarAccess::fullAccess)
        noteReadProblems({});
    emit authorizationStatusChanged(status);
}

void EventKitManager::grantAccess(const QString& folder)
{
    m_deps.defaults->set(accessKey, QStringLiteral("granted"));
    m_deps.defaults->set(folderKey, folder);
    if (m_deps.configureStore)
        m_deps.configureStore(folder, CalendarAccess::fullAccess);
    didGainAccess();
}

void EventKitManager::forgetAccessAnswer()
{
    m_deps.defaults->removeObject(accessKey);
    m_grantedThisSession = false;
    m_deniedThisSession = false;
    if (m_deps.configureStore)
        m_deps.configureStore(m_deps.defaults->string(folderKey).value_or(QString()), CalendarAccess::notDetermined);
    refreshAuthorizationStatus();
    scheduleChangeNotice();
}

std::optional<bool> EventKitManager::systemRequest()
{
    const CalendarAccess system = systemStatus(*m_deps.defaults);
    if (system != CalendarAccess::notDetermined)
        return system == CalendarAccess::fullAccess;
    if (!m_deps.prompt)
        return std::nullopt;
    const QString proposed = m_deps.defaults->string(folderKey).value_or(defaultCalendarFolder());
    const std::optional<QString> folder = m_deps.prompt->askForCalendarFolder(proposed);
    if (!folder) {
        m_deps.defaults->set(accessKey, QStringLiteral("denied"));
        if (m_deps.configureStore)
            m_deps.configureStore(QString(), CalendarAccess::denied);
        return false;
    }
    // The default folder is made on first use so that it reads as empty, not as missing.
    if (*folder == defaultCalendarFolder())
        QDir().mkpath(*folder);
    m_deps.defaults->set(accessKey, QStringLiteral("granted"));
    m_deps.defaults->set(folderKey, *folder);
    if (m_deps.configureStore)
        m_deps.configureStore(*folder, CalendarAccess::fullAccess);
    return true;
}

void EventKitManager::refreshAuthorizationStatus()
{
    const CalendarAccess system = systemStatus(*m_deps.defaults);
    CalendarAccess next = system;
    if (system == CalendarAccess::notDetermined) {
        if (m_status == CalendarAccess::fullAccess && m_grantedThisSession)
            next = CalendarAccess::fullAccess;
        else if (m_deniedThisSession)
            next = CalendarAccess::denied;
    }
    setStatus(next);
}

bool EventKitManager::requestAccess()
{
    const auto granted = systemRequest();
    if (!granted) {
        refreshAuthorizationStatus();
        return false;
    }
    if (*granted) {
        didGainAccess();
    } else {
        m_grantedThisSession = false;
        m_deniedThisSession = true;
    }
    refreshAuthorizationStatus();
    return *granted;
}

void EventKitManager::recheckAccess()
{
    const CalendarAccess before = m_status;
    const CalendarAccess system = systemStatus(*m_deps.defaults);
    if (system == CalendarAccess::denied
        || (system == CalendarAccess::notDetermined && (m_grantedThisSession || m_deniedThisSession))) {
        const auto granted = systemRequest();
        if (granted && *granted) {
            if (before == CalendarAccess::fullAccess) {
                m_grantedThisSession = true;
                m_deniedThisSession = false;
            } else {
                didGainAccess();
            }
            return;
        }
        if (granted) {
            m_grantedThisSession = false;
            m_deniedThisSession = true;
            refreshAuthorizationStatus();
            return;
        }
    }
    refreshAuthorizationStatus();
    if (before != CalendarAccess::fullAccess && m_status == CalendarAccess::fullAccess)
        didGainAccess();
}

void EventKitManager::didGainAccess()
{
    m_grantedThisSession = true;
    m_deniedThisSession = false;
    // The store forgets what it cached while it could not read; off-main readers wait for it.
    OffMainCalendarReads::withReadLock([this] { m_deps.store->reset(); });
    setStatus(CalendarAccess::fullAccess);
    scheduleChangeNotice();
}

void EventKitManager::scheduleChangeNotice() { m_notice->schedule(); }

void EventKitManager::appDidBecomeActive()
{
    recheckAccess();
    scheduleChangeNotice();
}

// ---- Reads --------------------------------------------------------------------------------

QStringList EventKitManager::hiddenIds() const
{
    return m_deps.defaults->stringArray(kHiddenCalendarsKey).value_or(QStringList());
}

ReadScope EventKitManager::readScope() const
{
    ReadScope scope;
    scope.hasAccess = m_status == CalendarAccess::fullAccess;
    const QStringList hidden = hiddenIds();
    scope.hiddenCalendarIds = QSet<QString>(hidden.begin(), hidden.end());
    scope.showDeclined = showsDeclinedEvents(*m_deps.defaults);
    return scope;
}

Result<std::vector<CalendarStoreEvent>> EventKitManager::fetchEvents(Date from, Date to) const
{
    const ReadScope scope = readScope();
    // What the read left out is taken before a read off the main thread can replace it.
    Result<std::vector<CalendarStoreEvent>> read = std::vector<CalendarStoreEvent>();
    QStringList problems;
    OffMainCalendarReads::withReadLock([&] { read = readVisibleEvents(*m_deps.store, from, to, scope, &problems); });
    if (read)
        noteReadProblems(std::move(problems));
    return read;
}

void EventKitManager::noteReadProblems(QStringList problems) const
{
    if (problems == m_readProblems)
        return;
    m_readProblems = std::move(problems);
    // Reads are the main thread's; the notice is what changed, not the manager.
    emit const_cast<EventKitManager*>(this)->calendarReadProblemsChanged();
}

std::vector<CalendarInfo> EventKitManager::calendarList() const
{
    return m_deps.store->calendars().valueOr({});
}

std::optional<CalendarInfo> EventKitManager::calendarWithId(const QString& id) const
{
    for (const CalendarInfo& info : calendarList())
        if (info.id == id)
            return info;
    return std::nullopt;
}

CalendarEvent EventKitManager::makeEvent(const CalendarStoreEvent& event) const
{
    return makeEvent(event, calendarList());
}

CalendarEvent EventKitManager::makeEvent(const CalendarStoreEvent& event, const std::vector<CalendarInfo>& calendars)
{
    std::optional<CalendarInfo> info;
    for (const CalendarInfo& calendar : calendars)
        if (calendar.id == event.calendarId)
            info = calendar;
    CalendarEvent value;
    value.id = event.identifier;
    value.title = event.hasTitle ? event.title : ModelText::localized(QStringLiteral("Untitled Event"));
    value.startDate = event.start;
    value.endDate = event.end;
    value.isAllDay = event.isAllDay;
    value.location = event.location;
    if (event.url)
        value.url = QUrl(*event.url);
    value.notes = event.notes;
    value.calendarColor = managerCalendarColor(info);
    value.calendarTitle = info ? info->title : QString();
    value.calendarId = info ? info->id : QString();
    value.isRecurring = event.isRecurring;
    value.calendarItemExternalIdentifier = event.externalIdentifier;
    value.allowsModifications = info && info->allowsModifications;
    value.isDetached = event.isDetached;
    return value;
}

Result<std::vector<CalendarEvent>> EventKitManager::events(Date from, Date to) const
{
    const auto fetched = fetchEvents(from, to);
    if (!fetched)
        return fetched.error();
    const std::vector<CalendarInfo> calendars = calendarList();
    std::vector<CalendarEvent> out;
    out.reserve(fetched->size());
    for (const CalendarStoreEvent& event : *fetched)
        out.push_back(makeEvent(event, calendars));
    return out;
}

Result<std::vector<CalendarStoreEvent>> EventKitManager::storeEventsOn(Date day) const
{
    if (m_status != CalendarAccess::fullAccess)
        return std::vector<CalendarStoreEvent>();
    const ManagerDay range = managerDayOf(day);
    if (!range.end)
        return std::vector<CalendarStoreEvent>();
    return fetchEvents(range.start, *range.end);
}

Result<std::vector<CalendarEvent>> EventKitManager::eventsOn(Date day) const
{
    const ManagerDay range = managerDayOf(day);
    if (!range.end)
        return std::vector<CalendarEvent>();
    return events(range.start, *range.end);
}

Result<QSet<QString>> EventKitManager::eventIdentifiers(Date day) const
{
    if (systemStatus(*m_deps.defaults) != CalendarAccess::fullAccess)
        return Error{CalendarStore::noAccessCode, QStringLiteral("The calendar is not accessible.")};
    const ManagerDay range = managerDayOf(day);
    if (!range.end)
        return Error{CalendarStore::unreadableCode, QStringLiteral("The day has no end.")};
    return m_deps.store->eventIdentifiers(range.start, *range.end);
}

std::optional<QString> EventKitManager::fileForEvent(const QString& identifier) const
{
    if (m_status != CalendarAccess::fullAccess)
        return std::nullopt;
    return m_deps.store->fileForEvent(identifier);
}

// ---- Writes -------------------------------------------------------------------------------

Result<CalendarStoreEvent> EventKitManager::createEvent(CalendarEventFields draft)
{
    if (m_status != CalendarAccess::fullAccess)
        return EventKitError::accessDenied();
    std::optional<CalendarInfo> chosen;
    if (!draft.calendarId.isEmpty())
        if (auto named = calendarWithId(draft.calendarId); named && named->allowsModifications)
            chosen = named;
    if (!chosen)
        chosen = defaultCalendar();
    if (!chosen)
        return EventKitError::saveFailed(ModelText::localized(QStringLiteral("there is no calendar to add it to")));
    draft.calendarId = chosen->id;
    return m_deps.store->createEvent(draft);
}

Result<CalendarStoreEvent> EventKitManager::save(const CalendarStoreEvent& occurrence, const CalendarEventFields& fields,
                                                 CalendarSpan span)
{
    if (m_status != CalendarAccess::fullAccess)
        return EventKitError::accessDenied();
    return m_deps.store->saveEvent(occurrence, fields, span);
}

Result<void> EventKitManager::remove(const CalendarStoreEvent& occurrence, CalendarSpan span)
{
    if (m_status != CalendarAccess::fullAccess)
        return EventKitError::accessDenied();
    return m_deps.store->removeEvent(occurrence, span);
}

std::optional<CalendarStoreEvent> EventKitManager::resolve(const EventOccurrenceRef& ref) const
{
    if (m_status != CalendarAccess::fullAccess)
        return std::nullopt;
    const ManagerDay range = managerDayOf(ref.start);
    if (!range.end)
        return std::nullopt;
    const auto day = m_deps.store->events(range.start, *range.end);
    if (day) {
        std::vector<EventOccurrenceResolver::Candidate> candidates;
        for (const CalendarStoreEvent& event : *day)
            candidates.push_back({event.identifier, event.start, event.isDetached});
        if (const auto index = EventOccurrenceResolver::pick(ref, candidates, Calendar::current()))
            return (*day)[*index];
    }
    const auto direct = m_deps.store->eventWithIdentifier(ref.identifier);
    if (direct && direct->has_value() && !(*direct)->isRecurring && !(*direct)->isDetached)
        return **direct;
    return std::nullopt;
}

Result<std::optional<EventOccurrenceRef>> EventKitManager::moveEvent(const EventOccurrenceRef& ref, Date day)
{
    if (m_status != CalendarAccess::fullAccess)
        return EventKitError::accessDenied();
    const auto event = resolve(ref);
    if (!event)
        return EventKitError::eventNotFound();
    const Calendar calendar = Calendar::current();
    const std::optional<int> distance =
        calendar.dateComponents({CalendarComponent::day}, calendar.startOfDay(event->start), calendar.startOfDay(day)).day;
    if (!distance || *distance == 0)
        return std::optional<EventOccurrenceRef>();
    const auto start = calendar.date(CalendarComponent::day, *distance, event->start);
    const auto end = calendar.date(CalendarComponent::day, *distance, event->end);
    if (!start || !end)
        return EventKitError::saveFailed(ModelText::localized(QStringLiteral("could not compute the moved dates")));
    const bool detached = event->isRecurring || event->isDetached;
    CalendarEventFields fields = CalendarEventFields::of(*event);
    fields.start = *start;
    fields.end = *end;
    const auto saved = m_deps.store->saveEvent(*event, fields, CalendarSpan::thisEvent);
    if (!saved)
        return saved.error();
    const QString identifier = saved->identifier.isEmpty() ? ref.identifier : saved->identifier;
    return std::optional<EventOccurrenceRef>(EventOccurrenceRef{identifier, *start, detached});
}

Result<CalendarStoreEvent> EventKitManager::duplicateEvent(const EventOccurrenceRef& ref)
{
    if (m_status != CalendarAccess::fullAccess)
        return EventKitError::accessDenied();
    const auto event = resolve(ref);
    if (!event)
        return EventKitError::eventNotFound();
    CalendarEventFields fields = CalendarEventFields::of(*event);
    fields.recurrenceRule.reset();
    const auto source = calendarWithId(event->calendarId);
    if (!source || !source->allowsModifications) {
        const auto fallback = defaultCalendar();
        fields.calendarId = fallback ? fallback->id : QString();
    }
    return m_deps.store->createEvent(fields);
}

// ---- Calendars ----------------------------------------------------------------------------

std::vector<CalendarInfo> EventKitManager::eventCalendars() const
{
    if (m_status != CalendarAccess::fullAccess)
        return {};
    std::vector<CalendarInfo> calendars = calendarList();
    std::stable_sort(calendars.begin(), calendars.end(), [](const CalendarInfo& a, const CalendarInfo& b) {
        return ModelText::compareScalars(a.title, b.title) < 0;
    });
    return calendars;
}

std::vector<AccountCalendarChoice::Candidate> EventKitManager::defaultCalendarCandidates() const
{
    std::vector<AccountCalendarChoice::Candidate> out;
    for (const CalendarInfo& info : calendarList())
        if (info.allowsModifications)
            out.push_back({info.id, info.title, info.account});
    return out;
}

std::optional<Uuid> EventKitManager::account() const
{
    return m_deps.currentAccount ? m_deps.currentAccount() : std::nullopt;
}

std::optional<QString> EventKitManager::accountDefaultCalendarKey() const
{
    const auto current = account();
    if (!current)
        return std::nullopt;
    return AccountCalendarChoiceKeys::accountDefaultKey(*current);
}

void EventKitManager::storeDefaultCalendarId(const QString& id)
{
    if (const auto key = accountDefaultCalendarKey()) {
        m_deps.defaults->set(*key, id);
        m_deps.defaults->removeObject(AccountCalendarChoiceKeys::plainDefaultKey());
    } else {
        m_deps.defaults->set(AccountCalendarChoiceKeys::plainDefaultKey(), id);
    }
}

std::optional<CalendarInfo> EventKitManager::defaultCalendar()
{
    if (m_status != CalendarAccess::fullAccess)
        return std::nullopt;
    std::optional<QString> stored;
    if (const auto key = accountDefaultCalendarKey())
        stored = m_deps.defaults->string(*key);
    if (!stored)
        stored = m_deps.defaults->string(AccountCalendarChoiceKeys::plainDefaultKey());
    if (stored)
        if (auto calendar = calendarWithId(*stored); calendar && calendar->allowsModifications)
            return calendar;
    if (const auto choice = AccountCalendarChoiceKeys::stored(account(), *m_deps.defaults)) {
        if (const auto id = AccountCalendarChoice::calendarId(*choice, defaultCalendarCandidates())) {
            if (auto calendar = calendarWithId(*id)) {
                storeDefaultCalendarId(*id);
                return calendar;
            }
        }
    }
    if (const auto fallback = m_deps.store->defaultCalendarId())
        return calendarWithId(*fallback);
    return std::nullopt;
}

void EventKitManager::setDefaultCalendar(const QString& id)
{
    storeDefaultCalendarId(id);
    if (const auto calendar = calendarWithId(id))
        AccountCalendarChoiceKeys::store({calendar->title, calendar->account}, account(), *m_deps.defaults);
}

std::optional<AccountCalendarChoice> EventKitManager::accountCalendarChoice()
{
    if (auto choice = AccountCalendarChoiceKeys::stored(account(), *m_deps.defaults))
        return choice;
    if (m_status != CalendarAccess::fullAccess)
        return std::nullopt;
    std::optional<QString> id;
    if (const auto key = accountDefaultCalendarKey())
        id = m_deps.defaults->string(*key);
    if (!id)
        id = m_deps.defaults->string(AccountCalendarChoiceKeys::plainDefaultKey());
    if (!id)
        return std::nullopt;
    const auto calendar = calendarWithId(*id);
    if (!calendar || !calendar->allowsModifications)
        return std::nullopt;
    const AccountCalendarChoice choice{calendar->title, calendar->account};
    AccountCalendarChoiceKeys::store(choice, account(), *m_deps.defaults);
    return choice;
}

void EventKitManager::adoptAccountCalendarChoice(const AccountCalendarChoice& choice)
{
    AccountCalendarChoiceKeys::store(choice, account(), *m_deps.defaults);
    if (m_status == CalendarAccess::fullAccess) {
        if (const auto id = AccountCalendarChoice::calendarId(choice, defaultCalendarCandidates())) {
            storeDefaultCalendarId(*id);
            return;
        }
    }
    if (const auto key = accountDefaultCalendarKey())
        m_deps.defaults->removeObject(*key);
    m_deps.defaults->removeObject(AccountCalendarChoiceKeys::plainDefaultKey());
}

void EventKitManager::hideCalendar(const QString& id)
{
    QStringList hidden = hiddenIds();
    if (hidden.contains(id))
        return;
    hidden.push_back(id);
    m_deps.defaults->set(kHiddenCalendarsKey, QVariant(QVariantList(hidden.begin(), hidden.end())));
}

void EventKitManager::showCalendar(const QString& id)
{
    QStringList hidden = hiddenIds();
    hidden.removeAll(id);
    m_deps.defaults->set(kHiddenCalendarsKey, QVariant(QVariantList(hidden.begin(), hidden.end())));
}

bool EventKitManager::isCalendarVisible(const QString& id) const { return !hiddenIds().contains(id); }

void EventKitManager::setCalendar(const QString& id, bool visible)
{
    if (isCalendarVisible(id) == visible)
        return;
    if (visible)
        showCalendar(id);
    else
        hideCalendar(id);
    // At once, not through the change notice's countdown: the person just flipped a switch.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::CalendarEventsChanged));
    refreshWidgets();
}

void EventKitManager::refreshWidgets() const
{
    if (m_deps.refreshWidgets)
        m_deps.refreshWidgets();
}

} // namespace tev
