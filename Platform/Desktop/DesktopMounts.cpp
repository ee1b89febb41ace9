#include "Platform/Desktop/DesktopMounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <sys/statvfs.h>

namespace tev::DesktopMounts {

namespace {

// mountinfo escapes space, tab, newline and backslash as \ooo.
QString mountsUnescape(const QByteArray& field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromUtf8(out);
}

QByteArray mountsReadSmall(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64).trimmed();
}

} // namespace

QList<DesktopVolume> read(const QString& mountInfoPath, const QString& sysBlockRoot)
{
    QList<DesktopVolume> volumes;
    QFile file(mountInfoPath);
    if (!file.open(QIODevice::ReadOnly))
        return volumes;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 6 || dash < 6 || dash + 2 >= fields.size())
            continue;
        const QString source = mountsUnescape(fields[dash + 2]);
        if (!source.startsWith(QLatin1String("/dev/")))
            continue;
        // The device's class entry: /dev/loop0 → loop0, /dev/mapper/x → its dm name is not
        // followed (such mounts are never installer images).
        const QString resolved = QFileInfo(source).canonicalFilePath();
        const QString device = QFileInfo(resolved.isEmpty() ? source : resolved).fileName();
        const QDir entry(sysBlockRoot + u'/' + device);
        if (device.isEmpty() || !entry.exists())
            continue;
        DesktopVolume volume;
        volume.mountPath = mountsUnescape(fields[4]);
        volume.name = volume.mountPath == u"/" ? QString() : QFileInfo(volume.mountPath).fileName();
        const QList<QByteArray> options = fields[5].split(',');
        volume.isReadOnly = options.contains("ro");
        // A partition's removable flag lives on its parent disk.
        QString removable = QString::fromLatin1(mountsReadSmall(entry.filePath(QStringLiteral("removable"))));
        if (removable.isEmpty())
            removable = QString::fromLatin1(mountsReadSmall(entry.filePath(QStringLiteral("../removable"))));
        volume.isDiskImage = entry.exists(QStringLiteral("loop")) || device.startsWith(QLatin1String("loop"));
        volume.isEjectable = volume.isDiskImage || removable == u"1";
        volume.isInternal = !volume.isEjectable;
        volumes.append(volume);
    }
    return volumes;
}

bool eject(const QString& mountPath)
{
    return QProcess::execute(QStringLiteral("gio"), { QStringLiteral("mount"), QStringLiteral("-u"), mountPath }) == 0;
}

bool isOnReadOnlyMount(const QString& path)
{
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return (info.f_flag & ST_RDONLY) != 0;
}

} // namespace tev::DesktopMounts
