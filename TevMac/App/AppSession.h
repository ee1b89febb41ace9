#pragma once

#include "Platform/Async/CancellationToken.h"
#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tev {

class PlannerTrail;
class ScreenTrail;

// A widget placed on this Mac, as the widget host describes it.
struct PlacedWidget {
    enum class Family { small, medium, large, extraLarge, other };
    QString kind;
    Family family = Family::other;
};

// Counts the times the app is opened and sends one "app_opened" per open, half a second after
// it was recorded (or at once when the next open comes first). Main thread only.
class AppSession {
public:
    enum class Launch { cold, warm };
    static QString rawValue(Launch launch);

    struct PendingOpen {
        Launch launch = Launch::cold;
        Date at;
        qint64 openNumber = 0;
        std::optional<qint64> daysSinceInstall;
    };

    // Asks the widget host for the placed widgets; none when there is no host or it failed.
    using WidgetQuery = std::function<std::optional<std::vector<PlacedWidget>>()>;

    AppSession(UserDefaults& defaults, ScreenTrail& screens, PlannerTrail& trail, WidgetQuery widgets = {},
               SleepClock& clock = defaultSleepClock());
    ~AppSession();

    void recordOpen(Launch launch);
    // Sends the pending open now, if there is one.
    void trackAppOpened();

    const std::optional<PendingOpen>& pendingOpen() const { return m_pendingOpen; }
    const std::optional<QStringList>& placedWidgets() const { return m_placedWidgets; }
    // Where the install date is read from; none: the app's data folder.
    void setInstallFolder(std::optional<QString> folder) { m_installFolder = std::move(folder); }

    std::optional<Date> installDate() const;
    static std::optional<qint64> daysSinceInstall(Date now, const std::optional<Date>& installDate);
    static QStringList placedWidgetNames(const std::vector<PlacedWidget>& widgets);

private:
    UserDefaults& m_defaults;
    ScreenTrail& m_screens;
    PlannerTrail& m_trail;
    WidgetQuery m_widgets;
    SleepClock& m_clock;
    std::optional<PendingOpen> m_pendingOpen;
    std::optional<CancellationToken> m_pendingSend;
    std::optional<QStringList> m_placedWidgets;
    std::optional<QString> m_installFolder;
    std::shared_ptr<AppSession*> m_self;
};

} // namespace tev
