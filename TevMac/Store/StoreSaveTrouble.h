#pragma once

#include "Platform/Store/StoreError.h"

namespace tev {

// Why saves are not going through while the store is open: the disk (or the person's quota)
// is full, the store's file or folder cannot be written, or something else refused the
// write. The changes stay in the view context and the next save tries them again.
struct StoreSaveTrouble {
    enum class Kind { diskFull, readOnly, other };
    Kind kind = Kind::other;
    StoreError error; // the failure of the latest save that wrote nothing

    // The kind of a save failure, from its SQLite code and the system error beneath it.
    static Kind kindOf(const StoreError& error);
};

} // namespace tev
