#pragma once

#include "BackendClient/BackendError.h"
#include "BackendClient/SyncCommitRecords.h"
#include "Platform/Async/CancellationToken.h"
#include "TevMac/Sync/SyncCommitRecords.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace tev {

class BackendClient;

// The two network operations of the commit pipeline, replaceable in tests.
struct SyncCommitTransport {
    std::function<QCoro::Task<BackendResult<SyncBlobUpload>>(PreparedLive, CancellationToken)> uploadSyncBlob;
    std::function<QCoro::Task<BackendResult<SyncCommitResponse>>(SyncCommitRequest, CancellationToken)> commit;

    // Over the backend client (which must outlive the transport). An upload answer without
    // a "stored" flag counts as stored.
    static SyncCommitTransport live(BackendClient& client);
};

} // namespace tev
