#pragma once

#include "Platform/Lifecycle/HandOverLine.h"

#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace tev {

// True when `environment` (NUL-separated entries, as /proc/<pid>/environ holds them) has an
// entry whose name is "XCTestConfigurationFilePath": the marker counts only at the start of
// the block or right after a NUL, never inside a value.
bool hasTestHostMarker(const QByteArray& environment);
// The same test on another process's environment. A process whose environment cannot be
// read (gone, or not ours) counts as no test host.
bool isTestHost(pid_t pid, const QString& procRoot = QStringLiteral("/proc"));

} // namespace tev
