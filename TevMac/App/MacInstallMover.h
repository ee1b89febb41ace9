#pragma once

#include "TevMac/App/MacInstallSurvey.h"

#include <QFuture>
#include <QUuid>

namespace tev {

// Carries out what the survey decides: copies this copy into an Applications folder (or in
// place of an older one), hands over to a copy already there, asks a running older copy to
// update itself, and tidies installer images away. Keeps no state between calls.
namespace MacInstallMover {

enum class OutcomeKind { installed, existing, runningOlder, refused, failed };
struct Outcome {
    OutcomeKind kind = OutcomeKind::failed;
    QString target;
    bool operator==(const Outcome&) const = default;
};
struct MoveResult {
    Outcome outcome;
    QList<MacInstallerImageRule::Volume> images;
};
// An error of a copy into place: the errno-style code and what failed.
struct InstallError {
    int code = 0;
    QString what;
};

// ".<file name>.installing-<pid>-<UUID>".
QString temporaryName(const QString& appFileName, qint64 pid, const QUuid& uuid);
// Removes temporaries of this app whose process is gone; never fails.
void sweepStaleTemporaries(const QString& folder, const QString& appFileName);
// Renames without ever replacing; 0 or the errno value.
int moveExclusively(const QString& from, const QString& to);
// Copies the running tree to `target` through a temporary and an exclusive rename; with
// `replacing`, the old copy goes to the trash first and comes back when the rename fails.
std::optional<InstallError> install(const MacInstallEnvironment& env, const QString& target, bool replacing);
// Acts on the ordered decisions.
Outcome act(const QList<MacInstallMoveRule::Found>& ordered, const MacInstallEnvironment& env);

// The "/bin/sh" arguments of the relaunch and hand-over scripts; paths and links are
// positional arguments, never script text.
QStringList relaunchArguments(const MacInstallEnvironment& env, const QString& target,
                              const QList<MacInstallerImageRule::Volume>& images);
QStringList handOverArguments(const MacInstallEnvironment& env, const QString& target, const QString& updateLink);
bool relaunch(const MacInstallEnvironment& env, const QString& target,
              const QList<MacInstallerImageRule::Volume>& images);
bool handOverToRunningOlder(const MacInstallEnvironment& env, const QString& target);

// At launch, before the app exists: moves or hands over when this copy runs from an installer
// place; `exit` ends the process after a started hand-over.
void relocateAtLaunch(const MacInstallEnvironment& env, const std::function<void(int)>& exit);
// The program entry's first step, on this process's own environment (never under unit tests);
// exits with status 0 after a started hand-over.
void relocateAtLaunch();
// The same survey and move, off the main thread; the caller relaunches.
QFuture<MoveResult> move(const MacInstallEnvironment& env, const QSet<QString>& runningPaths);
MoveResult moveNow(const MacInstallEnvironment& env, const QSet<QString>& runningPaths);
// Blocks until none of the processes lives or `seconds` pass.
void waitForExit(const QList<qint64>& pids, double seconds);
// After the first run of a build from an Applications folder: sweeps and ejects images.
void tidyAfterInstall(const MacInstallEnvironment& env);
// Ejects a volume, up to three attempts after 0, 2 and 3 seconds.
void eject(const MacInstallEnvironment& env, const MacInstallerImageRule::Volume& volume);

struct RevealTargets {
    std::optional<QString> folder;
    QString item;
};
RevealTargets revealTargets(const MacInstallEnvironment& env);

} // namespace MacInstallMover

} // namespace tev
