#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tev {

// Whether the machine can reach the network. Readers test for offline only: unknown (before
// the first path update) counts as reachable.
enum class NetworkPathStatus { online, offline, unknown };
QString rawValue(NetworkPathStatus status); // "online", "offline", "unknown"
std::optional<NetworkPathStatus> networkPathStatusFromRaw(const QString& raw);

enum class NetworkInterfaceType { wifi, cellular, wiredEthernet, loopback, other, unknown };
QString breadcrumbText(NetworkInterfaceType type); // "wifi" ... "other", "unknown"

// One reading of the network path.
struct NetworkPath {
    enum class Status { satisfied, unsatisfied, requiresConnection };
    Status status = Status::unsatisfied;
    std::vector<NetworkInterfaceType> interfaces; // the interfaces the path uses
    bool isExpensive = false;
    bool isConstrained = false;

    bool usesInterfaceType(NetworkInterfaceType type) const;
};

// Where path updates come from. This base class is also the fake: tests emit `pathChanged`.
class NetworkPathSource : public QObject {
    Q_OBJECT
public:
    explicit NetworkPathSource(QObject* parent = nullptr) : QObject(parent) {}
    // Begins delivering updates; the first one follows soon after.
    virtual void start() {}

signals:
    void pathChanged(const tev::NetworkPath& path);
};

// QNetworkInformation (NetworkManager or GLib's monitor): reachability, transport medium and
// metering. Without a backend no update is ever delivered and the status stays unknown.
std::unique_ptr<NetworkPathSource> makeSystemNetworkPathSource(QObject* parent = nullptr);

// The process's view of the network: the path reduced to online or offline and the
// interface in use, posting "TevNetworkStatusDidChange" whenever the status changes and
// leaving "network" breadcrumbs for the crash reporter. Main thread only; the composition
// root owns the one instance.
class NetworkMonitor : public QObject {
    Q_OBJECT
public:
    using BreadcrumbSink = std::function<void(const QString& message, const QVariantMap& data)>;

    // Null source: the system's. Null sink: addNetworkBreadcrumb.
    explicit NetworkMonitor(std::unique_ptr<NetworkPathSource> source = nullptr, BreadcrumbSink breadcrumbs = {},
                            QObject* parent = nullptr);
    ~NetworkMonitor() override;

    static NetworkMonitor* shared();
    static void setShared(NetworkMonitor* monitor);

    NetworkPathStatus status() const { return m_status; }
    std::optional<NetworkInterfaceType> interfaceType() const { return m_interfaceType; }

    // Starts monitoring once; later calls do nothing.
    void start();
    // Folds one path into the state.
    void apply(const NetworkPath& path);
    // The interface of a satisfied path, in the order wifi, cellular, wired, loopback, other.
    static std::optional<NetworkInterfaceType> interfaceType(const NetworkPath& path);

signals:
    void statusChanged(tev::NetworkPathStatus status);
    void interfaceTypeChanged();

private:
    void setStatus(NetworkPathStatus status);

    std::unique_ptr<NetworkPathSource> m_source;
    BreadcrumbSink m_breadcrumbs;
    NetworkPathStatus m_status = NetworkPathStatus::unknown;
    std::optional<NetworkInterfaceType> m_interfaceType;
    bool m_hasStarted = false;
};

// A crash-reporter breadcrumb of category "network" at level info; nothing under unit tests.
void addNetworkBreadcrumb(const QString& message, const QVariantMap& data);

} // namespace tev

Q_DECLARE_METATYPE(tev::NetworkPath)
