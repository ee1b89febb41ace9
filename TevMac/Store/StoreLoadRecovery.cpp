#include "TevMac/Store/StoreLoadRecovery.h"

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Store/CoreDataManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>

namespace tev {

QString textForm(StoreLoadRecovery recovery)
{
    return recovery == StoreLoadRecovery::moveAsideAndRebuild ? QStringLiteral("moveAsideAndRebuild")
                                                              : QStringLiteral("leaveInPlace");
}

StoreFileOperations StoreFileOperations::standard()
{
    StoreFileOperations ops;
    ops.exists = [](const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); };
    ops.createFolderWithParents = [](const QString& path) { return QDir().mkpath(path); };
    ops.createFolder = [](const QString& path) { return QDir().mkdir(path); };
    ops.move = [](const QString& from, const QString& to, StoreError* error) {
        // rename() keeps the bytes where they are: nothing is copied, nothing can be half-written.
        if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
            return true;
        if (error) {
            const int code = errno;
            *error = StoreError::make(StoreError::posixDomain, code,
                                      QStringLiteral("Could not move %1: %2").arg(QFileInfo(from).fileName(),
                                                                                  QString::fromLocal8Bit(std::strerror(code))));
        }
        return false;
    };
    ops.list = [](const QString& path) -> std::optional<QStringList> {
        QDir dir(path);
        if (!dir.exists())
            return std::nullopt;
        return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    };
    ops.removeRecursively = [](const QString& path) {
        QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            return QDir(path).removeRecursively();
        return QFile::remove(path);
    };
    return ops;
}

