#include "Platform/Telemetry/Analytics.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/BuildConfiguration.h"

#include <QDateTime>
#include <QDir>
#include <QUuid>

namespace tev {

namespace {

const QString anonymousIdKey = QStringLiteral("anonymousId");
const QString distinctIdKey = QStringLiteral("distinctId");
const QString optedOutKey = QStringLiteral("optedOut");

QString newAnonymousId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QJsonObject jsonProperties(const QVariantMap& properties)
{
    return QJsonObject::fromVariantMap(scrubSecrets(properties));
}

} // namespace

Analytics& Analytics::shared()
{
    static auto* analytics = new Analytics;
    return *analytics;
}

Analytics::Analytics() : m_anonymousId(newAnonymousId()), m_distinctId(m_anonymousId) {}

bool Analytics::setup(const AnalyticsConfiguration& configuration)
{
    if (configuration.apiKey.isEmpty())
        return false;
    QMutexLocker locker(&m_mutex);
    if (m_setUp)
        return false;
    m_configuration = configuration;
    m_setUp = true;
    m_storage = configuration.storage;
    if (!m_storage && !isRunningUnitTests())
        m_storage = UserDefaults::suite(bundleIdentifier() + QStringLiteral(".analytics"));
    if (m_storage) {
        if (const auto stored = m_storage->string(anonymousIdKey); stored && !stored->isEmpty()) {
            m_anonymousId = *stored;
            m_distinctId = m_storage->string(distinctIdKey).value_or(m_anonymousId);
            if (m_distinctId.isEmpty())
                m_distinctId = m_anonymousId;
        }
        m_optedOut = m_optedOut || m_storage->boolValue(optedOutKey);
        persistLocked();
    }
    if (!m_sink && !isRunningUnitTests())
        m_sink = std::make_shared<JsonLinesSink>(QDir(AppPaths::logFolder()).filePath(QStringLiteral("analytics.jsonl")));
    return true;
}

bool Analytics::isSetUp() const
{
    QMutexLocker locker(&m_mutex);
    return m_setUp;
}

AnalyticsConfiguration Analytics::configuration() const
{
    QMutexLocker locker(&m_mutex);
    return m_configuration;
}

void Analytics::setSink(std::shared_ptr<TelemetrySink> sink)
{
    QMutexLocker locker(&m_mutex);
    m_sink = std::move(sink);
}

std::shared_ptr<TelemetrySink> Analytics::sink() const
{
    QMutexLocker locker(&m_mutex);
    return m_sink;
}

void Analytics::persistLocked()
{
    if (!m_storage)
        return;
    m_storage->set(anonymousIdKey, m_anonymousId);
    m_storage->set(distinctIdKey, m_distinctId);
    m_storage->set(optedOutKey, m_optedOut);
}

void Analytics::record(QJsonObject record)
{
    std::shared_ptr<TelemetrySink> sink;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_setUp || m_optedOut || !m_sink)
            return;
        sink = m_sink;
        record.insert(u"distinctId", m_distinctId);
    }
    record.insert(u"time", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    sink->write(record);
}

void Analytics::capture(const QString& event, const QVariantMap& properties, const std::optional<QDateTime>& timestamp)
{
    QVariantMap merged;
    {
        QMutexLocker locker(&m_mutex);
        merged = m_registered;
    }
    for (auto it = properties.begin(); it != properties.end(); ++it)
        merged.insert(it.key(), it.value());
    QJsonObject entry{{QStringLiteral("kind"), QStringLiteral("analytics")}, {QStringLiteral("event"), event}, {QStringLiteral("properties"), jsonProperties(merged)}};
    if (timestamp && timestamp->isValid())
        entry.insert(u"timestamp", timestamp->toUTC().toString(Qt::ISODateWithMs));
    record(std::move(entry));
}

void Analytics::registerProperties(const QVariantMap& properties)
{
    QMutexLocker locker(&m_mutex);
    for (auto it = properties.begin(); it != properties.end(); ++it)
        m_registered.insert(it.key(), it.value());
}

void Analytics::unregisterProperty(const QString& key)
{
    QMutexLocker locker(&m_mutex);
    m_registered.remove(key);
}

QVariantMap Analytics::registeredProperties() const
{
    QMutexLocker locker(&m_mutex);
    return m_registered;
}

void Analytics::setPersonProperties(const QVariantMap& set, const QVariantMap& setOnce)
{
    record(QJsonObject{{QStringLiteral("kind"), QStringLiteral("person")}, {QStringLiteral("set"), jsonProperties(set)}, {QStringLiteral("setOnce"), jsonProperties(setOnce)}});
}

void Analytics::identify(const QString& distinctId, const QVariantMap& set, const QVariantMap& setOnce)
{
    if (distinctId.isEmpty())
        return;
    QString anonymousId;
    {
        QMutexLocker locker(&m_mutex);
        if (m_optedOut)
            return;
        m_distinctId = distinctId;
        anonymousId = m_anonymousId;
        persistLocked();
    }
    record(QJsonObject{{QStringLiteral("kind"), QStringLiteral("identify")},
                       {QStringLiteral("anonymousId"), anonymousId},
                       {QStringLiteral("set"), jsonProperties(set)},
                       {QStringLiteral("setOnce"), jsonProperties(setOnce)}});
}

void Analytics::reset()
{
    record(QJsonObject{{QStringLiteral("kind"), QStringLiteral("reset")}});
    QMutexLocker locker(&m_mutex);
    m_registered.clear();
    m_anonymousId = newAnonymousId();
    m_distinctId = m_anonymousId;
    persistLocked();
}

QString Analytics::distinctId() const
{
    QMutexLocker locker(&m_mutex);
    return m_distinctId;
}

QString Analytics::anonymousId() const
{
    QMutexLocker locker(&m_mutex);
    return m_anonymousId;
}

void Analytics::optOut()
{
    QMutexLocker locker(&m_mutex);
    m_optedOut = true;
    persistLocked();
}

void Analytics::optIn()
{
    QMutexLocker locker(&m_mutex);
    m_optedOut = false;
    persistLocked();
}

bool Analytics::isOptedOut() const
{
    QMutexLocker locker(&m_mutex);
    return m_optedOut;
}

void Analytics::resetForTesting()
{
    QMutexLocker locker(&m_mutex);
    m_setUp = false;
    m_optedOut = false;
    m_configuration = AnalyticsConfiguration();
    m_sink.reset();
    m_registered.clear();
    m_anonymousId = newAnonymousId();
    m_distinctId = m_anonymousId;
    m_storage.reset();
}

} // namespace tev
