#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace tev::testing {

// A small tmpfs mounted for one test, so that writes can meet a really full disk. Mounting
// needs root (or the right capability); where it is refused, `mounted()` is false and
// `reason()` says why, for GTEST_SKIP.
class SmallDisk {
public:
    explicit SmallDisk(int kilobytes = 256)
    {
        if (!m_dir.isValid()) {
            m_reason = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
            m_reason = QStringLiteral("cannot mount a small tmpfs here (needs root): %1")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    std::string reason() const { return m_reason.toStdString(); }
    QString path(const QString& relative = {}) const
    {
        return relative.isEmpty() ? m_dir.path() : QDir(m_dir.path()).filePath(relative);
    }

    // Fills what is left of the disk with one file, which `makeRoom` removes again.
    void fill()
    {
        const int fd = ::open(QFile::encodeName(path(QStringLiteral(".filler"))).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return;
        const QByteArray block(4096, 'x');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        // The last partial block.
        while (::write(fd, block.constData(), 1) > 0) {
        }
        ::close(fd);
    }
    void makeRoom() { QFile::remove(path(QStringLiteral(".filler"))); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_reason;
};

} // namespace tev::testing
