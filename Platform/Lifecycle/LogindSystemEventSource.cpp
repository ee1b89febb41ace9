#include "Platform/Lifecycle/LogindSystemEventSource.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QLoggingCategory>

namespace tev {

namespace {

Q_LOGGING_CATEGORY(lcLogindEvents, "tev.lifecycle")

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString logindManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString logindSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString logindSessionPath = QStringLiteral("/org/freedesktop/login1/session/auto");

} // namespace

LogindSystemEventSource::LogindSystemEventSource(QObject* parent) : SystemEventSource(parent)
{
    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected()) {
        system.connect(logindService, logindPath, logindManagerInterface, QStringLiteral("PrepareForSleep"), this,
                       SLOT(prepareForSleep(bool)));
        system.connect(logindService, logindPath, logindManagerInterface, QStringLiteral("PrepareForShutdown"), this,
                       SLOT(prepareForShutdown(bool)));
        system.connect(logindService, logindSessionPath, logindSessionInterface, QStringLiteral("Lock"), this,
                       SLOT(sessionLocked()));
        system.connect(logindService, logindSessionPath, logindSessionInterface, QStringLiteral("Unlock"), this,
                       SLOT(sessionUnlocked()));
        takeDelayLock();
    }
    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        session.connect(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
                        SLOT(screensaverActiveChanged(bool)));
        session.connect(QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver"),
                        QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
                        SLOT(screensaverActiveChanged(bool)));
    }
}

void LogindSystemEventSource::prepareForSleep(bool starting)
{
    if (starting) {
        emit willSleep();
        m_delayLock = QDBusUnixFileDescriptor(); // the handlers ran: let the sleep go on
    } else {
        takeDelayLock();
        emit didWake();
    }
}

void LogindSystemEventSource::prepareForShutdown(bool starting)
{
    if (starting)
        emit willPowerOff();
}

void LogindSystemEventSource::sessionLocked()
{
    emit screenDidLock();
}

void LogindSystemEventSource::sessionUnlocked()
{
    emit screenDidUnlock();
}

void LogindSystemEventSource::screensaverActiveChanged(bool active)
{
    if (active)
        emit screensaverDidStart();
    else
        emit screenDidUnlock();
}

void LogindSystemEventSource::takeDelayLock()
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(logindService, logindPath, logindManagerInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Tev") << QStringLiteral("Saving your planner before sleep")
         << QStringLiteral("delay");
    const QDBusReply<QDBusUnixFileDescriptor> reply = QDBusConnection::systemBus().call(call, QDBus::Block, 2000);
    if (reply.isValid())
        m_delayLock = reply.value();
    else
        qCInfo(lcLogindEvents) << "no sleep delay lock:" << reply.error().name();
}

std::unique_ptr<SystemEventSource> makeLogindSystemEventSource(QObject* parent)
{
    return std::make_unique<LogindSystemEventSource>(parent);
}

} // namespace tev
