#pragma once

#include "Platform/Lifecycle/SystemEventSource.h"

#include <QDBusUnixFileDescriptor>

namespace tev {

// The system's source behind makeLogindSystemEventSource().
class LogindSystemEventSource final : public SystemEventSource {
    Q_OBJECT
public:
    explicit LogindSystemEventSource(QObject* parent);

private slots:
    void prepareForSleep(bool starting);
    void prepareForShutdown(bool starting);
    void sessionLocked();
    void sessionUnlocked();
    void screensaverActiveChanged(bool active);

private:
    void takeDelayLock();

    QDBusUnixFileDescriptor m_delayLock;
};

} // namespace tev
