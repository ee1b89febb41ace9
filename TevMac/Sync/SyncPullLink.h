#pragma once

#include "Platform/Async/CancellationToken.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tev {

// What the commit track asks of the pull: a forced pull before and after committing, when
// the last clean pull ended, and the ledger of pulled versions this build failed to apply.
class SyncPullLink {
public:
    struct QuarantineEntry {
        qint64 version = 0;
        Date serverUpdatedAt;
        qint64 strikes = 0;
        QString build;
    };

    virtual ~SyncPullLink() = default;
    // True when this call ran its own pull, false when it only joined one already running.
    // Cancelling `token` cancels a pull this call started and ends the wait of one that
    // joined.
    virtual QCoro::Task<Result<bool>> runPull(bool force, CancellationToken token = {}) = 0;
    virtual std::optional<Date> lastCleanPullConclusionAt() const = 0;
    // Keyed by the entity id.
    virtual std::optional<QuarantineEntry> quarantineEntry(const Uuid& entityId) = 0;
    // Removes the entry and saves the ledger when one was removed.
    virtual void forgetQuarantine(const Uuid& entityId) = 0;
};

} // namespace tev
