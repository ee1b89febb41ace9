#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Store/StoreError.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tev {

class UserDefaults;
struct StoreLoadOutcome;

// The verdict on a store that failed to load.
enum class StoreLoadRecovery { moveAsideAndRebuild, leaveInPlace };
QString textForm(StoreLoadRecovery recovery); // "moveAsideAndRebuild" / "leaveInPlace"

// The file operations the move aside needs; tests replace single operations to make them
// fail. Paths are absolute.
struct StoreFileOperations {
    std::function<bool(const QString&)> exists;
    std::function<bool(const QString&)> createFolderWithParents;
    std::function<bool(const QString&)> createFolder; // the parent must exist
    // Moves a file or folder; fills the error on failure.
    std::function<bool(const QString& from, const QString& to, StoreError* error)> move;
    // Entry names of a folder (hidden ones included); none when it cannot be listed.
    std::function<std::optional<QStringList>(const QString&)> list;
    std::function<bool(const QString&)> removeRecursively;

    static StoreFileOperations standard();
};

namespace StoreLoadRecoveryPolicy {

// Resource and permission failures (anywhere in the chain) leave the files alone; corrupt
// files, foreign files and a model the store cannot be brought to are moved aside; a store
// written by a newer build and anything unrecognised are left in place.
StoreLoadRecovery recovery(const StoreError& error);

// The error and its underlying errors, breadth first, each error object once, at most `limit`.
std::vector<const StoreError*> errorChain(const StoreError& error, int limit = 16);
const StoreError* underlyingError(const StoreError& error);
// The primary SQLite result code of one error (low 8 bits), if it carries one.
std::optional<int> sqliteCode(const StoreError& error);
std::optional<int> firstSQLiteCode(const StoreError& error);

// The store file and its companions: "-wal", "-shm" and the ".<name>_SUPPORT" folder.
QStringList storeFiles(const QString& storePath);

enum class MoveAsideError { noStoreFile };

// Moves the existing store files into a new folder named by the time of the move under
// `quarantineRoot` ("-2", "-3"… when the name is taken). A failed move puts back what it
// moved. When `mayPrune` is true, keeps only the `keeping` newest quarantine folders
// afterwards; otherwise every older folder stays. Returns the new folder's path.
struct MoveAsideResult {
    std::optional<QString> folder;
    std::optional<StoreError> error; // the file error, or a noStoreFile error
    bool noStoreFile = false;
};
MoveAsideResult moveStoreAside(const QString& storePath, const QString& quarantineRoot, Date at, int keeping,
                               const StoreFileOperations& files, bool mayPrune = true);

// Keeps the max(keeping, 1) newest folders (by name) of the root; names starting with "."
// are never touched. Returns the names removed.
QStringList pruneQuarantine(const QString& quarantineRoot, int keeping, const StoreFileOperations& files);

// "2025-03-04T05:06:07.089Z"
QString folderTimeStamp(Date at);
// Whether a text can be the name of a quarantine folder (a time stamp, maybe "-N"); names
// read back from settings are checked with this before they become part of a path.
bool isQuarantineFolderName(const QString& name);

} // namespace StoreLoadRecoveryPolicy

// The persisted note that a store was moved aside, for the next launch pass.
class PendingStoreRecoveryMarker {
public:
    static inline const QString key = QStringLiteral("TevPendingStoreRecoveryQuarantine");

    explicit PendingStoreRecoveryMarker(UserDefaults* defaults) : m_defaults(defaults) {}

    // Stores the quarantine folder's name for `recovered` and for a failure after the
    // move; leaves the key alone otherwise.
    void record(const StoreLoadOutcome& outcome);
    // The folder name once (the key is removed). A stored text that is not a quarantine
    // folder name is removed and gives none.
    std::optional<QString> consume();

    UserDefaults* defaults() const { return m_defaults; }

private:
    UserDefaults* m_defaults;
};

} // namespace tev
