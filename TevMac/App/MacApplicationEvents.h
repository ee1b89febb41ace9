#pragma once

#include <QObject>

namespace tev {

// The application's own events as the lifecycle observers hear them. The app relays the
// toolkit's signals here (state changes, quit, screens); tests emit them directly.
class MacApplicationEvents : public QObject {
    Q_OBJECT
public:
    explicit MacApplicationEvents(QObject* parent = nullptr) : QObject(parent) {}

    // Relays QGuiApplication's state, quit and screen signals.
    void relayGuiApplication();

signals:
    void didFinishLaunching();
    void willTerminate();
    void didBecomeActive();
    void didResignActive();
    void screenParametersDidChange();

private:
    bool m_active = false;
};

} // namespace tev
