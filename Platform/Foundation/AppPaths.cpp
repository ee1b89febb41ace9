#include "Platform/Foundation/AppPaths.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/BuildConfiguration.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcAppPaths, "tev.paths")

namespace tev::AppPaths {

namespace {

// The base of one kind of location: in a unit-test run a folder inside the test root.
QString base(QStandardPaths::StandardLocation location, const char* testFolder)
{
    if (auto root = testDefaultsRoot())
        return QDir(*root).filePath(QString::fromLatin1(testFolder));
    return QStandardPaths::writableLocation(location);
}

QString ensured(const QString& path, bool ownerOnly = false)
{
    if (!ensureFolder(path, ownerOnly))
        qCWarning(lcAppPaths) << "Cannot create folder" << path;
    return path;
}

} // namespace

bool ensureFolder(const QString& path, bool ownerOnly)
{
    if (path.isEmpty() || !QDir().mkpath(path))
        return false;
    if (ownerOnly)
        return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

QString dataFolder()
{
    return ensured(QDir(base(QStandardPaths::GenericDataLocation, "Data")).filePath(bundleIdentifier()));
}

QString appGroupContainer()
{
    const auto identifier = BuildConfiguration::readAppGroupIdentifier(BuildConfiguration::infoDictionary());
    if (!identifier) {
        qCWarning(lcAppPaths) << "No app-group container:" << identifier.error().message;
        return {};
    }
    // The identifier comes from our own build, but it still names a folder: keep it to one level.
    if (identifier->contains(u'/') || *identifier == u"." || *identifier == u"..") {
        qCWarning(lcAppPaths) << "The app-group identifier cannot name a folder";
        return {};
    }
    const QString path = QDir(base(QStandardPaths::GenericDataLocation, "Data")).filePath(*identifier);
    if (!ensureFolder(path, true)) {
        qCWarning(lcAppPaths) << "Cannot create the app-group container" << path;
        return {};
    }
    return path;
}

QString logFolder()
{
    return ensured(QDir(dataFolder()).filePath(QStringLiteral("Logs")));
}

QString cachesFolder()
{
    return ensured(QDir(base(QStandardPaths::GenericCacheLocation, "Caches")).filePath(bundleIdentifier()));
}

QString preferencesFolder()
{
    return ensured(QDir(base(QStandardPaths::GenericConfigLocation, "Config")).filePath(bundleIdentifier()));
}

} // namespace tev::AppPaths
