#pragma once

#include "TevMac/App/MacInstallSurvey.h"
#include "TevMac/Kit/MacFootNotice.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace tev {

class UserDefaults;

// Whether to tell the person that the app still runs from its installer place, and the moves
// that run behind the notice: the move asked for, the switch to a copy installed meanwhile,
// the tidy-up after the first run from an Applications folder. Main thread; file work runs on
// worker threads with captured values.
class MacInstallLocation : public QObject {
    Q_OBJECT
public:
    static MacInstallLocation* sharedIfAny();
    static void setShared(MacInstallLocation* location);

    // `defaults` must outlive it; `environment` captures this copy's survey inputs.
    MacInstallLocation(UserDefaults& defaults, std::function<MacInstallEnvironment()> environment,
                       QObject* parent = nullptr);

    bool asksToMove() const { return m_asksToMove; }
    bool isMoving() const { return m_isMoving; }

    void check();
    void notNow();
    void showInFinder();
    void moveToApplications();
    void observeActivation();
    void recheckOnActivation();
    void switchToExisting(const QString& target);

    // Replaceable for tests: ends the app after a started hand-over; shows a folder and an item.
    std::function<void()> terminate;
    std::function<void(const std::optional<QString>& folder, const QString& item)> reveal;
    std::function<bool()> underUnitTests;

signals:
    void asksToMoveChanged(bool asks);
    void isMovingChanged(bool moving);
    // A background step finished (for tests and the interface).
    void settled();

private:
    void setAsksToMove(bool asks);
    void setMoving(bool moving);

    UserDefaults& m_defaults;
    std::function<MacInstallEnvironment()> m_environment;
    bool m_asksToMove = false;
    bool m_isMoving = false;
    bool m_checked = false;
    bool m_surveying = false;
    bool m_observing = false;
};

// The notice's texts and acts.
MacFootNotice::Content macInstallLocationNoticeContent(std::function<void()> onNotNow,
                                                       std::function<void()> onShowInFinder);

// Where a notice sits at its host's foot: centred (at most 560 points wide with 36 points on
// each side) or framed to a column's width.
struct MacInstallNoticePlacement {
    std::optional<int> columnWidth;
    static MacInstallNoticePlacement centred() { return {}; }
    static MacInstallNoticePlacement column(int width) { return { width }; }
};

// Shows the install notice at a host's foot while (stand-in, or wanted and the app not locked)
// and no page hosts it inside itself. The window's band is made without `windowBand`; a page
// that hosts the notice in one of its columns makes its own band with the window's band, which
// steps aside while the page's band lives.
class MacInstallNoticeBand : public QObject {
    Q_OBJECT
public:
    MacInstallNoticeBand(QWidget* host, MacInstallLocation& location, std::function<bool()> isLocked,
                         MacInstallNoticePlacement placement = MacInstallNoticePlacement::centred(),
                         MacInstallNoticeBand* windowBand = nullptr);
    ~MacInstallNoticeBand() override;

    static bool shown(bool standIn, bool asksToMove, bool locked, bool hostedInside);

    void setStandIn(bool standIn);
    // A page shows the notice in one of its columns.
    void setHostedInside(bool hosted);
    // The lock engaged or released.
    void lockChanged();
    MacFootNotice* notice() const { return m_notice; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    void place();

    QPointer<QWidget> m_host;
    MacInstallLocation& m_location;
    std::function<bool()> m_isLocked;
    MacFootNotice* m_notice;
    MacInstallNoticePlacement m_placement;
    QPointer<MacInstallNoticeBand> m_windowBand;
    bool m_standIn = false;
    bool m_hostedInside = false;
};

} // namespace tev
