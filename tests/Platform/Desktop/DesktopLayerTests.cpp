// The desktop layer: the key table, desktop accelerators, the mount table read from a
// temporary tree, the exclusive rename and the trusted-executable test.

#include "Platform/Desktop/DesktopAppearance.h"
#include "Platform/Desktop/DesktopFiles.h"
#include "Platform/Desktop/DesktopKeys.h"
#include "Platform/Desktop/DesktopMounts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <unistd.h>

namespace DesktopLayerTests {
using namespace tev;

TEST(DesktopKeys, TableAndModifiers)
{
    struct Case {
        std::uint32_t code;
        std::uint32_t keysym;
    };
    const Case cases[] = { { 49, 0x20 }, { 0, 'a' }, { 40, 'k' }, { 18, '1' }, { 50, '`' }, { 36, 0xff0d },
                           { 51, 0xff08 }, { 122, 0xffbe }, { 90, 0xffbe + 19 }, { 123, 0xff51 } };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopKeys::keysymOf(c.code), c.keysym) << c.code;
        EXPECT_EQ(DesktopKeys::keyCodeOf(c.keysym), c.code) << c.code;
    }
    EXPECT_FALSE(DesktopKeys::keysymOf(10));
    // Command is Ctrl, Control is Super, Option is Alt.
    EXPECT_EQ(DesktopKeys::xModifiers(0x100000), DesktopKeys::xControl);
    EXPECT_EQ(DesktopKeys::xModifiers(0xC0000), DesktopKeys::xSuper | DesktopKeys::xAlt);
    EXPECT_EQ(DesktopKeys::chordBits(DesktopKeys::xShift | DesktopKeys::xLock | DesktopKeys::xNumLockDefault), 0x20000u);
}

TEST(DesktopKeys, Accelerators)
{
    using A = DesktopKeys::Accelerator;
    EXPECT_EQ(DesktopKeys::parseAccelerator(QStringLiteral("<Super>space")), (A { 49, 0x40000 }));
    EXPECT_EQ(DesktopKeys::parseAccelerator(QStringLiteral("<Shift><Super>space")), (A { 49, 0x60000 }));
    EXPECT_EQ(DesktopKeys::parseAccelerator(QStringLiteral("<Primary><Alt>k")), (A { 40, 0x180000 }));
    EXPECT_EQ(DesktopKeys::parseAccelerator(QStringLiteral("<Alt>F5")), (A { 96, 0x80000 }));
    for (const char* bad : { "XF86Keyboard", "<Hyper>a", "<Super", "", "<Super>" })
        EXPECT_FALSE(DesktopKeys::parseAccelerator(QString::fromLatin1(bad))) << bad;
}

TEST(DesktopMounts, MountTableFromATemporaryTree)
{
    QTemporaryDir dir;
    const QString sys = dir.filePath(QStringLiteral("block"));
    for (const char* dev : { "loop3", "sda1", "sdb1" })
        QDir().mkpath(sys + u'/' + QString::fromLatin1(dev));
    QDir().mkpath(sys + QStringLiteral("/loop3/loop"));
    auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    };
    write(sys + QStringLiteral("/sda1/removable"), "0\n");
    write(sys + QStringLiteral("/sdb1/removable"), "1\n");
    const QString info = dir.filePath(QStringLiteral("mountinfo"));
    write(info,
          "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
          "30 22 7:3 / /media/me/Install\\040Tev ro,nosuid - iso9660 /dev/loop3 ro\n"
          "31 22 8:17 / /media/me/USB rw - vfat /dev/sdb1 rw\n"
          "32 22 0:5 / /proc rw - proc proc rw\n"
          "33 22 8:33 / /mnt/gone rw - ext4 /dev/sdz9 rw\n"
          "garbage\n");
    const auto volumes = DesktopMounts::read(info, sys);
    ASSERT_EQ(volumes.size(), 3);
    EXPECT_EQ(volumes[0].mountPath, QStringLiteral("/"));
    EXPECT_TRUE(volumes[0].isInternal);
    EXPECT_FALSE(volumes[0].isReadOnly);
    EXPECT_EQ(volumes[1].mountPath, QStringLiteral("/media/me/Install Tev"));
    EXPECT_EQ(volumes[1].name, QStringLiteral("Install Tev"));
    EXPECT_TRUE(volumes[1].isReadOnly && volumes[1].isDiskImage && volumes[1].isEjectable && !volumes[1].isInternal);
    EXPECT_TRUE(volumes[2].isEjectable);
    EXPECT_FALSE(volumes[2].isDiskImage);
    EXPECT_TRUE(DesktopMounts::read(dir.filePath(QStringLiteral("missing")), sys).isEmpty());
}

TEST(DesktopFiles, ExclusiveRenameNeverReplaces)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a")), b = dir.filePath(QStringLiteral("b"));
    QFile(a).open(QIODevice::WriteOnly);
    QFile fb(b);
    fb.open(QIODevice::WriteOnly);
    fb.write("keep");
    fb.close();
    EXPECT_EQ(DesktopFiles::renameExclusively(a, b), EEXIST);
    QFile kept(b);
    kept.open(QIODevice::ReadOnly);
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
    EXPECT_EQ(DesktopFiles::renameExclusively(a, dir.filePath(QStringLiteral("c"))), 0);
    EXPECT_EQ(DesktopFiles::renameExclusively(a, dir.filePath(QStringLiteral("d"))), ENOENT);
}

TEST(DesktopFiles, TrustedExecutablesAndProcesses)
{
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("exe"));
    QFile f(exe);
    f.open(QIODevice::WriteOnly);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(DesktopFiles::isTrustedExecutable(exe, ::getuid()));
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::WriteGroup);
    EXPECT_FALSE(DesktopFiles::isTrustedExecutable(exe, ::getuid()));
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(DesktopFiles::isTrustedExecutable(exe, ::getuid()));
    EXPECT_FALSE(DesktopFiles::isTrustedExecutable(dir.filePath(QStringLiteral("none")), ::getuid()));

    EXPECT_TRUE(DesktopFiles::processExists(QCoreApplication::applicationPid()));
    EXPECT_FALSE(DesktopFiles::processExists(0));
    const auto running = DesktopFiles::runningExecutables();
    EXPECT_EQ(running.value(QCoreApplication::applicationPid()), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

TEST(DesktopAppearance, PortalValues)
{
    EXPECT_EQ(PortalAppearance::preferenceOf(1), true);
    EXPECT_EQ(PortalAppearance::preferenceOf(2), false);
    EXPECT_FALSE(PortalAppearance::preferenceOf(0));
    EXPECT_FALSE(PortalAppearance::preferenceOf(7));
}

} // namespace DesktopLayerTests
