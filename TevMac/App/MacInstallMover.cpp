#include "TevMac/App/MacInstallMover.h"

#include "Platform/Desktop/DesktopFiles.h"
#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/BuildConfiguration.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace tev::MacInstallMover {

namespace {

// Copies one file whole, with its permissions, through the program's one atomic write: a
// full disk leaves no short copy behind.
bool moverCopyFile(const QFileInfo& from, const QString& to)
{
    QFile source(from.filePath());
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return false;
    struct stat st {};
    AtomicWriteOptions options;
    if (::stat(QFile::encodeName(from.filePath()).constData(), &st) == 0)
        options.newFileMode = st.st_mode & 07777;
    return writeFileAtomically(to, bytes, options).ok();
}

// Copies a tree, keeping permissions and symbolic links. Throws nothing; the first failure
// is answered.
std::optional<InstallError> moverCopyTree(const QString& from, const QString& to)
{
    if (!QFileInfo(from).isDir())
        return InstallError { ENOENT, QStringLiteral("read ") + from };
    if (!QDir().mkpath(to))
        return InstallError { EIO, QStringLiteral("create ") + to };
    QFile::setPermissions(to, QFileInfo(from).permissions());
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString dest = to + u'/' + entry.fileName();
        if (entry.isSymLink()) {
            if (::symlink(QFile::encodeName(entry.symLinkTarget()).constData(), QFile::encodeName(dest).constData()) != 0)
                return InstallError { errno, QStringLiteral("link ") + dest };
        } else if (entry.isDir()) {
            if (auto error = moverCopyTree(entry.filePath(), dest))
                return error;
        } else if (!moverCopyFile(entry, dest)) {
            return InstallError { EIO, QStringLiteral("copy ") + entry.filePath() };
        }
    }
    return std::nullopt;
}

const char* const relaunchScript = "while /bin/kill -0 \"$1\" 2>/dev/null; do /bin/sleep 0.2; done\n"
                                   "\"$2\" >/dev/null 2>&1 &\n"
                                   "shift 2\n"
                                   "for image in \"$@\"; do\n"
                                   "  for pause in 2 3 5; do\n"
                                   "    /bin/sleep \"$pause\"\n"
                                   "    gio mount -u \"$image\" && break\n"
                                   "  done\n"
                                   "done";

const char* const handOverScript = "while /bin/kill -0 \"$1\" 2>/dev/null; do /bin/sleep 0.2; done\n"
                                   "\"$2\" \"$3\" >/dev/null 2>&1 &";

} // namespace

QString temporaryName(const QString& appFileName, qint64 pid, const QUuid& uuid)
{
    return u'.' + appFileName + QStringLiteral(".installing-") + QString::number(pid) + u'-'
        + uuid.toString(QUuid::WithoutBraces).toUpper();
}

