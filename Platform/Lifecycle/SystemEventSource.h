#pragma once

#include <QObject>
#include <memory>

namespace tev {

// The machine's own life as the application hears it: sleep and wake, power-off, the screen
// saver and the screen lock. This base class is also the fake: tests emit its signals.
class SystemEventSource : public QObject {
    Q_OBJECT
public:
    explicit SystemEventSource(QObject* parent = nullptr) : QObject(parent) {}

signals:
    // Delivered before the machine sleeps; handlers run before the sleep goes on.
    void willSleep();
    void didWake();
    void willPowerOff();
    void screensaverDidStart();
    void screenDidLock();
    void screenDidUnlock();
};

// logind (PrepareForSleep, PrepareForShutdown and the session's Lock and Unlock on the system
// bus) and the desktop's screensaver service (ActiveChanged on the session bus). Holds a
// logind delay lock so that sleep waits for the willSleep handlers. Without a bus nothing is
// heard, and nothing fails.
std::unique_ptr<SystemEventSource> makeLogindSystemEventSource(QObject* parent = nullptr);

} // namespace tev