namespace StoreLoadRecoveryPolicy {

std::vector<const StoreError*> errorChain(const StoreError& error, int limit)
{
    std::vector<const StoreError*> result;
    std::deque<const StoreError*> queue{&error};
    while (!queue.empty() && int(result.size()) < limit) {
        const StoreError* current = queue.front();
        queue.pop_front();
        if (std::find(result.begin(), result.end(), current) != result.end())
            continue;
        result.push_back(current);
        if (current->underlying)
            queue.push_back(current->underlying.get());
        for (const auto& e : current->multipleUnderlying) {
            if (e)
                queue.push_back(e.get());
        }
    }
    return result;
}

const StoreError* underlyingError(const StoreError& error)
{
    auto chain = errorChain(error);
    return chain.size() > 1 ? chain[1] : nullptr;
}

std::optional<int> sqliteCode(const StoreError& error)
{
    if (error.domain == StoreError::sqliteDomain)
        return error.code & 0xff;
    if (error.sqliteCodeInfo)
        return *error.sqliteCodeInfo & 0xff;
    return std::nullopt;
}

std::optional<int> firstSQLiteCode(const StoreError& error)
{
    for (const StoreError* e : errorChain(error)) {
        if (auto code = sqliteCode(*e))
            return code;
    }
    return std::nullopt;
}

StoreLoadRecovery recovery(const StoreError& error)
{
    static const QList<int> leaveSqlite{3, 5, 6, 7, 8, 10, 13, 14, 23};
    static const QList<int> leavePosix{28, 69, 5, 13, 1, 30, 35, 16};
    static const QList<int> leaveCocoa{257, 513, 640, 642, 255};
    static const QList<int> moveSqlite{11, 26};
    static const QList<int> moveCocoa{134100, 134130};
    const auto chain = errorChain(error);
    for (const StoreError* e : chain) {
        if (auto code = sqliteCode(*e); code && leaveSqlite.contains(*code))
            return StoreLoadRecovery::leaveInPlace;
        if (e->domain == StoreError::posixDomain && leavePosix.contains(e->code))
            return StoreLoadRecovery::leaveInPlace;
        if (e->domain == StoreError::cocoaDomain && leaveCocoa.contains(e->code))
            return StoreLoadRecovery::leaveInPlace;
        // A store from a newer build holds data this build cannot read: never rebuild it.
        if (e->domain == StoreError::storeDomain && e->code == StoreError::newerSchema)
            return StoreLoadRecovery::leaveInPlace;
    }
    for (const StoreError* e : chain) {
        if (auto code = sqliteCode(*e); code && moveSqlite.contains(*code))
            return StoreLoadRecovery::moveAsideAndRebuild;
        if (e->domain == StoreError::cocoaDomain && moveCocoa.contains(e->code))
            return StoreLoadRecovery::moveAsideAndRebuild;
    }
    return StoreLoadRecovery::leaveInPlace;
}

QStringList storeFiles(const QString& storePath)
{
    const QFileInfo info(storePath);
    const QString folder = info.absolutePath();
    return {storePath, storePath + QStringLiteral("-wal"), storePath + QStringLiteral("-shm"),
            folder + QStringLiteral("/.") + info.completeBaseName() + QStringLiteral("_SUPPORT")};
}

QString folderTimeStamp(Date at)
{
    return at.toQDateTime().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

bool isQuarantineFolderName(const QString& name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d{1,9})?Z(-[1-9]\\d{0,8})?$"));
    return pattern.match(name).hasMatch();
}

QStringList pruneQuarantine(const QString& quarantineRoot, int keeping, const StoreFileOperations& files)
{
    QStringList removed;
    auto entries = files.list(quarantineRoot);
    if (!entries)
        return removed;
    QStringList names;
    for (const auto& name : *entries) {
        if (!name.startsWith(QLatin1Char('.')))
            names << name;
    }
    std::sort(names.begin(), names.end(), std::greater<QString>());
    const int keep = std::max(keeping, 1);
    for (int i = keep; i < names.size(); ++i) {
        files.removeRecursively(quarantineRoot + QLatin1Char('/') + names[i]);
        removed << names[i];
    }
    return removed;
}

MoveAsideResult moveStoreAside(const QString& storePath, const QString& quarantineRoot, Date at, int keeping,
                               const StoreFileOperations& files, bool mayPrune)
{
    MoveAsideResult result;
    QStringList existing;
    for (const auto& candidate : storeFiles(storePath)) {
        if (files.exists(candidate))
            existing << candidate;
    }
    const QString standardStore = QFileInfo(storePath).absoluteFilePath();
    const bool hasStore = std::any_of(existing.begin(), existing.end(),
                                      [&](const QString& p) { return QFileInfo(p).absoluteFilePath() == standardStore; });
    if (!hasStore) {
        result.noStoreFile = true;
        result.error = StoreError::make(StoreError::storeDomain, 3, QStringLiteral("There is no store file to move aside."));
        return result;
    }
    if (!files.createFolderWithParents(quarantineRoot)) {
        result.error = StoreError::make(StoreError::cocoaDomain, 513, QStringLiteral("Could not create the quarantine folder."));
        return result;
    }
    const QString stamp = folderTimeStamp(at);
    QString name = stamp;
    for (int n = 2; files.exists(quarantineRoot + QLatin1Char('/') + name); ++n)
        name = stamp + QStringLiteral("-%1").arg(n);
    const QString folder = quarantineRoot + QLatin1Char('/') + name;
    if (!files.createFolder(folder)) {
        result.error = StoreError::make(StoreError::cocoaDomain, 513, QStringLiteral("Could not create %1.").arg(name));
        return result;
    }
    QStringList moved;
    for (const auto& path : existing) {
        const QString target = folder + QLatin1Char('/') + QFileInfo(path).fileName();
        StoreError error;
        if (!files.move(path, target, &error)) {
            for (auto it = moved.crbegin(); it != moved.crend(); ++it)
                files.move(folder + QLatin1Char('/') + QFileInfo(*it).fileName(), *it, nullptr);
            if (auto listing = files.list(folder); listing && listing->isEmpty())
                files.removeRecursively(folder);
            result.error = error;
            return result;
        }
        moved << path;
    }
    if (mayPrune) {
        const QStringList removed = pruneQuarantine(quarantineRoot, keeping, files);
        if (!removed.isEmpty())
            qWarning("store: removed older quarantined stores: %s", qPrintable(removed.join(QStringLiteral(", "))));
    }
    result.folder = folder;
    return result;
}

} // namespace StoreLoadRecoveryPolicy

void PendingStoreRecoveryMarker::record(const StoreLoadOutcome& outcome)
{
    QString folder;
    if (outcome.kind == StoreLoadOutcome::Kind::recovered)
        folder = outcome.quarantine;
    else if (outcome.kind == StoreLoadOutcome::Kind::failed && outcome.failure
             && outcome.failure->stage == StoreLoadFailure::Stage::retryAfterMoveAside)
        folder = outcome.failure->quarantine;
    if (folder.isEmpty() || !m_defaults)
        return;
    m_defaults->set(key, QFileInfo(folder).fileName());
}

std::optional<QString> PendingStoreRecoveryMarker::consume()
{
    if (!m_defaults)
        return std::nullopt;
    auto value = m_defaults->string(key);
    if (!value)
        return std::nullopt;
    m_defaults->removeObject(key);
    if (!StoreLoadRecoveryPolicy::isQuarantineFolderName(*value)) {
        qWarning("store: ignoring a recovery marker that is not a quarantine folder name");
        return std::nullopt;
    }
    return value;
}

} // namespace tev
