#include "TevMac/App/MacUpdateModel.h"

#include <QCoreApplication>
#include <QStringList>

namespace tev {

void MacUpdateModel::setState(const MacUpdateStatus& state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit changed();
}

void MacUpdateNoticeModel::setUnreadWhatsNew(std::optional<QString> version)
{
    if (m_unread == version)
        return;
    m_unread = std::move(version);
    emit changed();
}

namespace MacUpdateNoticeRule {

QString spokenVersion(const QString& version)
{
    QStringList parts = version.trimmed().split(QLatin1Char('.'));
    while (parts.size() > 2 && parts.last() == QLatin1String("0"))
        parts.removeLast();
    return parts.join(QLatin1Char('.'));
}

QString isHereTitle(const QString& version)
{
    return QCoreApplication::translate("MacUpdateNotice", "Tev %1 is here", "Update notice title: a new version can be downloaded. %1 is the version as people say it").arg(spokenVersion(version));
}

QString isReadyTitle(const QString& version)
{
    return QCoreApplication::translate("MacUpdateNotice", "Tev %1 is ready", "Update notice title: the new version is downloaded and installs on restart. %1 is the version as people say it").arg(spokenVersion(version));
}

QString downloadingTitle(const QString& version)
{
    return QCoreApplication::translate("MacUpdateNotice", "Downloading Tev %1", "Update notice title while the new version downloads. %1 is the version as people say it").arg(spokenVersion(version));
}

QString gettingReadyTitle(const QString& version)
{
    return QCoreApplication::translate("MacUpdateNotice", "Getting Tev %1 ready…", "Update notice title while the downloaded version is unpacked. %1 is the version as people say it").arg(spokenVersion(version));
}

} // namespace MacUpdateNoticeRule

} // namespace tev
