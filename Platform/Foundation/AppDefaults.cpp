#include "Platform/Foundation/AppDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <signal.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcAppDefaults, "tev.defaults")

namespace tev {

namespace {

const QString testFolderPrefix = QStringLiteral("TevMacTests-defaults-");

// Set once the test root exists, so the exit handler never creates it.
std::atomic<bool> testRootCreated{false};

std::optional<int> processNumber(const QString& rest)
{
    if (rest.isEmpty())
        return std::nullopt;
    for (const QChar c : rest)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const int value = rest.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

bool processIsGone(int pid)
{
    if (pid < 1)
        return true;
    if (::kill(pid, 0) == 0)
        return false;
    // EPERM: the process exists but belongs to someone else.
    return errno != EPERM;
}

// Removes a folder with its contents, or a file; a link is removed itself, never what it
// points at (the temporary directory is shared with other users).
bool removeEntry(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        return QFile::remove(path);
    return QDir(path).removeRecursively();
}

void atExitHandler()
{
    removeTestDefaultsAtExit();
}

} // namespace

bool isRunningUnitTests()
{
    return qEnvironmentVariableIsSet("XCTestConfigurationFilePath");
}

bool underUnitTestsAtLaunch()
{
    static const bool value = isRunningUnitTests();
    return value;
}

std::optional<QString> testDefaultsRoot()
{
    // Never destroyed: the exit handler reads it after static destructors have run.
    static const auto* root = new std::optional<QString>([]() -> std::optional<QString> {
        if (!underUnitTestsAtLaunch())
            return std::nullopt;
        const QString temporary = QDir::tempPath();
        const QString folder = QDir(temporary).filePath(testFolderPrefix + QString::number(::getpid()));
        sweepStaleTestDefaults(temporary);
        if (QFileInfo(folder).exists() || QFileInfo(folder).isSymLink())
            removeEntry(folder);
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        testRootCreated.store(true);
        std::atexit(atExitHandler);
        return folder;
    }());
    return *root;
}

UserDefaults& appDefaults()
{
    static const std::shared_ptr<UserDefaults> suite = []() -> std::shared_ptr<UserDefaults> {
        if (auto root = testDefaultsRoot())
            return UserDefaults::suite(QDir(*root).filePath(QStringLiteral("defaults")));
        return nullptr;
    }();
    return suite ? *suite : UserDefaults::standard();
}

UserDefaults* testGroupDefaults()
{
    static const std::shared_ptr<UserDefaults> suite = []() -> std::shared_ptr<UserDefaults> {
        if (auto root = testDefaultsRoot())
            return UserDefaults::suite(QDir(*root).filePath(QStringLiteral("group")));
        return nullptr;
    }();
    return suite.get();
}

int storedPasswordStrengthBucket()
{
    auto& defaults = appDefaults();
    const QString key = QString::fromLatin1(passwordStrengthBucketKey);
    if (!defaults.object(key).isValid())
        return 4;
    const qint64 stored = defaults.integer(key);
    return stored >= 0 && stored <= 3 ? int(stored) : 4;
}

int sweepStaleTestDefaults()
{
    return sweepStaleTestDefaults(QDir::tempPath());
}

int sweepStaleTestDefaults(const QString& temporaryDirectory)
{
    const QDir temporary(temporaryDirectory);
    if (!temporary.exists())
        return 0;
    const QStringList names =
        temporary.entryList({testFolderPrefix + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    int removed = 0;
    for (const QString& name : names) {
        if (!name.startsWith(testFolderPrefix))
            continue;
        const auto pid = processNumber(name.mid(testFolderPrefix.size()));
        if (!pid || !processIsGone(*pid))
            continue;
        if (removeEntry(temporary.filePath(name)))
            ++removed;
    }
    return removed;
}

void removeTestDefaultsAtExit()
{
    if (!testRootCreated.load())
        return;
    const auto root = testDefaultsRoot();
    if (!root)
        return;
    UserDefaults::removeDomain(QDir(*root).filePath(QStringLiteral("defaults")));
    UserDefaults::removeDomain(QDir(*root).filePath(QStringLiteral("group")));
    removeEntry(*root);
}

} // namespace tev
