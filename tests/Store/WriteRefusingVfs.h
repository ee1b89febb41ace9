#pragma once

#include <QFile>
#include <QString>
#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace tev::storetest {

// A SQLite file system over the default one that refuses every write on demand, as a full
// disk does: writes and truncations fail with SQLITE_FULL while `refusing` is on. It refuses
// reads too on demand, as a failing disk does: while `refusingReads` is on, reads of the file
// fail with SQLITE_IOERR_READ and so does taking the shared-memory read lock, so a connection
// whose pages are cached fails its next read as well. Installed as the default file system on
// first use, so every store opened afterwards goes through it; with both off it only passes
// calls on.
class WriteRefusingVfs {
public:
    static WriteRefusingVfs& instance()
    {
        static WriteRefusingVfs vfs;
        return vfs;
    }

    void setRefusing(bool on) { m_refusing = on; }
    bool refusing() const { return m_refusing; }
    void setRefusingReads(bool on) { m_refusingReads = on; }
    bool refusingReads() const { return m_refusingReads; }

    // Refuses writes for as long as it lives.
    struct Scope {
        Scope() { instance().setRefusing(true); }
        ~Scope() { instance().setRefusing(false); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // Refuses reads for as long as it lives.
    struct ReadScope {
        ReadScope() { instance().setRefusingReads(true); }
        ~ReadScope() { instance().setRefusingReads(false); }
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;
    };

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };

    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static bool refusingNow() { return instance().m_refusing; }
    static bool refusingReadsNow() { return instance().m_refusingReads; }

    static int xClose(sqlite3_file* f)
    {
        const int rc = real(f)->pMethods->xClose(real(f));
        f->pMethods = nullptr;
        return rc;
    }
    static int xRead(sqlite3_file* f, void* out, int n, sqlite3_int64 offset)
    {
        return refusingReadsNow() ? SQLITE_IOERR_READ : real(f)->pMethods->xRead(real(f), out, n, offset);
    }
    static int xWrite(sqlite3_file* f, const void* in, int n, sqlite3_int64 offset)
    {
        return refusingNow() ? SQLITE_FULL : real(f)->pMethods->xWrite(real(f), in, n, offset);
    }
    static int xTruncate(sqlite3_file* f, sqlite3_int64 size)
    {
        return refusingNow() ? SQLITE_FULL : real(f)->pMethods->xTruncate(real(f), size);
    }
    static int xSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
    static int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
    static int xLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
    static int xUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
    static int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
    static int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
    static int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
    static int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
    static int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
    {
        return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
    }
    static int xShmLock(sqlite3_file* f, int offset, int n, int flags)
    {
        if (refusingReadsNow() && (flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_SHARED))
            return SQLITE_IOERR_SHMLOCK;
        return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    }
    static void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
    static int xShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
    static int xFetch(sqlite3_file* f, sqlite3_int64 offset, int n, void** out) { return real(f)->pMethods->xFetch(real(f), offset, n, out); }
    static int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) { return real(f)->pMethods->xUnfetch(real(f), offset, p); }

    static int xOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags)
    {
        auto* base = static_cast<sqlite3_vfs*>(vfs->pAppData);
        auto* file = reinterpret_cast<File*>(f);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        const int rc = base->xOpen(base, name, file->real, flags, outFlags);
        f->pMethods = file->real->pMethods ? &instance().m_methods : nullptr;
        return rc;
    }

    WriteRefusingVfs()
    {
        m_methods.iVersion = 3;
        m_methods.xClose = xClose;
        m_methods.xRead = xRead;
        m_methods.xWrite = xWrite;
        m_methods.xTruncate = xTruncate;
        m_methods.xSync = xSync;
        m_methods.xFileSize = xFileSize;
        m_methods.xLock = xLock;
        m_methods.xUnlock = xUnlock;
        m_methods.xCheckReservedLock = xCheckReservedLock;
        m_methods.xFileControl = xFileControl;
        m_methods.xSectorSize = xSectorSize;
        m_methods.xDeviceCharacteristics = xDeviceCharacteristics;
        m_methods.xShmMap = xShmMap;
        m_methods.xShmLock = xShmLock;
        m_methods.xShmBarrier = xShmBarrier;
        m_methods.xShmUnmap = xShmUnmap;
        m_methods.xFetch = xFetch;
        m_methods.xUnfetch = xUnfetch;

        sqlite3_initialize();
        sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
        m_vfs = *base;
        m_vfs.zName = "tev-write-refusing";
        m_vfs.pAppData = base;
        m_vfs.szOsFile = int(sizeof(File)) + base->szOsFile;
        m_vfs.xOpen = xOpen;
        sqlite3_vfs_register(&m_vfs, 1);
    }

    sqlite3_vfs m_vfs{};
    sqlite3_io_methods m_methods{};
    std::atomic<bool> m_refusing{false};
    std::atomic<bool> m_refusingReads{false};
};

// Rows of an entity in the store file, counted with SQL by a connection of its own (-1 when
// the file cannot be read).
inline qint64 rowsOnDisk(const QString& storePath, const QString& entity)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(storePath).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt* st = nullptr;
    qint64 count = -1;
    const QByteArray sql = QStringLiteral("SELECT count(*) FROM \"%1\"").arg(entity).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        count = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return count;
}

} // namespace tev::storetest
