#include "TevMac/App/MacRootRouting.h"

#include "Platform/Foundation/BuildConfiguration.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppLinkRouter.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacQuitSheets.h"
#include "TevMac/Kit/MacSheet.h"
#include "TevMac/Store/LateCheckoutHour.h"

#include <QApplication>

namespace tev {

namespace {

const QString routingPlaceKey = QStringLiteral("macSelectedPlace");

std::optional<LockableTab> routingTabOfItem(MacRailItem item)
{
    switch (item) {
    case MacRailItem::habits: return LockableTab::habits;
    case MacRailItem::goals: return LockableTab::goals;
    case MacRailItem::notes: return LockableTab::notes;
    case MacRailItem::journal: return LockableTab::journal;
    case MacRailItem::calendar: break;
    }
    return std::nullopt;
}

std::optional<LockableTab> routingTabOf(MacPlace place)
{
    return routingTabOfItem(MacPlaces::railItem(place).value_or(MacRailItem::calendar));
}

} // namespace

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

MacPlace MacRootRoutingRule::savedPlace(MacPlace place, GoalKind frontColumn)
{
    if (frontColumn != GoalKind::countdown)
        return place;
    if (place == MacPlace::goals)
        return MacPlace::countdowns;
    if (place == MacPlace::goalsCompleted)
        return MacPlace::countdownsPast;
    return place;
}

MacRootRouting::MacRootRouting(AppCoordinator& coordinator, MacNavModel& model, UserDefaults& defaults, MacQuitSheets* quit,
                               QWidget* host, Hooks hooks, QObject* parent)
    : QObject(parent), m_coordinator(coordinator), m_model(model), m_defaults(defaults), m_quit(quit), m_host(host),
      m_hooks(std::move(hooks))
{
    if (!m_hooks.beep)
        m_hooks.beep = [] { QApplication::beep(); };
    AppLinkRouter::Hooks links;
    links.updaterCanCheck = [this] { return bool(m_hooks.checkForUpdates); };
    links.checkForUpdates = [this] { m_hooks.checkForUpdates(); };
    links.beep = m_hooks.beep;
    links.isSectionLocked = [this](MacRailItem item) {
        const auto tab = routingTabOfItem(item);
        return tab && tabLocked(*tab);
    };
    links.dayNavigation = m_hooks.dayNavigation;
    if (m_hooks.today)
        links.openDay = [this] {
            // The open day: before the day-boundary hour it is still yesterday.
            const Calendar calendar = Calendar::current();
            const Date now = m_hooks.today();
            const Date start = calendar.startOfDay(now);
            if (calendar.component(CalendarComponent::hour, now) < lateCheckoutHour())
                return calendar.date(CalendarComponent::day, -1, start).value_or(start);
            return start;
        };
    m_links = std::make_unique<AppLinkRouter>(m_coordinator, m_model, std::move(links));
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
        if (field == MacNavModel::Field::place || field == MacNavModel::Field::goalsFrontColumn)
            savePlace();
    });
    watchRequests();
    mekRequested();
    syncStoredPlace();
    refresh();
}

MacRootRouting::~MacRootRouting() = default;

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

void MacRootRouting::openURL(const QString& link)
{
    m_links->openURL(link);
}

void MacRootRouting::openURL(const QUrl& url)
{
    m_links->openURL(url.toString());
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
    savePlace();
}

void MacRootRouting::savePlace()
{
    m_defaults.set(routingPlaceKey,
                   MacPlaces::rawValue(MacRootRoutingRule::savedPlace(m_model.place(), m_model.goalsFrontColumn())));
}

void MacRootRouting::restoreStoredPlace()
{
    m_model.go(MacRootRoutingRule::restoredPlace(m_defaults.string(routingPlaceKey),
                                                [this](LockableTab tab) { return tabLocked(tab); }));
}

} // namespace tev
