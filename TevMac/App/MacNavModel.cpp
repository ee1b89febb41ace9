#include "TevMac/App/MacNavModel.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "TevMac/App/MacMainWindow.h"
#include "TevMac/App/MacNavigationShared.h"
#include "TevMac/Kit/MacWindowColumns.h"
#include "TevMac/Store/LateCheckoutHour.h"

namespace tev {

namespace {

MacNavModel*& sharedNavModel()
{
    static MacNavModel* model = nullptr;
    return model;
}

std::optional<MacNotesScope> navShelfOf(MacPlace place)
{
    switch (place) {
    case MacPlace::notes: return MacNotesScope::active;
    case MacPlace::notesArchived: return MacNotesScope::archived;
    case MacPlace::notesDeleted: return MacNotesScope::deleted;
    default: return std::nullopt;
    }
}

bool navSchemePasses(const QUrl& url, const QString& scheme)
{
    const QString s = url.scheme();
    if (s.isEmpty())
        return false;
    return s.compare(scheme, Qt::CaseInsensitive) == 0 || s.compare(QLatin1String("tev"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool MacNavContext::isSettingsSection(const QString& raw) const
{
    return raw == MacNavModel::generalSection || raw == MacNavModel::sendNoteSection;
}

int MacNavContext::lateCheckoutHour() const { return tev::lateCheckoutHour(); }

MacNavModel& MacNavModel::shared() { return macRequireShared(sharedNavModel(), "MacNavModel::shared()"); }

void MacNavModel::setShared(MacNavModel* model) { sharedNavModel() = model; }

MacNavModel::MacNavModel(MacNavContext* context, QObject* parent) : QObject(parent)
{
    setContext(context);
    mainWindowHoldsSheet = [] {
        const MacMainWindow* holder = MacMainWindow::sharedIfAny();
        return holder && windowHoldsSheet(holder->window());
    };
}

MacNavModel::~MacNavModel()
{
    if (sharedNavModel() == this)
        sharedNavModel() = nullptr;
}

void MacNavModel::setContext(MacNavContext* context)
{
    if (!context) {
        if (!m_defaultContext)
            m_defaultContext = std::make_unique<MacNavContext>();
        context = m_defaultContext.get();
    }
    m_context = context;
}

// ---- Moves ----------------------------------------------------------------------------

void MacNavModel::go(MacPlace wanted)
{
    MacPlace target = MacPlaces::folded(wanted);
    if (wanted == MacPlace::countdowns || wanted == MacPlace::countdownsPast) {
        if (!m_context->isTabLocked(LockableTab::goals))
            setGoalsColumnRequest(GoalKind::countdown);
    }
    if (m_place == target)
        return;
    setHasMovedSinceLaunch(true);
    if (target == MacPlace::settings)
        setPlaceBeforeSettings(m_place);
    std::optional<MacNotesScope> lastShelf;
    if (auto it = m_remembered.constFind(MacRailItem::notes); it != m_remembered.cend())
        lastShelf = navShelfOf(it.value());
    if (m_heldOpenNoteId && !MacPlaces::isNotesPlace(target))
        setHeldOpenNoteId(std::nullopt);
    const bool oneDaySwap = (m_place == MacPlace::calendarToday && target == MacPlace::calendarTimeline)
        || (m_place == MacPlace::calendarTimeline && target == MacPlace::calendarToday);
    oneDayHandoff = oneDaySwap ? oneDayLensDay : std::nullopt;
    setPreviousPlace(m_place);
    setMovedAt(Clock::current().now());
    m_place = target;
    emit changed(Field::place);
    if (target == MacPlace::settings)
        return;
    const MacRailItem item = *MacPlaces::railItem(target);
    m_remembered.insert(item, target);
    emit changed(Field::remembered);
    m_context->setSelectedTab(MacRailItems::index(item));
    const auto shelf = navShelfOf(target);
    if (shelf && lastShelf && *lastShelf != *shelf)
        m_context->resetNotesForShelfChange();
}

void MacNavModel::leaveSettings()
{
    if (m_place != MacPlace::settings)
        return;
    go(m_placeBeforeSettings.value_or(MacPlace::calendarToday));
}

std::optional<MacPlace> MacNavModel::placeJustLeft(MacRailItem item) const
{
    if (!m_previousPlace || !m_movedAt)
        return std::nullopt;
    if (Clock::current().now().secondsSince(*m_movedAt) >= 0.5)
        return std::nullopt;
    if (*m_previousPlace == m_place)
        return std::nullopt;
    if (MacPlaces::railItem(*m_previousPlace) == item && MacPlaces::railItem(m_place) == item)
        return m_previousPlace;
    return std::nullopt;
}

MacNotesScope MacNavModel::notesScope() const
{
    if (const auto shelf = navShelfOf(m_place))
        return *shelf;
    const MacPlace landing = MacRailItems::landingPlace(MacRailItem::notes, m_remembered);
    return navShelfOf(landing).value_or(MacNotesScope::active);
}

void MacNavModel::reset()
{
    setRemembered({});
    setGoalsFrontColumn(GoalKind::goal);
    oneDayLensDay.reset();
    setPlaceBeforeSettings(std::nullopt);
    setSettingsSection(generalSection);
    setSettingsSectionChosen(false);
    setSettingsPageRequested(false);
    setPendingFeedbackOpen(false);
    for (MacRailItem item : MacRailItems::all())
        clearRequests(item);
    setHeldOpenNoteId(std::nullopt);
    go(MacPlace::calendarToday);
}

// ---- Gate and requests ------------------------------------------------------------------

bool MacNavModel::shellCommandsAreLive() const
{
    if (m_context->isAppLocked())
        return false;
    if (!m_shellIsUp && !m_context->hasCompletedOnboarding())
        return false;
    return !m_context->isLoadingPostAuthContent();
}

bool MacNavModel::windowIsOpen() const
{
    return shellCommandsAreLive() && !(mainWindowHoldsSheet && mainWindowHoldsSheet());
}

void MacNavModel::calendarRequest(void (MacNavModel::*raise)(const bool&))
{
    if (!windowIsOpen())
        return;
    leaveSettings();
    if (!MacPlaces::isCalendarPlace(m_place) && windowIsOpen())
        go(MacRailItems::landingPlace(MacRailItem::calendar, m_remembered));
    if (!m_context->isTabLocked(LockableTab::today))
        (this->*raise)(true);
}

void MacNavModel::requestNewTodo() { calendarRequest(&MacNavModel::setQuickAddTodoRequested); }

void MacNavModel::requestNewEvent() { calendarRequest(&MacNavModel::setNewEventRequested); }

bool MacNavModel::moveForRequest(MacPlace place, LockableTab section)
{
    if (!windowIsOpen())
        return false;
    go(place);
    return !m_context->isTabLocked(section);
}

void MacNavModel::requestNewNote()
{
    if (moveForRequest(MacPlace::notes, LockableTab::notes))
        setCreateNoteRequested(true);
}

void MacNavModel::requestNewFolder()
{
    if (moveForRequest(MacPlace::notes, LockableTab::notes))
        m_context->beginNewFolderNaming(m_context->openFolderId());
}

void MacNavModel::requestJournalEntry()
{
    if (moveForRequest(MacPlace::journalToday, LockableTab::journal))
        setWriteJournalEntryRequested(true);
}

void MacNavModel::requestNewHabit()
{
    if (moveForRequest(MacPlace::habitsToday, LockableTab::habits))
        setQuickAddHabitRequested(true);
}

void MacNavModel::requestNewGoal()
{
    if (moveForRequest(MacPlace::goals, LockableTab::goals)) {
        setGoalsColumnRequest(GoalKind::goal);
        setQuickAddGoalRequested(true);
    }
}

void MacNavModel::requestNewCountdown()
{
    if (moveForRequest(MacPlace::countdowns, LockableTab::goals))
        setQuickAddCountdownRequested(true);
}

void MacNavModel::requestGoToDate()
{
    if (!windowIsOpen() || !MacPlaces::isCalendarPlace(m_place))
        return;
    if (m_context->isTabLocked(LockableTab::today))
        return;
    ++m_goToDateTick;
    emit changed(Field::goToDateTick);
}

void MacNavModel::requestNotesSearch()
{
    if (!windowIsOpen())
        return;
    leaveSettings();
    if (!MacPlaces::isNotesPlace(m_place))
        go(MacPlace::notes);
    if (m_context->isTabLocked(LockableTab::notes))
        return;
    if (m_columns)
        m_columns->setHidden(MacWindowColumns::Column::noteList, false);
    setFocusNotesSearchRequested(true);
}

void MacNavModel::openCalendarDay(Date day, std::optional<QUuid> selecting)
{
    if (!windowIsOpen())
        return;
    leaveSettings();
    go(m_place == MacPlace::calendarTimeline ? MacPlace::calendarTimeline : MacPlace::calendarToday);
    if (m_context->isTabLocked(LockableTab::today))
        return;
    setCalendarDayRequest(day);
    setCalendarSelectionRequest(selecting);
}

void MacNavModel::openJournalDay(Date day)
{
    if (!moveForRequest(MacPlace::journalToday, LockableTab::journal))
        return;
    const Calendar calendar = Calendar::current();
    const Date now = Clock::current().now();
    Date journalToday = calendar.startOfDay(now);
    if (calendar.component(CalendarComponent::hour, now) < m_context->lateCheckoutHour()) {
        if (const auto yesterday = calendar.date(CalendarComponent::day, -1, journalToday))
            journalToday = calendar.startOfDay(*yesterday);
    }
    if (calendar.startOfDay(day) < journalToday)
        setJournalDayRequest(day);
}

void MacNavModel::openNote(const QUuid& noteId, bool archived)
{
    if (!windowIsOpen())
        return;
    if (!moveForRequest(archived ? MacPlace::notesArchived : MacPlace::notes, LockableTab::notes)) {
        setHeldOpenNoteId(noteId);
        return;
    }
    setHeldOpenNoteId(std::nullopt);
    setPendingOpenNoteId(noteId);
}

void MacNavModel::requestFeedback()
{
    if (!windowIsOpen())
        return;
    setPendingFeedbackOpen(true);
    if (!windowIsOpen())
        return;
    requestSettings(sendNoteSection);
    go(MacPlace::settings);
}

void MacNavModel::goToRailItem(MacRailItem item, const std::function<void()>& reselect)
{
    if (!windowIsOpen())
        return;
    if (MacPlaces::railItem(m_place) == item) {
        if (reselect) {
            reselect();
            return;
        }
        const MacPlace home = MacRailItems::places(item).constFirst();
        if (m_place != home)
            go(home);
        return;
    }
    go(MacRailItems::landingPlace(item, m_remembered));
}

void MacNavModel::openRailItem(MacRailItem item)
{
    if (!windowIsOpen())
        return;
    go(MacRailItems::landingPlace(item, m_remembered));
}

void MacNavModel::requestSettings(const QString& section)
{
    setSettingsSection(section);
    setSettingsSectionChosen(true);
    setSettingsPageRequested(true);
}

void MacNavModel::settingsRequestConsumed()
{
    setSettingsSection(generalSection);
    setSettingsSectionChosen(false);
    setSettingsPageRequested(false);
}

void MacNavModel::restoreSettingsSection(const std::optional<QString>& rawValue)
{
    if (m_settingsSectionChosen)
        return;
    setSettingsSection(rawValue && m_context->isSettingsSection(*rawValue) ? *rawValue : generalSection);
    setSettingsSectionChosen(true);
}

void MacNavModel::restoreHeldNote(LockableTab unlockedTab)
{
    if (unlockedTab != LockableTab::notes || !m_heldOpenNoteId)
        return;
    const QUuid id = *m_heldOpenNoteId;
    setHeldOpenNoteId(std::nullopt);
    if (MacPlaces::isNotesPlace(m_place) && !m_context->isTabLocked(LockableTab::notes))
        setPendingOpenNoteId(id);
}

void MacNavModel::clearRequests(MacRailItem item)
{
    switch (item) {
    case MacRailItem::calendar:
        setQuickAddTodoRequested(false);
        setNewEventRequested(false);
        setCalendarDayRequest(std::nullopt);
        setCalendarSelectionRequest(std::nullopt);
        oneDayHandoff.reset();
        break;
    case MacRailItem::habits:
        setQuickAddHabitRequested(false);
        setHabitSelectionRequest(std::nullopt);
        break;
    case MacRailItem::goals:
        setQuickAddGoalRequested(false);
        setQuickAddCountdownRequested(false);
        setGoalSelectionRequest(std::nullopt);
        setGoalsColumnRequest(std::nullopt);
        break;
    case MacRailItem::notes:
        setCreateNoteRequested(false);
        setFocusNotesSearchRequested(false);
        setPendingOpenNoteId(std::nullopt);
        setPendingOpenFolderId(std::nullopt);
        setPendingFocusTitleNoteId(std::nullopt);
        break;
    case MacRailItem::journal:
        setWriteJournalEntryRequested(false);
        setJournalDayRequest(std::nullopt);
        break;
    }
}

bool isAppNavigationURL(const QUrl& url, const QString& scheme)
{
    return navSchemePasses(url, scheme) && url.host().compare(QLatin1String("update"), Qt::CaseInsensitive) != 0;
}

bool isUpdateURL(const QUrl& url, const QString& scheme)
{
    return navSchemePasses(url, scheme) && url.host().compare(QLatin1String("update"), Qt::CaseInsensitive) == 0;
}

} // namespace tev
