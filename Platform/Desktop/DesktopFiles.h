#pragma once

#include <QHash>
#include <QString>
#include <sys/types.h>

namespace tev::DesktopFiles {

// Renames `from` to `to` only when nothing exists at `to` (renameat2 with RENAME_NOREPLACE);
// 0 on success, else the errno value (EEXIST when an item is there).
int renameExclusively(const QString& from, const QString& to);

// True when the file is a regular executable owned by root or by `uid`, and neither its group
// nor others may write it: a copy nobody else could have altered.
bool isTrustedExecutable(const QString& path, uid_t uid);

// The executables of the running processes under `procRoot` (/proc): process id to the
// resolved path of its exe link. Processes whose link cannot be read are left out.
QHash<qint64, QString> runningExecutables(const QString& procRoot = QStringLiteral("/proc"));

// Whether a process with that id exists: kill(pid, 0) succeeds or fails with anything but
// ESRCH (a process that refuses the signal exists).
bool processExists(qint64 pid);

} // namespace tev::DesktopFiles
