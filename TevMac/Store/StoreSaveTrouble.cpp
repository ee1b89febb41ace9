#include "TevMac/Store/StoreSaveTrouble.h"

#include "TevMac/Store/StoreLoadRecovery.h"

#include <cerrno>

namespace tev {

namespace {
// SQLite's primary result codes.
constexpr int sqlitePermission = 3;
constexpr int sqliteReadOnly = 8;
constexpr int sqliteFull = 13;
} // namespace

StoreSaveTrouble::Kind StoreSaveTrouble::kindOf(const StoreError& error)
{
    bool readOnly = false;
    for (const StoreError* e : StoreLoadRecoveryPolicy::errorChain(error)) {
        if (e->domain == StoreError::posixDomain) {
            if (e->code == ENOSPC || e->code == EDQUOT)
                return Kind::diskFull;
            if (e->code == EROFS || e->code == EACCES || e->code == EPERM)
                readOnly = true;
            continue;
        }
        const std::optional<int> code = StoreLoadRecoveryPolicy::sqliteCode(*e);
        if (code == sqliteFull)
            return Kind::diskFull;
        if (code == sqliteReadOnly || code == sqlitePermission)
            readOnly = true;
    }
    return readOnly ? Kind::readOnly : Kind::other;
}

} // namespace tev
