#include "Platform/Desktop/DesktopAppearance.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace tev {

namespace {

const QString appearancePortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString appearancePortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString appearancePortalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString appearanceKey = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants.
int appearanceUnwrap(QVariant value)
{
    for (int depth = 0; depth < 3; ++depth) {
        if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        else if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            QDBusVariant inner;
            value.value<QDBusArgument>() >> inner;
            value = inner.variant();
        } else
            break;
    }
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok ? n : -1;
}

} // namespace

PortalAppearance::PortalAppearance(QObject* parent) : DesktopAppearance(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(appearancePortalService, appearancePortalPath,
                                                       appearancePortalInterface, QStringLiteral("Read"));
    call << appearanceGroup << appearanceKey;
    const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        m_prefersDark = preferenceOf(appearanceUnwrap(reply.arguments().constFirst()));
    listen();
    // The portal may come up after us (or restart): its word is read again when it does, and
    // its signal is heard from its new owner.
    auto* watcher = new QDBusServiceWatcher(appearancePortalService, bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        listen();
        readAsync();
    });
}

void PortalAppearance::listen()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.disconnect(appearancePortalService, appearancePortalPath, appearancePortalInterface,
                   QStringLiteral("SettingChanged"), this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    bus.connect(appearancePortalService, appearancePortalPath, appearancePortalInterface,
                QStringLiteral("SettingChanged"), this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

void PortalAppearance::readAsync()
{
    QDBusMessage call = QDBusMessage::createMethodCall(appearancePortalService, appearancePortalPath,
                                                       appearancePortalInterface, QStringLiteral("Read"));
    call << appearanceGroup << appearanceKey;
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 2000), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusMessage reply = done->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            take(preferenceOf(appearanceUnwrap(reply.arguments().constFirst())));
    });
}

void PortalAppearance::take(std::optional<bool> next)
{
    if (next == m_prefersDark)
        return;
    m_prefersDark = next;
    emit changed();
}

std::optional<bool> PortalAppearance::preferenceOf(int value)
{
    if (value == 1)
        return true;
    if (value == 2)
        return false;
    return std::nullopt;
}

void PortalAppearance::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group != appearanceGroup || key != appearanceKey)
        return;
    take(preferenceOf(appearanceUnwrap(value.variant())));
}

} // namespace tev
