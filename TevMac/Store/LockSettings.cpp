#include "TevMac/Store/LockSettings.h"

#include <QCoreApplication>

namespace tev {

QString rawValue(LockMode mode)
{
    switch (mode) {
    case LockMode::none: return QStringLiteral("none");
    case LockMode::app: return QStringLiteral("app");
    case LockMode::tabs: return QStringLiteral("tabs");
    }
    return QStringLiteral("none");
}

std::optional<LockMode> lockModeFromRaw(const QString& raw)
{
    for (LockMode mode : allLockModes()) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

QList<LockMode> allLockModes()
{
    return {LockMode::none, LockMode::app, LockMode::tabs};
}

QString rawValue(LockableTab tab)
{
    switch (tab) {
    case LockableTab::today: return QStringLiteral("today");
    case LockableTab::habits: return QStringLiteral("habits");
    case LockableTab::goals: return QStringLiteral("goals");
    case LockableTab::notes: return QStringLiteral("notes");
    case LockableTab::journal: return QStringLiteral("journal");
    }
    return {};
}

std::optional<LockableTab> lockableTabFromRaw(const QString& raw)
{
    for (LockableTab tab : allLockableTabs()) {
        if (rawValue(tab) == raw)
            return tab;
    }
    return std::nullopt;
}

QList<LockableTab> allLockableTabs()
{
    return {LockableTab::today, LockableTab::habits, LockableTab::goals, LockableTab::notes, LockableTab::journal};
}

QString displayName(LockableTab tab)
{
    //: Tab name (App Lock rows, the locked-tab gate)
    switch (tab) {
    case LockableTab::today: return QCoreApplication::translate("LockableTab", "Calendar", "Tab name (App Lock rows, the locked-tab gate)");
    case LockableTab::habits: return QCoreApplication::translate("LockableTab", "Habits", "Tab name (App Lock rows, the locked-tab gate)");
    case LockableTab::goals: return QCoreApplication::translate("LockableTab", "Goals", "Tab name (App Lock rows, the locked-tab gate)");
    case LockableTab::notes: return QCoreApplication::translate("LockableTab", "Notes", "Tab name (App Lock rows, the locked-tab gate)");
    case LockableTab::journal: return QCoreApplication::translate("LockableTab", "Journal", "Tab name (App Lock rows, the locked-tab gate)");
    }
    return {};
}

} // namespace tev