void sweepStaleTemporaries(const QString& folder, const QString& appFileName)
{
    const QString prefix = u'.' + appFileName + QStringLiteral(".installing-");
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : names) {
        if (!name.startsWith(prefix))
            continue;
        const QString rest = name.mid(prefix.size());
        const QString pidText = rest.section(u'-', 0, 0);
        bool ok = false;
        const int pid = pidText.toInt(&ok);
        if (pidText.isEmpty() || !ok || pid <= 0)
            continue;
        if (DesktopFiles::processExists(pid))
            continue;
        const QString path = folder + u'/' + name;
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

int moveExclusively(const QString& from, const QString& to) { return DesktopFiles::renameExclusively(from, to); }

std::optional<InstallError> install(const MacInstallEnvironment& env, const QString& target, bool replacing)
{
    const QString folder = QFileInfo(target).absolutePath();
    const bool folderExisted = QFileInfo(folder).isDir();
    if (!QDir().mkpath(folder))
        return InstallError { EACCES, QStringLiteral("create ") + folder };
    sweepStaleTemporaries(folder, env.bundleFileName());
    const QString temporary = folder + u'/' + temporaryName(env.bundleFileName(), env.pid, QUuid::createUuid());

    std::optional<InstallError> error = moverCopyTree(env.bundlePath, temporary);
    if (!error) {
        if (!replacing) {
            if (const int code = moveExclusively(temporary, target); code != 0)
                error = InstallError { code, QStringLiteral("rename") };
            else
                return std::nullopt;
        } else {
            const std::optional<QString> trashed = env.trash ? env.trash(target) : std::nullopt;
            if (!trashed) {
                error = InstallError { EIO, QStringLiteral("trash ") + target };
            } else if (const int code = moveExclusively(temporary, target); code != 0) {
                error = InstallError { code, QStringLiteral("rename") };
                moveExclusively(*trashed, target); // the old copy comes back; its error is dropped
            } else {
                return std::nullopt;
            }
        }
    }
    QDir(temporary).removeRecursively();
    if (!folderExisted)
        ::rmdir(QFile::encodeName(folder).constData());
    return error;
}

Outcome act(const QList<MacInstallMoveRule::Found>& ordered, const MacInstallEnvironment& env)
{
    using MacInstallMoveRule::Decision;
    Outcome pending { OutcomeKind::failed, {} };
    for (const MacInstallMoveRule::Found& f : ordered) {
        switch (f.decision) {
        case Decision::install:
        case Decision::replace:
            if (!install(env, f.target, f.decision == Decision::replace))
                return { OutcomeKind::installed, f.target };
            break;
        case Decision::useExisting: return { OutcomeKind::existing, f.target };
        case Decision::useRunningOlder: return { OutcomeKind::runningOlder, f.target };
        case Decision::refuse: {
            const auto info = MacInstallSurvey::bundleInfo(f.target);
            if (info && info->identifier && info->identifier == env.bundleIdentifier)
                return { OutcomeKind::refused, {} };
            pending = { OutcomeKind::refused, {} };
            break;
        }
        }
    }
    return pending;
}

QStringList relaunchArguments(const MacInstallEnvironment& env, const QString& target,
                              const QList<MacInstallerImageRule::Volume>& images)
{
    QStringList arguments { QStringLiteral("-c"), QString::fromLatin1(relaunchScript), QStringLiteral("tev-install"),
                            QString::number(env.pid), env.executablePathIn(target) };
    for (const auto& image : images)
        arguments.append(image.mountPath);
    return arguments;
}

QStringList handOverArguments(const MacInstallEnvironment& env, const QString& target, const QString& updateLink)
{
    return { QStringLiteral("-c"), QString::fromLatin1(handOverScript), QStringLiteral("tev-install"),
             QString::number(env.pid), env.executablePathIn(target), updateLink };
}

bool relaunch(const MacInstallEnvironment& env, const QString& target,
              const QList<MacInstallerImageRule::Volume>& images)
{
    return env.runShell && env.runShell(relaunchArguments(env, target, images));
}

bool handOverToRunningOlder(const MacInstallEnvironment& env, const QString& target)
{
    return env.runShell && env.runShell(handOverArguments(env, target, customURLScheme() + QStringLiteral("://update")));
}

MoveResult moveNow(const MacInstallEnvironment& env, const QSet<QString>& runningPaths)
{
    const Outcome outcome = act(MacInstallMoveRule::ordered(MacInstallSurvey::survey(env, runningPaths)), env);
    return { outcome, MacInstallerImageRule::installerImages(env) };
}

void relocateAtLaunch(const MacInstallEnvironment& env, const std::function<void(int)>& exit)
{
    if (!MacInstallSurvey::runsFromInstallerPlace(env) || !env.bundleIdentifier)
        return;
    const MoveResult result = moveNow(env, MacInstallSurvey::runningCopyPaths(env));
    bool started = false;
    if (result.outcome.kind == OutcomeKind::installed || result.outcome.kind == OutcomeKind::existing)
        started = relaunch(env, result.outcome.target, result.images);
    else if (result.outcome.kind == OutcomeKind::runningOlder)
        started = handOverToRunningOlder(env, result.outcome.target);
    if (started && exit)
        exit(0);
}

void relocateAtLaunch()
{
    if (isRunningUnitTests())
        return;
    relocateAtLaunch(MacInstallEnvironment::current(), [](int status) { std::exit(status); });
}

QFuture<MoveResult> move(const MacInstallEnvironment& env, const QSet<QString>& runningPaths)
{
    return QtConcurrent::run([env, runningPaths] { return moveNow(env, runningPaths); });
}

void waitForExit(const QList<qint64>& pids, double seconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(seconds * 1000)) {
        bool alive = false;
        for (qint64 pid : pids)
            alive = alive || ::kill(pid_t(pid), 0) == 0;
        if (!alive)
            return;
        QThread::msleep(100);
    }
}

void eject(const MacInstallEnvironment& env, const MacInstallerImageRule::Volume& volume)
{
    for (int delay : { 0, 2, 3 }) {
        QThread::sleep(delay);
        if (env.eject && env.eject(volume.mountPath))
            return;
    }
}

void tidyAfterInstall(const MacInstallEnvironment& env)
{
    QThread::sleep(1);
    for (const QString& folder : env.applicationsFolders)
        sweepStaleTemporaries(folder, env.bundleFileName());
    for (const auto& image : MacInstallerImageRule::installerImages(env))
        eject(env, image);
}

RevealTargets revealTargets(const MacInstallEnvironment& env)
{
    RevealTargets targets;
    if (!env.applicationsFolders.isEmpty())
        targets.folder = env.applicationsFolders.constFirst();
    targets.item = env.bundlePath;
    return targets;
}

} // namespace tev::MacInstallMover
