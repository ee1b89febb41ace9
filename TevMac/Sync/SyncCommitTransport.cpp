#include "TevMac/Sync/SyncCommitTransport.h"

#include "BackendClient/BackendClient.h"

namespace tev {

namespace {

// Plain coroutines (not capturing lambdas): their frames own every argument.
QCoro::Task<BackendResult<SyncBlobUpload>> liveUpload(BackendClient* client, PreparedLive prepared,
                                                      CancellationToken token)
{
    auto uploading = client->uploadSyncBlob(prepared.encryptedBytes, prepared.kind, prepared.entityId,
                                            prepared.nextVersion, prepared.contentSHA256Hex, token);
    BackendResult<SyncUploadResponse> answer = co_await std::move(uploading);
    if (!answer)
        co_return answer.error();
    co_return SyncBlobUpload{answer->stored.value_or(true), answer->serverDate, answer->contentSize};
}

QCoro::Task<BackendResult<SyncCommitResponse>> liveCommit(BackendClient* client, SyncCommitRequest request,
                                                          CancellationToken token)
{
    auto committing = client->commitSync(std::move(request), token);
    co_return co_await std::move(committing);
}

} // namespace

SyncCommitTransport SyncCommitTransport::live(BackendClient& client)
{
    BackendClient* c = &client;
    return SyncCommitTransport{
        [c](PreparedLive prepared, CancellationToken token) { return liveUpload(c, std::move(prepared), token); },
        [c](SyncCommitRequest request, CancellationToken token) { return liveCommit(c, std::move(request), token); },
    };
}

} // namespace tev
