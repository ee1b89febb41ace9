// The network monitor: path updates reduced to online/offline and the interface in use, one
// notification per status change, and a breadcrumb per transition.

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Network/NetworkMonitor.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace NetworkMonitorTests {
using namespace tev;

using Status = NetworkPath::Status;
using Type = NetworkInterfaceType;

struct Crumb {
    QString message;
    QVariantMap data;
};

struct NetworkMonitorTest : ::testing::Test {
    NetworkPathSource* source = new NetworkPathSource;
    std::vector<Crumb> crumbs;
    NetworkMonitor monitor {std::unique_ptr<NetworkPathSource>(source),
                            [this](const QString& message, const QVariantMap& data) { crumbs.push_back({message, data}); }};
    int notifications = 0;
    QObject context;

    NetworkMonitorTest()
    {
        NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(NotificationNames::TevNetworkStatusDidChange),
                                                        &context, [this](const Notification&) { ++notifications; });
    }

    static NetworkPath path(Status status, std::vector<Type> interfaces = {}, bool expensive = false)
    {
        return NetworkPath {status, std::move(interfaces), expensive, false};
    }
};

TEST_F(NetworkMonitorTest, TransitionsPostOnStatusChangesAndLeaveOneBreadcrumbEach)
{
    struct Step {
        NetworkPath path;
        NetworkPathStatus status;
        std::optional<Type> type;
        int notifications;
        std::optional<QString> crumbInterface; // none: no breadcrumb for this step
    };
    const std::vector<Step> steps {
        {path(Status::satisfied, {Type::wifi}), NetworkPathStatus::online, Type::wifi, 1, QStringLiteral("wifi")},
        {path(Status::satisfied, {Type::wifi}), NetworkPathStatus::online, Type::wifi, 1, std::nullopt},
        {path(Status::satisfied, {Type::wiredEthernet}), NetworkPathStatus::online, Type::wiredEthernet, 1, QStringLiteral("wiredEthernet")},
        {path(Status::requiresConnection, {Type::wifi}), NetworkPathStatus::offline, std::nullopt, 2, QStringLiteral("none")},
        {path(Status::satisfied, {Type::cellular, Type::wifi}), NetworkPathStatus::online, Type::wifi, 3, QStringLiteral("wifi")},
        {path(Status::satisfied, {}), NetworkPathStatus::online, std::nullopt, 3, QStringLiteral("none")},
        {path(Status::unsatisfied), NetworkPathStatus::offline, std::nullopt, 4, QStringLiteral("none")},
    };
    EXPECT_EQ(monitor.status(), NetworkPathStatus::unknown);
    for (size_t i = 0; i < steps.size(); ++i) {
        const size_t before = crumbs.size();
        monitor.apply(steps[i].path);
        EXPECT_EQ(monitor.status(), steps[i].status) << i;
        EXPECT_EQ(monitor.interfaceType(), steps[i].type) << i;
        EXPECT_EQ(notifications, steps[i].notifications) << i;
        if (!steps[i].crumbInterface) {
            EXPECT_EQ(crumbs.size(), before) << i;
            continue;
        }
        ASSERT_EQ(crumbs.size(), before + 1) << i;
        const Crumb& crumb = crumbs.back();
        EXPECT_EQ(crumb.message, QStringLiteral("NetworkMonitor transition"));
        EXPECT_EQ(crumb.data.keys(), (QStringList {"interfaceType", "isConstrained", "isExpensive", "status"}));
        EXPECT_EQ(crumb.data.value("status").toString(), rawValue(steps[i].status)) << i;
        EXPECT_EQ(crumb.data.value("interfaceType").toString(), *steps[i].crumbInterface) << i;
    }
}

TEST_F(NetworkMonitorTest, StartsOnceAndAppliesUpdatesOnTheMainLoop)
{
    monitor.start();
    monitor.start();
    ASSERT_EQ(crumbs.size(), 1u);
    EXPECT_EQ(crumbs[0].message, QStringLiteral("NetworkMonitor started"));

    emit source->pathChanged(path(Status::unsatisfied));
    EXPECT_EQ(monitor.status(), NetworkPathStatus::unknown); // not yet: the update hops to the loop
    QCoreApplication::processEvents();
    EXPECT_EQ(monitor.status(), NetworkPathStatus::offline);
    EXPECT_EQ(notifications, 1);
}

TEST(NetworkPathStatusText, RawValuesRoundTripAndNothingElseIsAccepted)
{
    for (NetworkPathStatus status : {NetworkPathStatus::online, NetworkPathStatus::offline, NetworkPathStatus::unknown})
        EXPECT_EQ(networkPathStatusFromRaw(rawValue(status)), status);
    EXPECT_EQ(networkPathStatusFromRaw(QStringLiteral("Online")), std::nullopt);
    EXPECT_EQ(networkPathStatusFromRaw(QString()), std::nullopt);
}

} // namespace NetworkMonitorTests
