#include "TevMac/App/MacInstallSurvey.h"

#include "Platform/Desktop/DesktopFiles.h"
#include "Platform/Foundation/BuildConfiguration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <unistd.h>

namespace tev {

namespace {

QString surveyResolved(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

// Digit runs compare by value, everything else by code unit.
int surveyNumericCompare(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype si = i, sj = j;
            while (si < a.size() && a[si] == u'0')
                ++si;
            while (sj < b.size() && b[sj] == u'0')
                ++sj;
            qsizetype ei = si, ej = sj;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            if (const int c = QStringView(a).mid(si, ei - si).compare(QStringView(b).mid(sj, ej - sj)); c != 0)
                return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

} // namespace

MacInstallEnvironment MacInstallEnvironment::current()
{
    MacInstallEnvironment env;
    // Read from the process itself: the launch relocation runs before the app object exists.
    const QFileInfo exe(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    env.executableName = exe.fileName();
    const QDir bin = exe.absoluteDir();
    QDir tree = bin;
    if (bin.dirName() == u"bin" && tree.cdUp() && tree.exists(QStringLiteral("build-info.json")))
        env.bundlePath = tree.absolutePath();
    else
        env.bundlePath = bin.absolutePath();
    const QString identifier = tev::bundleIdentifier();
    if (!identifier.isEmpty())
        env.bundleIdentifier = identifier;
    const QString build = tev::bundleVersion();
    env.version = build.isEmpty() ? QStringLiteral("0") : build;
    if (const auto info = MacInstallSurvey::bundleInfo(env.bundlePath); info && info->identifier)
        env.bundleIdentifier = info->identifier;
    env.homePath = QDir::homePath();
    env.applicationsFolders = { QStringLiteral("/opt"), env.homePath + QStringLiteral("/Applications") };
    env.pid = ::getpid();
    env.uid = ::getuid();
    env.isOnReadOnlyMount = DesktopMounts::isOnReadOnlyMount;
    env.runShell = [](const QStringList& arguments) {
        return QProcess::startDetached(QStringLiteral("/bin/sh"), arguments);
    };
    env.trash = [](const QString& path) -> std::optional<QString> {
        QString where;
        if (!QFile::moveToTrash(path, &where))
            return std::nullopt;
        return where;
    };
    env.eject = DesktopMounts::eject;
    return env;
}

QString MacInstallEnvironment::bundleFileName() const { return QFileInfo(bundlePath).fileName(); }

QString MacInstallEnvironment::executablePathIn(const QString& tree) const
{
    return tree + QStringLiteral("/bin/") + executableName;
}

namespace MacInstallMoveRule {

bool isOlder(const QString& installed, const QString& running) { return surveyNumericCompare(installed, running) < 0; }

Decision decision(const QString& target, const MacInstallEnvironment& env, const QSet<QString>& runningPaths)
{
    if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink())
        return Decision::install;
    const auto info = MacInstallSurvey::bundleInfo(target);
    if (!info || !info->identifier || info->identifier != env.bundleIdentifier)
        return Decision::refuse;
    if (!info->version)
        return Decision::refuse;
    const bool running = runningPaths.contains(surveyResolved(target));
    const bool older = isOlder(*info->version, env.version);
    if (older && !running)
        return Decision::replace;
    if (!MacInstallSurvey::signatureTest(target, env))
        return Decision::refuse;
    return older ? Decision::useRunningOlder : Decision::useExisting;
}

QList<Found> ordered(const QList<Found>& found)
{
    QList<Found> first, second;
    for (const Found& f : found) {
        const bool usable = f.decision == Decision::replace || f.decision == Decision::useExisting
            || f.decision == Decision::useRunningOlder;
        (usable ? first : second).append(f);
    }
    return first + second;
}

} // namespace MacInstallMoveRule

namespace MacInstallSurvey {

bool runsFromInstallerPlace(const MacInstallEnvironment& env)
{
    return env.isOnReadOnlyMount && env.isOnReadOnlyMount(env.bundlePath);
}

std::optional<MacBundleInfo> bundleInfo(const QString& tree)
{
    QFile file(tree + QStringLiteral("/build-info.json"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(1 << 20));
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    MacBundleInfo info;
    if (const QJsonValue id = object.value(QLatin1String("CFBundleIdentifier")); id.isString())
        info.identifier = id.toString();
    if (const QJsonValue version = object.value(QLatin1String("CFBundleVersion")); version.isString())
        info.version = version.toString();
    return info;
}

QSet<QString> runningCopyPaths(const MacInstallEnvironment& env)
{
    QSet<QString> paths;
    const auto executables = DesktopFiles::runningExecutables(env.procRoot);
    for (auto it = executables.cbegin(); it != executables.cend(); ++it) {
        if (it.key() == env.pid)
            continue;
        const QFileInfo exe(it.value());
        QDir tree = exe.absoluteDir();
        if (tree.dirName() != u"bin" || !tree.cdUp())
            continue;
        const auto info = bundleInfo(tree.absolutePath());
        if (info && info->identifier && info->identifier == env.bundleIdentifier)
            paths.insert(surveyResolved(tree.absolutePath()));
    }
    return paths;
}

bool signatureTest(const QString& tree, const MacInstallEnvironment& env)
{
    return DesktopFiles::isTrustedExecutable(env.executablePathIn(tree), env.uid);
}

QList<MacInstallMoveRule::Found> survey(const MacInstallEnvironment& env, const QSet<QString>& runningPaths)
{
    QList<MacInstallMoveRule::Found> found;
    for (const QString& folder : env.applicationsFolders) {
        const QString target = folder + u'/' + env.bundleFileName();
        found.append({ MacInstallMoveRule::decision(target, env, runningPaths), target });
    }
    return found;
}

std::optional<MacInstallMoveRule::Found> existingCopy(const MacInstallEnvironment& env,
                                                      const QSet<QString>& runningPaths)
{
    using MacInstallMoveRule::Decision;
    for (const MacInstallMoveRule::Found& f : survey(env, runningPaths)) {
        if (f.decision == Decision::install || f.decision == Decision::replace)
            continue;
        if (f.decision == Decision::refuse) {
            const auto info = bundleInfo(f.target);
            if (!info || !info->identifier || info->identifier != env.bundleIdentifier)
                continue;
        }
        return f;
    }
    return std::nullopt;
}

bool offersMove(bool runsFromInstallerPlace, bool underUnitTests, const std::optional<QString>& declinedBuild,
                const QString& build)
{
    return runsFromInstallerPlace && !underUnitTests && (!declinedBuild || *declinedBuild != build);
}

bool tidiesUp(bool underUnitTests, const std::optional<QString>& lookedBuild, const QString& build,
              const MacInstallEnvironment& env)
{
    if (underUnitTests || lookedBuild == build)
        return false;
    for (const QString& folder : env.applicationsFolders)
        if (env.bundlePath.startsWith(folder + u'/'))
            return true;
    return false;
}

} // namespace MacInstallSurvey

namespace MacInstallerImageRule {

QList<Volume> installerImages(const QString& appName, const QList<Volume>& mounted)
{
    QList<Volume> images;
    for (const Volume& v : mounted)
        if ((v.name == appName || v.name == QStringLiteral("Install ") + appName) && v.isDiskImage && v.isReadOnly
            && v.isEjectable && !v.isInternal)
            images.append(v);
    return images;
}

QList<Volume> installerImages(const MacInstallEnvironment& env)
{
    return installerImages(env.appName, DesktopMounts::read(env.mountInfoPath, env.sysBlockRoot));
}

} // namespace MacInstallerImageRule

} // namespace tev
