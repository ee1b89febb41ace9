#pragma once

#include "Platform/Foundation/Result.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace tev {

// How `writeFileAtomically` replaces a file.
struct AtomicWriteOptions {
    // The mode of a file that did not exist before; a replaced file keeps its own mode.
    unsigned newFileMode = 0644;
    // Refuse to replace a symbolic link (or anything but a regular file) at the path.
    bool regularFileOnly = false;
    // Asked once the new content is safely on disk, right before it takes the old file's place:
    // an error keeps the old file and is answered as it is (a caller checks here that the file
    // is still the one it read).
    std::function<std::optional<Error>()> beforeReplace;
};

// Writes `bytes` to `path` in one step: the bytes go to a new file in the same folder, are
// written whole, flushed and synced, and only then take the old file's name. On any failure
// (a full disk, a refused write, a failed sync) the old file stays exactly as it was, nothing
// is left behind, and the answer is an error with the code "file_write_failed" (or the error
// `beforeReplace` gave). Every file the program writes goes through here.
Result<void> writeFileAtomically(const QString& path, const QByteArray& bytes, const AtomicWriteOptions& options = {});

inline const QString fileWriteFailedCode = QStringLiteral("file_write_failed");

} // namespace tev
