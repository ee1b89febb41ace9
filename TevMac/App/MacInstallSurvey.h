#pragma once

#include "Platform/Desktop/DesktopMounts.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace tev {

class UserDefaults;

// What the install-location survey reads of this copy and of the machine, captured once
// before a survey. A copy is an install tree: "<tree>/bin/<executable>" beside
// "<tree>/build-info.json" ({"CFBundleIdentifier", "CFBundleVersion", "CFBundleName"}).
struct MacInstallEnvironment {
    QString bundlePath;          // the running copy's install tree
    QString executableName;      // its executable, inside "bin/"
    std::optional<QString> bundleIdentifier;
    QString version = QStringLiteral("0"); // the build number
    QString appName = QStringLiteral("Tev");
    QString homePath;
    QStringList applicationsFolders; // local first, then the user's
    qint64 pid = 0;
    uid_t uid = 0;
    QString mountInfoPath = QStringLiteral("/proc/self/mountinfo");
    QString sysBlockRoot = QStringLiteral("/sys/class/block");
    QString procRoot = QStringLiteral("/proc");
    // Whether the running copy sits on a read-only mount.
    std::function<bool(const QString&)> isOnReadOnlyMount;
    // Starts "/bin/sh" with the arguments, detached; true when it started.
    std::function<bool(const QStringList&)> runShell;
    // Moves an item to the trash; where it went, or none.
    std::function<std::optional<QString>(const QString&)> trash;
    std::function<bool(const QString&)> eject;

    // This process: its install tree, build configuration, "/opt" and "~/Applications".
    static MacInstallEnvironment current();
    QString bundleFileName() const;
    QString executablePathIn(const QString& tree) const;
};

struct MacBundleInfo {
    std::optional<QString> identifier;
    std::optional<QString> version;
};

namespace MacInstallMoveRule {

enum class Decision { install, replace, useExisting, useRunningOlder, refuse };

struct Found {
    Decision decision = Decision::install;
    QString target;
    bool operator==(const Found&) const = default;
};

// Build numbers compared as strings with digit runs as numbers: "9" < "10", "1.9" < "1.10".
bool isOlder(const QString& installed, const QString& running);
Decision decision(const QString& target, const MacInstallEnvironment& env, const QSet<QString>& runningPaths);
// Usable or replaceable copies first (folder order), then installs and refusals.
QList<Found> ordered(const QList<Found>& found);

} // namespace MacInstallMoveRule

namespace MacInstallSurvey {

// The copy runs from an installer place: its tree is on a read-only mount.
bool runsFromInstallerPlace(const MacInstallEnvironment& env);
std::optional<MacBundleInfo> bundleInfo(const QString& tree);
// The install trees other processes of this app run from.
QSet<QString> runningCopyPaths(const MacInstallEnvironment& env);
// The copy passes when its executable is owned by root or this user and nobody else may write it.
bool signatureTest(const QString& tree, const MacInstallEnvironment& env);
// Every folder's decision, in folder order.
QList<MacInstallMoveRule::Found> survey(const MacInstallEnvironment& env, const QSet<QString>& runningPaths);
std::optional<MacInstallMoveRule::Found> existingCopy(const MacInstallEnvironment& env,
                                                      const QSet<QString>& runningPaths);

// The offer: the move is offered from an installer place, outside unit tests, unless this
// build was declined.
bool offersMove(bool runsFromInstallerPlace, bool underUnitTests, const std::optional<QString>& declinedBuild,
                const QString& build);
// The tidy-up runs once per build, when the copy runs from an Applications folder.
bool tidiesUp(bool underUnitTests, const std::optional<QString>& lookedBuild, const QString& build,
              const MacInstallEnvironment& env);

inline constexpr char declinedBuildKey[] = "tev.mac.installLocation.declinedBuild";
inline constexpr char lookedBuildKey[] = "tev.mac.installImage.lookedBuild";

} // namespace MacInstallSurvey

namespace MacInstallerImageRule {
using Volume = DesktopVolume;
// Read-only, ejectable, non-internal disk images named the app's name or "Install <name>".
QList<Volume> installerImages(const QString& appName, const QList<Volume>& mounted);
QList<Volume> installerImages(const MacInstallEnvironment& env);
} // namespace MacInstallerImageRule

} // namespace tev
