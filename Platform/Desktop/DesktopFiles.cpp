#include "Platform/Desktop/DesktopFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace tev::DesktopFiles {

int renameExclusively(const QString& from, const QString& to)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    return errno ? errno : EIO;
}

bool isTrustedExecutable(const QString& path, uid_t uid)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode) || !(info.st_mode & S_IXUSR))
        return false;
    if (info.st_uid != 0 && info.st_uid != uid)
        return false;
    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QHash<qint64, QString> runningExecutables(const QString& procRoot)
{
    QHash<qint64, QString> out;
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        const QString target = QFileInfo(procRoot + u'/' + name + QStringLiteral("/exe")).symLinkTarget();
        if (!target.isEmpty())
            out.insert(pid, QFileInfo(target).canonicalFilePath().isEmpty() ? target
                                                                            : QFileInfo(target).canonicalFilePath());
    }
    return out;
}

bool processExists(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (::kill(pid_t(pid), 0) == 0)
        return true;
    return errno != ESRCH;
}

} // namespace tev::DesktopFiles
