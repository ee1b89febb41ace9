#pragma once

#include <QList>
#include <QString>

namespace tev {

// One mounted file system as the installer-image rule sees it.
struct DesktopVolume {
    QString mountPath;
    QString name;         // the label (last part of the mount path); empty for "/"
    bool isReadOnly = false;
    bool isInternal = false;  // a fixed disk
    bool isEjectable = false; // removable media or a loop device
    bool isDiskImage = false; // backed by a loop device (an image file)
    bool operator==(const DesktopVolume&) const = default;
};

namespace DesktopMounts {

// The block-device mounts of `mountInfoPath` (the format of /proc/self/mountinfo), in table
// order, described from the block class folder `sysBlockRoot` (/sys/class/block). Mounts
// whose source is not under /dev/, or whose device the folder does not know, are left out.
// An unreadable table gives no volumes.
QList<DesktopVolume> read(const QString& mountInfoPath = QStringLiteral("/proc/self/mountinfo"),
                          const QString& sysBlockRoot = QStringLiteral("/sys/class/block"));

// Unmounts (and for a loop device detaches) the volume with "gio mount -u"; true on success.
// The path is one positional argument, never part of a command line.
bool eject(const QString& mountPath);

// True when the file system holding `path` is mounted read-only; false when it cannot tell.
bool isOnReadOnlyMount(const QString& path);

} // namespace DesktopMounts

} // namespace tev
