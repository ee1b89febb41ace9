#include "Platform/Network/NetworkMonitor.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Telemetry/CrashReporter.h"

#include <QNetworkInformation>
#include <QPointer>
#include <QTimer>

namespace tev {

namespace {

NetworkMonitor*& networkMonitorSharedSlot()
{
    static NetworkMonitor* monitor = nullptr;
    return monitor;
}

class SystemNetworkPathSource final : public NetworkPathSource {
public:
    using NetworkPathSource::NetworkPathSource;

    void start() override
    {
        if (!QNetworkInformation::loadDefaultBackend())
            return;
        QNetworkInformation* info = QNetworkInformation::instance();
        connect(info, &QNetworkInformation::reachabilityChanged, this, [this] { publish(); });
        connect(info, &QNetworkInformation::transportMediumChanged, this, [this] { publish(); });
        connect(info, &QNetworkInformation::isMeteredChanged, this, [this] { publish(); });
        // The monitor hears the current path after start, as a path monitor reports it.
        QTimer::singleShot(0, this, [this] { publish(); });
    }

private:
    void publish()
    {
        QNetworkInformation* info = QNetworkInformation::instance();
        NetworkPath path;
        switch (info->reachability()) {
        case QNetworkInformation::Reachability::Unknown:
            return; // the status stays unknown, which readers take as reachable
        case QNetworkInformation::Reachability::Online:
            path.status = NetworkPath::Status::satisfied;
            break;
        case QNetworkInformation::Reachability::Site:
        case QNetworkInformation::Reachability::Local:
            path.status = NetworkPath::Status::requiresConnection;
            break;
        case QNetworkInformation::Reachability::Disconnected:
            path.status = NetworkPath::Status::unsatisfied;
            break;
        }
        switch (info->transportMedium()) {
        case QNetworkInformation::TransportMedium::WiFi:
            path.interfaces.push_back(NetworkInterfaceType::wifi);
            break;
        case QNetworkInformation::TransportMedium::Cellular:
            path.interfaces.push_back(NetworkInterfaceType::cellular);
            break;
        case QNetworkInformation::TransportMedium::Ethernet:
            path.interfaces.push_back(NetworkInterfaceType::wiredEthernet);
            break;
        case QNetworkInformation::TransportMedium::Bluetooth:
            path.interfaces.push_back(NetworkInterfaceType::other);
            break;
        case QNetworkInformation::TransportMedium::Unknown:
            break;
        }
        path.isExpensive = info->isMetered();
        emit pathChanged(path);
    }
};

} // namespace

QString rawValue(NetworkPathStatus status)
{
    switch (status) {
    case NetworkPathStatus::online:
        return QStringLiteral("online");
    case NetworkPathStatus::offline:
        return QStringLiteral("offline");
    case NetworkPathStatus::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

std::optional<NetworkPathStatus> networkPathStatusFromRaw(const QString& raw)
{
    for (NetworkPathStatus status : {NetworkPathStatus::online, NetworkPathStatus::offline, NetworkPathStatus::unknown})
        if (rawValue(status) == raw)
            return status;
    return std::nullopt;
}

QString breadcrumbText(NetworkInterfaceType type)
{
    switch (type) {
    case NetworkInterfaceType::wifi:
        return QStringLiteral("wifi");
    case NetworkInterfaceType::cellular:
        return QStringLiteral("cellular");
    case NetworkInterfaceType::wiredEthernet:
        return QStringLiteral("wiredEthernet");
    case NetworkInterfaceType::loopback:
        return QStringLiteral("loopback");
    case NetworkInterfaceType::other:
        return QStringLiteral("other");
    case NetworkInterfaceType::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

bool NetworkPath::usesInterfaceType(NetworkInterfaceType type) const
{
    return std::find(interfaces.begin(), interfaces.end(), type) != interfaces.end();
}

std::unique_ptr<NetworkPathSource> makeSystemNetworkPathSource(QObject* parent)
{
    return std::make_unique<SystemNetworkPathSource>(parent);
}

NetworkMonitor::NetworkMonitor(std::unique_ptr<NetworkPathSource> source, BreadcrumbSink breadcrumbs, QObject* parent)
    : QObject(parent),
      m_source(source ? std::move(source) : makeSystemNetworkPathSource()),
      m_breadcrumbs(breadcrumbs ? std::move(breadcrumbs) : BreadcrumbSink(addNetworkBreadcrumb))
{
}

NetworkMonitor::~NetworkMonitor()
{
    if (networkMonitorSharedSlot() == this)
        networkMonitorSharedSlot() = nullptr;
}

NetworkMonitor* NetworkMonitor::shared()
{
    return networkMonitorSharedSlot();
}

void NetworkMonitor::setShared(NetworkMonitor* monitor)
{
    networkMonitorSharedSlot() = monitor;
}

void NetworkMonitor::start()
{
    if (m_hasStarted)
        return;
    m_hasStarted = true;
    // Updates are applied on the next turn of the main loop, as the path monitor's hop to
    // the main actor does; one arriving after the monitor is gone is dropped.
    connect(m_source.get(), &NetworkPathSource::pathChanged, this, [this](const NetworkPath& path) {
        QTimer::singleShot(0, this, [this, path] { apply(path); });
    });
    m_source->start();
    m_breadcrumbs(QStringLiteral("NetworkMonitor started"), {});
}

std::optional<NetworkInterfaceType> NetworkMonitor::interfaceType(const NetworkPath& path)
{
    if (path.status != NetworkPath::Status::satisfied)
        return std::nullopt;
    for (NetworkInterfaceType type : {NetworkInterfaceType::wifi, NetworkInterfaceType::cellular,
                                      NetworkInterfaceType::wiredEthernet, NetworkInterfaceType::loopback,
                                      NetworkInterfaceType::other})
        if (path.usesInterfaceType(type))
            return type;
    return std::nullopt;
}

void NetworkMonitor::setStatus(NetworkPathStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::TevNetworkStatusDidChange));
    emit statusChanged(status);
}

void NetworkMonitor::apply(const NetworkPath& path)
{
    const bool satisfied = path.status == NetworkPath::Status::satisfied;
    const std::optional<NetworkInterfaceType> newType = interfaceType(path);
    const NetworkPathStatus oldStatus = m_status;
    const bool typeChanged = m_interfaceType != newType;
    const NetworkPathStatus newStatus = satisfied ? NetworkPathStatus::online : NetworkPathStatus::offline;
    setStatus(newStatus);
    if (typeChanged) {
        m_interfaceType = newType;
        emit interfaceTypeChanged();
    }
    if (oldStatus != newStatus || typeChanged) {
        m_breadcrumbs(QStringLiteral("NetworkMonitor transition"),
                      {{QStringLiteral("status"), rawValue(newStatus)},
                       {QStringLiteral("interfaceType"), newType ? breadcrumbText(*newType) : QStringLiteral("none")},
                       {QStringLiteral("isExpensive"), path.isExpensive},
                       {QStringLiteral("isConstrained"), path.isConstrained}});
    }
}

void addNetworkBreadcrumb(const QString& message, const QVariantMap& data)
{
    if (isRunningUnitTests())
        return;
    Breadcrumb crumb;
    crumb.level = CrashLevel::Info;
    crumb.category = QStringLiteral("network");
    crumb.message = message;
    crumb.data = data;
    CrashReporter::shared().addBreadcrumb(std::move(crumb));
}

} // namespace tev
