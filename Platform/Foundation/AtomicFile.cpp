#include "Platform/Foundation/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tev {

namespace {

Error atomicFailure(const QString& path, const char* step, int error)
{
    return Error{fileWriteFailedCode, QStringLiteral("Cannot write %1 (%2): %3")
                                          .arg(path, QString::fromLatin1(step), QString::fromLocal8Bit(std::strerror(error)))};
}

bool atomicWriteAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

void atomicSyncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd); // some file systems cannot sync a folder; the file itself is synced
    ::close(fd);
}

} // namespace

Result<void> writeFileAtomically(const QString& path, const QByteArray& bytes, const AtomicWriteOptions& options)
{
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());

    unsigned mode = options.newFileMode;
    struct stat existing {};
    if (::lstat(target.constData(), &existing) == 0) {
        if (options.regularFileOnly && !S_ISREG(existing.st_mode))
            return Error{fileWriteFailedCode, QStringLiteral("Cannot write %1: it is not a regular file").arg(path)};
        if (S_ISREG(existing.st_mode))
            mode = existing.st_mode & 07777;
    } else if (errno != ENOENT) {
        return atomicFailure(path, "stat", errno);
    }

    // A hidden name in the same folder, so that the rename stays on one file system and
    // readers of "*.ics" and the like never see the half-written file.
    QByteArray temporary = folder + "/." + QFile::encodeName(info.fileName()) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return atomicFailure(path, "create", errno);
    auto fail = [&](const char* step) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.constData());
        return atomicFailure(path, step, error);
    };
    if (::fchmod(fd, mode) != 0)
        return fail("chmod");
    if (!atomicWriteAll(fd, bytes.constData(), bytes.size()))
        return fail("write");
    if (::fsync(fd) != 0)
        return fail("sync");
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return atomicFailure(path, "close", error);
    }
    if (options.beforeReplace) {
        if (auto refused = options.beforeReplace()) {
            ::unlink(temporary.constData());
            return *refused;
        }
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return atomicFailure(path, "rename", error);
    }
    atomicSyncFolder(folder);
    return {};
}

} // namespace tev
