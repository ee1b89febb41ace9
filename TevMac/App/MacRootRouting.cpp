#include "TevMac/App/MacRootRouting.h"

#include "Platform/Foundation/BuildConfiguration.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacQuitSheets.h"
#include "TevMac/Kit/MacSheet.h"
#include "TevMac/Store/LateCheckoutHour.h"

#include <QApplication>

namespace tev {

namespace {

const QString routingPlaceKey = QStringLiteral("macSelectedPlace");

std::optional<LockableTab> routingTabOf(MacPlace place)
{
    switch (MacPlaces::railItem(place).value_or(MacRailItem::calendar)) {
    case MacRailItem::habits: return LockableTab::habits;
    case MacRailItem::goals: return LockableTab::goals;
    case MacRailItem::notes: return LockableTab::notes;
    case MacRailItem::journal: return LockableTab::journal;
    case MacRailItem::calendar: break;
    }
    return std::nullopt;
}

} // namespace

std::optional<MacWidgetLinkRoute> MacWidgetLinkRoute::parse(const QUrl& url, const QString& scheme, Date openDay)
{
    const QString urlScheme = url.scheme().toLower();
    if (urlScheme != scheme.toLower() && urlScheme != QStringLiteral("tev"))
        return std::nullopt;
    const QString host = url.host().toLower();
    const QStringList path = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString first = path.value(0);
    using K = Kind;
    if (host == QStringLiteral("todos") && first == QStringLiteral("day")) {
        Date day = openDay;
        if (path.size() > 1) {
            const QDate date = QDate::fromString(path[1], Qt::ISODate);
            if (!date.isValid())
                return std::nullopt;
            const auto parsed = Calendar::current().date(date.year(), date.month(), date.day());
            if (!parsed)
                return std::nullopt;
            day = *parsed;
        }
        return MacWidgetLinkRoute {K::calendarDay, day, {}};
    }
    if (host == QStringLiteral("habits")) {
        if (path.isEmpty())
            return MacWidgetLinkRoute {K::habitsToday, {}, {}};
        if (first == QStringLiteral("new"))
            return MacWidgetLinkRoute {K::newHabit, {}, {}};
        if (const auto id = Uuid::fromString(first))
            return MacWidgetLinkRoute {K::habit, {}, id};
        return std::nullopt;
    }
    if (host == QStringLiteral("goal")) {
        if (const auto id = Uuid::fromString(first))
            return MacWidgetLinkRoute {K::goal, {}, id};
        return std::nullopt;
    }
    if (host == QStringLiteral("goals") && first == QStringLiteral("new"))
        return MacWidgetLinkRoute {K::newGoal, {}, {}};
    if (host == QStringLiteral("countdowns") && first == QStringLiteral("new"))
        return MacWidgetLinkRoute {K::newCountdown, {}, {}};
    if (host == QStringLiteral("notes") && path.isEmpty())
        return MacWidgetLinkRoute {K::notes, {}, {}};
    return std::nullopt;
}

std::optional<MacAccountWall> MacRootRoutingRule::wall(const WallFacts& facts)
{
    if (facts.putAwayForQuit || facts.isLocked)
        return std::nullopt;
    if (facts.sessionEndedPendingReauth)
        return MacAccountWall::sessionEnded;
    if (facts.showingMEKReauth)
        return MacAccountWall::encryptionKey;
    return std::nullopt;
}

MacPlace MacRootRoutingRule::restoredPlace(const std::optional<QString>& stored, const std::function<bool(LockableTab)>& sectionLocked)
{
    MacPlace target = MacPlace::calendarToday;
    if (stored) {
        if (const auto place = MacPlaces::fromRawValue(*stored)) {
            if (MacPlaces::isCalendarPlace(*place) || *place == MacPlace::settings) {
                target = *place;
            } else {
                const auto tab = routingTabOf(*place);
                if (!(tab && sectionLocked && sectionLocked(*tab)))
                    target = MacPlaces::folded(*place);
            }
        }
    }
    return MacPlaces::restored(stored, target);
}

MacRootRouting::MacRootRouting(AppCoordinator& coordinator, MacNavModel& model, UserDefaults& defaults, MacQuitSheets* quit,
                               QWidget* host, Hooks hooks, QObject* parent)
    : QObject(parent), m_coordinator(coordinator), m_model(model), m_defaults(defaults), m_quit(quit), m_host(host),
      m_hooks(std::move(hooks))
{
    if (!m_hooks.beep)
        m_hooks.beep = [] { QApplication::beep(); };
    const auto mekRequested = [this] {
        if (!m_coordinator.mekReauthRequested())
            return;
        m_coordinator.setMekReauthRequested(false);
        m_coordinator.setShowingMEKReauth(true);
    };
    connect(&m_coordinator, &AppCoordinator::mekReauthRequestedChanged, this, mekRequested);
    connect(&m_coordinator, &AppCoordinator::sessionEndedPendingReauthChanged, this, [this] {
        if (m_coordinator.sessionEndedPendingReauth())
            m_coordinator.setShowingMEKReauth(false);
        refresh();
    });
    connect(&m_coordinator, &AppCoordinator::showingMEKReauthChanged, this, &MacRootRouting::refresh);
    if (m_quit)
        connect(m_quit, &MacQuitSheets::quitStateChanged, this, [this] {
            if (!m_quit->isQuitting() && m_putAwayForQuit) {
                m_putAwayForQuit = false;
                refresh();
            }
        });
    connect(&m_coordinator, &AppCoordinator::storeUnavailableChanged, this, [this] {
        if (!m_coordinator.storeUnavailable())
            syncStoredPlace();
    });
    connect(&m_model, &MacNavModel::changed, this, [this](MacNavModel::Field field) {
        if (field == MacNavModel::Field::place)
            m_defaults.set(routingPlaceKey, MacPlaces::rawValue(m_model.place()));
    });
    watchRequests();
    mekRequested();
    syncStoredPlace();
    refresh();
}

bool MacRootRouting::mayMove() const
{
    return m_model.shellCommandsAreLive() && !(m_model.mainWindowHoldsSheet && m_model.mainWindowHoldsSheet());
}

void MacRootRouting::watchRequests()
{
    AppCoordinator& c = m_coordinator;
    connect(&c, &AppCoordinator::selectedTabChanged, this, [this] {
        const int tab = m_coordinator.selectedTab();
        if (tab < 0 || tab >= MacRailItems::all().size())
            return;
        const MacRailItem item = MacRailItems::all()[tab];
        if (MacPlaces::railItem(m_model.place()) != item)
            m_model.openRailItem(item);
    });
    connect(&c, &AppCoordinator::requestShowGoalsChanged, this, [this] {
        if (!m_coordinator.requestShowGoals())
            return;
        m_coordinator.setRequestShowGoals(false);
        if (!mayMove())
            return;
        m_model.go(MacPlace::goals);
        if (!tabLocked(LockableTab::goals))
            m_model.setGoalsColumnRequest(GoalKind::goal);
    });
    connect(&c, &AppCoordinator::requestShowCountdownsChanged, this, [this] {
        if (!m_coordinator.requestShowCountdowns())
            return;
        m_coordinator.setRequestShowCountdowns(false);
        if (mayMove())
            m_model.go(MacPlace::countdowns);
    });
    connect(&c, &AppCoordinator::requestOpenNoteIdChanged, this, [this] {
        const auto id = m_coordinator.requestOpenNoteId();
        if (!id)
            return;
        m_coordinator.setRequestOpenNoteId(std::nullopt);
        m_model.openNote(id->toQUuid(), false);
    });
    connect(&c, &AppCoordinator::requestNewTodoModalChanged, this, [this] {
        if (!m_coordinator.requestNewTodoModal())
            return;
        m_coordinator.setRequestNewTodoModal(false);
        if (mayMove())
            m_model.go(MacRailItems::landingPlace(MacRailItem::calendar, m_model.remembered()));
        m_model.requestNewTodo();
    });
    connect(&c, &AppCoordinator::requestNewNoteChanged, this, [this] {
        if (!m_coordinator.requestNewNote())
            return;
        m_coordinator.setRequestNewNote(false);
        m_model.requestNewNote();
    });
    connect(&c, &AppCoordinator::requestJournalWriteChanged, this, [this] {
        if (!m_coordinator.requestJournalWrite())
            return;
        m_coordinator.setRequestJournalWrite(false);
        m_model.requestJournalEntry();
    });
}

std::optional<MacAccountWall> MacRootRouting::wall() const
{
    return MacRootRoutingRule::wall({m_putAwayForQuit, isLocked(), m_coordinator.sessionEndedPendingReauth(), m_coordinator.showingMEKReauth()});
}

void MacRootRouting::wallDismissed()
{
    if (m_quit && m_quit->isQuitting()) {
        m_putAwayForQuit = true;
        return;
    }
    if (!isLocked() && !m_coordinator.sessionEndedPendingReauth())
        m_coordinator.setShowingMEKReauth(false);
}

void MacRootRouting::refresh()
{
    const std::optional<MacAccountWall> wanted = wall();
    if (wanted == m_shown && (m_wallOverlay || !wanted))
        return;
    if (m_wallOverlay) {
        m_takingWallDown = true;
        if (auto* overlay = qobject_cast<MacSheetOverlay*>(m_wallOverlay.data()))
            overlay->dismiss();
        m_wallOverlay = nullptr;
        m_takingWallDown = false;
    }
    m_shown = wanted;
    if (wanted)
        presentWall();
}

void MacRootRouting::presentWall()
{
    MacSheet* sheet = m_hooks.makeWall && m_host ? m_hooks.makeWall(*m_shown) : nullptr;
    if (!sheet)
        return;
    QPointer<MacRootRouting> self(this);
    presentMacSheet(m_host, sheet, false, [self] {
        // A wall the person or a quit closed writes the binding; one the rule took down does not.
        if (!self || self->m_takingWallDown)
            return;
        self->m_wallOverlay = nullptr;
        self->m_shown.reset();
        self->wallDismissed();
        self->refresh();
    });
    m_wallOverlay = sheet->parentWidget();
}

void MacRootRouting::openURL(const QUrl& url)
{
    const QString scheme = customURLScheme();
    if (isUpdateURL(url, scheme)) {
        if (m_hooks.checkForUpdates)
            m_hooks.checkForUpdates();
        return;
    }
    if (!isAppNavigationURL(url, scheme)) {
        m_coordinator.handleDeepLink(url.toString());
        return;
    }
    if (!m_model.shellCommandsAreLive())
        return;
    if (m_model.mainWindowHoldsSheet && m_model.mainWindowHoldsSheet()) {
        m_hooks.beep();
        return;
    }
    m_model.leaveSettings();
    // The open day: before the day-boundary hour it is still yesterday.
    const Calendar calendar = Calendar::current();
    const Date now = m_hooks.today ? m_hooks.today() : Clock::current().now();
    Date openDay = calendar.startOfDay(now);
    if (calendar.component(CalendarComponent::hour, now) < lateCheckoutHour())
        openDay = calendar.date(CalendarComponent::day, -1, openDay).value_or(openDay);
    if (const auto route = MacWidgetLinkRoute::parse(url, scheme, openDay))
        applyWidgetRoute(*route);
    else
        m_coordinator.handleDeepLink(url.toString());
}

void MacRootRouting::applyWidgetRoute(const MacWidgetLinkRoute& route)
{
    // Content loads with the launch; the coordinator's own wait for it lives in its link
    // handling, so the route acts on what is loaded now.
    if (!mayMove())
        return;
    using K = MacWidgetLinkRoute::Kind;
    switch (route.kind) {
    case K::calendarDay:
        m_model.openCalendarDay(*route.day);
        break;
    case K::habit: {
        const auto& habits = m_coordinator.habits();
        const auto found = std::find_if(habits.begin(), habits.end(), [&](const Habit& h) { return h.id == *route.id; });
        if (found == habits.end()) {
            m_model.go(MacPlace::habitsToday);
            break;
        }
        m_model.go(found->isArchived || !found->isQuitHabit() ? MacPlace::habitsArchived : MacPlace::habitsToday);
        if (!tabLocked(LockableTab::habits))
            m_model.setHabitSelectionRequest(found->id.toQUuid());
        break;
    }
    case K::goal: {
        const auto& goals = m_coordinator.goals();
        const auto found = std::find_if(goals.begin(), goals.end(), [&](const Goal& g) { return g.id == *route.id; });
        if (found == goals.end()) {
            m_model.go(MacPlace::goals);
            break;
        }
        m_model.go(found->completedAt ? MacPlace::goalsCompleted : MacPlace::goals);
        if (!tabLocked(LockableTab::goals)) {
            m_model.setGoalsColumnRequest(found->kind);
            m_model.setGoalSelectionRequest(found->id.toQUuid());
        }
        break;
    }
    case K::habitsToday:
        if (m_model.place() == MacPlace::habitsToday)
            m_model.goToRailItem(MacRailItem::habits, m_hooks.dayNavigation ? m_hooks.dayNavigation() : std::function<void()> {});
        else
            m_model.go(MacPlace::habitsToday);
        break;
    case K::notes:
        m_model.go(MacPlace::notes);
        break;
    case K::newHabit:
        m_model.requestNewHabit();
        break;
    case K::newGoal:
        m_model.requestNewGoal();
        break;
    case K::newCountdown:
        m_model.requestNewCountdown();
        break;
    }
}

void MacRootRouting::syncStoredPlace()
{
    if (m_coordinator.storeUnavailable())
        return;
    const bool door = m_hooks.wasOpenedByADoor && m_hooks.wasOpenedByADoor();
    if (!m_model.hasMovedSinceLaunch() && !door && m_hooks.claimPlaceRestore && m_hooks.claimPlaceRestore()) {
        if (!m_hooks.restoresPlaces || m_hooks.restoresPlaces())
            restoreStoredPlace();
        return;
    }
    m_defaults.set(routingPlaceKey, MacPlaces::rawValue(m_model.place()));
}

void MacRootRouting::restoreStoredPlace()
{
    m_model.go(MacRootRoutingRule::restoredPlace(m_defaults.string(routingPlaceKey),
                                                [this](LockableTab tab) { return tabLocked(tab); }));
}

} // namespace tev
