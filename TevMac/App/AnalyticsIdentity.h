#pragma once

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tev {

class CoreDataManager;

// The properties registered with the analytics client for this Mac, install and account, and
// the identity events are keyed to. Owned by the coordinator; main thread only.
class AnalyticsIdentity : public QObject {
    Q_OBJECT
public:
    enum class StoreEnvironment { production, sandbox, xcode, unknown };
    static QString rawValue(StoreEnvironment environment);

    // What the analytics client is asked; tests record it. The default reaches the platform's client.
    struct Client {
        std::function<void(const QVariantMap&)> registerProperties;
        std::function<void(const QString&)> unregisterProperty;
        std::function<void(const QString&)> identify;
        std::function<void()> reset;
        std::function<QString()> distinctId;
        std::function<QString()> anonymousId;
        static Client platform();
    };

    AnalyticsIdentity(CoreDataManager& store, UserDefaults& defaults, Client client = Client::platform(),
                      QObject* parent = nullptr);
    ~AnalyticsIdentity() override;

    void bootstrap();
    // `assertsFullAccount`: the caller knows the person now holds a full account.
    void registerPersonProperties(bool assertsFullAccount = false);
    void refresh();
    // A new full account was made: events are keyed to it from now on.
    void identifyPerson(const QString& userId);

    // The anonymous flag of the latest account status the backend reported; none until one arrived.
    void setLatestAccountIsAnonymous(std::optional<bool> anonymous) { m_latestAccountIsAnonymous = anonymous; }
    bool hasBootstrapped() const { return m_hasBootstrapped; }
    std::optional<StoreEnvironment> storeEnvironment() const { return m_storeEnvironment; }

    // "hw.model": the product name the firmware reports, "Mac" when it cannot be read.
    static QString deviceModel(const QString& path = QStringLiteral("/sys/class/dmi/id/product_name"));
    static QString appVersion();
    static QString osVersion();

private:
    CoreDataManager& m_store;
    UserDefaults& m_defaults;
    Client m_client;
    bool m_hasBootstrapped = false;
    std::optional<StoreEnvironment> m_storeEnvironment;
    std::optional<bool> m_latestAccountIsAnonymous;
    std::optional<NotificationCenter::Token> m_layoutObserver;
};

} // namespace tev
