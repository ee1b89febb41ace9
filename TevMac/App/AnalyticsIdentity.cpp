#include "TevMac/App/AnalyticsIdentity.h"

#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Telemetry/Analytics.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Store/CoreDataManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QOperatingSystemVersion>
#include <QSysInfo>

namespace tev {

QString AnalyticsIdentity::rawValue(StoreEnvironment environment)
{
    switch (environment) {
    case StoreEnvironment::production: return QStringLiteral("production");
    case StoreEnvironment::sandbox: return QStringLiteral("sandbox");
    case StoreEnvironment::xcode: return QStringLiteral("xcode");
    case StoreEnvironment::unknown: break;
    }
    return QStringLiteral("unknown");
}

AnalyticsIdentity::Client AnalyticsIdentity::Client::platform()
{
    Client client;
    client.registerProperties = [](const QVariantMap& p) { Analytics::shared().registerProperties(p); };
    client.unregisterProperty = [](const QString& key) { Analytics::shared().unregisterProperty(key); };
    client.identify = [](const QString& id) { Analytics::shared().identify(id); };
    client.reset = [] { Analytics::shared().reset(); };
    client.distinctId = [] { return Analytics::shared().distinctId(); };
    client.anonymousId = [] { return Analytics::shared().anonymousId(); };
    return client;
}

AnalyticsIdentity::AnalyticsIdentity(CoreDataManager& store, UserDefaults& defaults, Client client, QObject* parent)
    : QObject(parent), m_store(store), m_defaults(defaults), m_client(std::move(client))
{
}

AnalyticsIdentity::~AnalyticsIdentity()
{
    if (m_layoutObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_layoutObserver);
}

void AnalyticsIdentity::bootstrap()
{
    if (m_hasBootstrapped)
        return;
    m_hasBootstrapped = true;
    registerPersonProperties();
    m_layoutObserver = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationNames::TevDayPlanLayoutChanged), this,
        [this](const Notification&) { registerPersonProperties(); });
    m_storeEnvironment = StoreEnvironment::production;
    registerPersonProperties();
}

QString AnalyticsIdentity::deviceModel(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Mac");
    QByteArray bytes = file.readAll();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    const QString text = QString::fromUtf8(bytes).trimmed();
    return text.isEmpty() ? QStringLiteral("Mac") : text;
}

QString AnalyticsIdentity::appVersion()
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral("0.0.0");
    const QVariant build = QCoreApplication::instance() ? QCoreApplication::instance()->property("buildVersion") : QVariant();
    const QString buildText = build.typeId() == QMetaType::QString && !build.toString().isEmpty() ? build.toString()
                                                                                                  : QStringLiteral("0");
    return version + QLatin1Char('+') + buildText;
}

QString AnalyticsIdentity::osVersion()
{
    const QOperatingSystemVersion current = QOperatingSystemVersion::current();
    if (current.majorVersion() >= 0)
        return QStringLiteral("%1.%2.%3")
            .arg(current.majorVersion())
            .arg(qMax(0, current.minorVersion()))
            .arg(qMax(0, current.microVersion()));
    return QSysInfo::kernelVersion();
}

void AnalyticsIdentity::registerPersonProperties(bool assertsFullAccount)
{
    if (!m_client.registerProperties)
        return;
    const bool isAnon = assertsFullAccount ? false : m_latestAccountIsAnonymous.value_or(true);
    m_client.registerProperties({{QStringLiteral("platform"), QStringLiteral("mac")},
                                 {QStringLiteral("ios_version"), osVersion()},
                                 {QStringLiteral("app_version"), appVersion()},
                                 {QStringLiteral("device_model"), deviceModel()},
                                 {QStringLiteral("is_anon"), isAnon},
                                 {QStringLiteral("has_full_account"), !isAnon},
                                 {QStringLiteral("separates_events"), separatesEventsFromTodos()}});
    const QVariant kind = m_defaults.object(QStringLiteral("TevAnalyticsInstallKind"));
    if (kind.typeId() == QMetaType::QString)
        m_client.registerProperties({{QStringLiteral("install"), kind.toString()}});
    const QVariant hadAccount = m_defaults.object(QStringLiteral("TevAnalyticsInstallHadAccount"));
    if (hadAccount.typeId() == QMetaType::Bool)
        m_client.registerProperties({{QStringLiteral("install_had_account"), hadAccount.toBool()}});
    else
        m_client.unregisterProperty(QStringLiteral("install_had_account"));
    const QVariant frontDoor = m_defaults.object(QStringLiteral("TevFrontDoor"));
    if (frontDoor.typeId() == QMetaType::QString
        && (frontDoor.toString() == QLatin1String("tour") || frontDoor.toString() == QLatin1String("page")))
        m_client.registerProperties({{QStringLiteral("front_door"), frontDoor.toString()}});
    if (m_storeEnvironment)
        m_client.registerProperties({{QStringLiteral("store_environment"), rawValue(*m_storeEnvironment)}});
}

void AnalyticsIdentity::refresh()
{
    if (m_store.storeLoadFailure())
        return;
    const auto profile = m_store.userProfile();
    if (!profile || !profile->isSignedIn() || !profile->id() || profile->email().value_or(QString()).isEmpty())
        return;
    const QString idText = profile->id()->uuidString().toUpper();
    const QString current = m_client.distinctId ? m_client.distinctId() : QString();
    if (current == idText)
        return;
    if (!current.isEmpty() && current != (m_client.anonymousId ? m_client.anonymousId() : QString()) && m_client.reset)
        m_client.reset();
    if (m_client.identify)
        m_client.identify(idText);
    registerPersonProperties();
}

void AnalyticsIdentity::identifyPerson(const QString& userId)
{
    if (m_client.identify)
        m_client.identify(userId.toUpper());
    registerPersonProperties(true);
}

} // namespace tev
