#pragma once

#include <QString>

namespace tev {

// Where the program keeps its files. Every accessor creates its folder when missing.
// In a unit-test run everything lives under the process's test folder
// (testDefaultsRoot()), so tests never touch the person's data.
namespace AppPaths {

// "$XDG_DATA_HOME/<bundle id>" (the store lives here).
QString dataFolder();
// "$XDG_DATA_HOME/<app group id>", mode 0700: shared with the widget plug-in.
QString appGroupContainer();
// "<dataFolder>/Logs": telemetry JSON lines and other logs.
QString logFolder();
// "$XDG_CACHE_HOME/<bundle id>".
QString cachesFolder();
// "$XDG_CONFIG_HOME/<bundle id>": the standard user-defaults suites.
QString preferencesFolder();

// Creates `path` with intermediate folders; applies `ownerOnly` (0700) to the last one.
bool ensureFolder(const QString& path, bool ownerOnly = false);

} // namespace AppPaths

} // namespace tev
