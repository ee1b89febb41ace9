#include "TevMac/App/MacApplicationEvents.h"

#include <QGuiApplication>
#include <QScreen>

namespace tev {

void MacApplicationEvents::relayGuiApplication()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        const bool active = state == Qt::ApplicationActive;
        if (active == m_active)
            return;
        m_active = active;
        if (active)
            emit didBecomeActive();
        else
            emit didResignActive();
    });
    connect(app, &QCoreApplication::aboutToQuit, this, &MacApplicationEvents::willTerminate);
    const auto watchScreen = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &MacApplicationEvents::screenParametersDidChange);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(app, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
        watchScreen(screen);
        emit screenParametersDidChange();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &MacApplicationEvents::screenParametersDidChange);
}

} // namespace tev
