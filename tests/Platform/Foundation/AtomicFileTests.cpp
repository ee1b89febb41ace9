#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/UserDefaults.h"

#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <gtest/gtest.h>

using namespace tev;
using tev::testing::SmallDisk;

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

TEST(AtomicFile, ReplacesWholeKeepsTheModeAndLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ics"));
    ASSERT_TRUE(writeFileAtomically(path, "first").ok());
    EXPECT_EQ(readBytes(path), "first");
    ::chmod(QFile::encodeName(path).constData(), 0640);
    ASSERT_TRUE(writeFileAtomically(path, "second, longer").ok());
    EXPECT_EQ(readBytes(path), "second, longer");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("a.ics")});
}

TEST(AtomicFile, RefusalsBeforeTheReplaceKeepTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ics"));
    ASSERT_TRUE(writeFileAtomically(path, "old").ok());

    AtomicWriteOptions changed;
    changed.beforeReplace = [] { return std::optional<Error>(Error{QStringLiteral("changed"), QStringLiteral("moved on")}); };
    const auto refused = writeFileAtomically(path, "new", changed);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, "changed");
    EXPECT_EQ(readBytes(path), "old");

    // A link at the path is not followed when only regular files may be written.
    const QString outside = dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(writeFileAtomically(outside, "outside").ok());
    const QString link = dir.filePath(QStringLiteral("link.ics"));
    ASSERT_TRUE(QFile::link(outside, link));
    AtomicWriteOptions regular;
    regular.regularFileOnly = true;
    EXPECT_FALSE(writeFileAtomically(link, "through the link", regular).ok());
    EXPECT_EQ(readBytes(outside), "outside");

    // A folder that does not exist.
    EXPECT_EQ(writeFileAtomically(dir.filePath(QStringLiteral("gone/a.ics")), "x").error().code, fileWriteFailedCode);
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{QStringLiteral("a.ics"), QStringLiteral("link.ics"), QStringLiteral("outside")}));
}

// A full disk: every write fails clearly and the old files stay as they were, small and large,
// the settings file included.
TEST(AtomicFile, FullDiskKeepsOldFilesAndReportsTheFailure)
{
    SmallDisk disk(256);
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    const QString small = disk.path(QStringLiteral("small.ics"));
    const QString settings = disk.path(QStringLiteral("settings.json"));
    ASSERT_TRUE(writeFileAtomically(small, QByteArray(200, 's')).ok());
    {
        auto defaults = UserDefaults::atPath(settings);
        defaults->set(QStringLiteral("calendarAccess"), 3);
        ASSERT_TRUE(defaults->synchronize().ok());
    }
    const QByteArray settingsBefore = readBytes(settings);
    ASSERT_FALSE(settingsBefore.isEmpty());

    disk.fill();
    for (const int size : {10, 5000, 100000}) {
        SCOPED_TRACE(size);
        const auto written = writeFileAtomically(small, QByteArray(size, 'n'));
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().code, fileWriteFailedCode);
        EXPECT_EQ(readBytes(small), QByteArray(200, 's'));
        const auto created = writeFileAtomically(disk.path(QStringLiteral("new.ics")), QByteArray(size, 'n'));
        EXPECT_FALSE(created.ok());
        EXPECT_FALSE(QFile::exists(disk.path(QStringLiteral("new.ics"))));
    }
    {
        auto defaults = UserDefaults::atPath(settings);
        defaults->set(QStringLiteral("another"), QString(5000, QLatin1Char('v')));
        EXPECT_FALSE(defaults->synchronize().ok());
    }
    EXPECT_EQ(readBytes(settings), settingsBefore);
    EXPECT_EQ(entriesOf(disk.path()),
              (QStringList{QStringLiteral(".filler"), QStringLiteral("settings.json"), QStringLiteral("small.ics")}));

    disk.makeRoom();
    ASSERT_TRUE(writeFileAtomically(small, "room again").ok());
    EXPECT_EQ(readBytes(small), "room again");
}
