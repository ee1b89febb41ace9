#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace tev {

// How the app lock applies: not at all, to the whole app, or to chosen sections.
enum class LockMode { none, app, tabs };

// The sections that can be locked one by one.
enum class LockableTab { today, habits, goals, notes, journal };

QString rawValue(LockMode mode);
// Exact, case-sensitive match of a stored text; none for any other text.
std::optional<LockMode> lockModeFromRaw(const QString& raw);
QList<LockMode> allLockModes();

QString rawValue(LockableTab tab);
std::optional<LockableTab> lockableTabFromRaw(const QString& raw);
QList<LockableTab> allLockableTabs();
// The localised name shown for a section ("Calendar" for today).
QString displayName(LockableTab tab);

inline size_t qHash(LockableTab tab, size_t seed = 0) { return ::qHash(rawValue(tab), seed); }

} // namespace tev
