#pragma once

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Telemetry/TelemetrySink.h"

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace tev {

struct AnalyticsConfiguration {
    QString apiKey;
    QString host; // the analytics service's HTTPS address
    bool captureScreenViews = true;
    bool preloadFeatureFlags = true;
    bool captureApplicationLifecycleEvents = true;
    // Where the client keeps its anonymous id, distinct id and opt-out across launches.
    // Null: the suite "<bundle id>.analytics", or memory only in a unit-test run.
    std::shared_ptr<UserDefaults> storage;
};

// The product-analytics client facade. Records go to the installed sink; with no sink
// nothing is recorded. `setup` installs a JSON-lines sink in the log folder unless this is
// a unit-test run or a sink is already installed. Property values are texts, Booleans,
// integers or doubles; secret-named keys are scrubbed. Thread-safe.
class Analytics {
public:
    static Analytics& shared();

    Analytics();

    // A second setup, or one without an API key, is ignored (returns false).
    bool setup(const AnalyticsConfiguration& configuration);
    bool isSetUp() const;
    AnalyticsConfiguration configuration() const;

    void setSink(std::shared_ptr<TelemetrySink> sink);
    std::shared_ptr<TelemetrySink> sink() const;

    // Records an event with the registered properties merged under its own. A timestamp,
    // when given, travels as "timestamp" (the moment the event happened, not when recorded).
    void capture(const QString& event, const QVariantMap& properties = {},
                 const std::optional<QDateTime>& timestamp = std::nullopt);
    // Properties that travel with every event.
    void registerProperties(const QVariantMap& properties);
    void unregisterProperty(const QString& key);
    QVariantMap registeredProperties() const;
    // Person properties: `set` overwrites, `setOnce` only fills absent ones.
    void setPersonProperties(const QVariantMap& set, const QVariantMap& setOnce = {});
    // Identifies the person as `distinctId`; later events carry it.
    void identify(const QString& distinctId, const QVariantMap& set = {}, const QVariantMap& setOnce = {});
    // Forgets the identity and registered properties; a new anonymous id is made.
    void reset();
    QString distinctId() const;
    QString anonymousId() const;

    // An opted-out client records nothing.
    void optOut();
    void optIn();
    bool isOptedOut() const;

    void resetForTesting();

private:
    void record(QJsonObject record);
    void persistLocked();

    mutable QMutex m_mutex;
    bool m_setUp = false;
    bool m_optedOut = false;
    AnalyticsConfiguration m_configuration;
    std::shared_ptr<TelemetrySink> m_sink;
    QVariantMap m_registered;
    QString m_anonymousId;
    QString m_distinctId;
    std::shared_ptr<UserDefaults> m_storage;
};

} // namespace tev
