#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/Goal.h"
#include "TevMac/Models/MacPlace.h"
#include "TevMac/Store/LockSettings.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QWidget;

namespace tev {

class AppCoordinator;
class AppLinkRouter;
class MacNavModel;
class MacQuitSheets;
class MacSheet;
class UserDefaults;

// The account wall the window shows.
enum class MacAccountWall { sessionEnded, encryptionKey };

namespace MacRootRoutingRule {
struct WallFacts {
    bool putAwayForQuit = false;
    bool isLocked = false;
    bool sessionEndedPendingReauth = false;
    bool showingMEKReauth = false;
};
std::optional<MacAccountWall> wall(const WallFacts& facts);
// The place to restore from the stored raw value; `sectionLocked` answers for a section.
MacPlace restoredPlace(const std::optional<QString>& stored, const std::function<bool(LockableTab)>& sectionLocked);
// The place kept for the next launch: the Goals page's list or History under the name of the
// column in front, so that the countdowns come back in front ("countdowns.active",
// "countdowns.past"); every other place as it is.
MacPlace savedPlace(MacPlace place, GoalKind frontColumn);
} // namespace MacRootRoutingRule

// What stays live whatever the root shows: the account walls (put away by a quit, back when it
// is cancelled), opened links, the saved place ("macSelectedPlace": restored once per launch,
// saved on every move) and the coordinator's one-shot requests and selected section.
class MacRootRouting : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> isLocked;
        std::function<bool(LockableTab)> isTabLocked;
        std::function<void()> beep;
        // A quiet update check; false when the updater is not configured or cannot check now.
        std::function<bool()> checkForUpdates;
        // Claims the once-per-launch place restore; false once claimed.
        std::function<bool()> claimPlaceRestore;
        std::function<bool()> wasOpenedByADoor;
        std::function<bool()> restoresPlaces; // false under unit tests
        std::function<MacSheet*(MacAccountWall)> makeWall;
        // The focused pane's go-to-today, if one publishes it.
        std::function<std::function<void()>()> dayNavigation;
        std::function<Date()> today;
    };

    MacRootRouting(AppCoordinator& coordinator, MacNavModel& model, UserDefaults& defaults, MacQuitSheets* quit,
                   QWidget* host, Hooks hooks, QObject* parent = nullptr);
    ~MacRootRouting() override;

    std::optional<MacAccountWall> wall() const;
    std::optional<MacAccountWall> shownWall() const { return m_shown; }
    bool wallPutAwayForQuit() const { return m_putAwayForQuit; }
    void wallDismissed();
    // Re-reads the walls (the lock's owner calls it when the lock changes).
    void refresh();

    // Opened links go through the app's link router; `link` as received (its host as written).
    void openURL(const QString& link);
    void openURL(const QUrl& url);
    void syncStoredPlace();
    void restoreStoredPlace();

private:
    // Keeps the current place (under its column in front) for the next launch.
    void savePlace();
    void presentWall();
    bool isLocked() const { return m_hooks.isLocked && m_hooks.isLocked(); }
    bool tabLocked(LockableTab tab) const { return m_hooks.isTabLocked && m_hooks.isTabLocked(tab); }
    bool mayMove() const;
    void watchRequests();

    AppCoordinator& m_coordinator;
    MacNavModel& m_model;
    UserDefaults& m_defaults;
    QPointer<MacQuitSheets> m_quit;
    QPointer<QWidget> m_host;
    Hooks m_hooks;
    bool m_putAwayForQuit = false;
    std::optional<MacAccountWall> m_shown;
    QPointer<QWidget> m_wallOverlay;
    bool m_takingWallDown = false;
    std::unique_ptr<AppLinkRouter> m_links;
};

} // namespace tev
