#include "BackendClient/BackendClient.h"

#include "BackendClient/BackendDateParser.h"
#include "BackendClient/SideTrackRecords.h"
#include "BackendClient/SyncBlobRecords.h"
#include "BackendClient/SyncCommitRecords.h"
#include "BackendClient/SyncPullRecords.h"

namespace tev {

namespace {

// A call whose arguments break its documented limits: nothing is sent.
BackendError syncRefusal(const QString& reason)
{
    return BackendError::invalidRequest(reason);
}

bool isLowercaseHexDigest(const QString& text)
{
    if (text.size() != 64)
        return false;
    for (QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

bool isUploadableVersion(qint64 version)
{
    return version >= 1 && version <= SyncLimits::maxVersion;
}

BackendRequest::QueryItems pageQuery(const QString& since, int limit)
{
    return {{QStringLiteral("since"), since}, {QStringLiteral("limit"), QString::number(limit)}};
}

} // namespace

QCoro::Task<BackendResult<SyncUploadResponse>> BackendClient::uploadSyncBlob(QByteArray blob, SyncEntityKind entityType,
                                                                             Uuid entityId, qint64 version,
                                                                             QString sha256, CancellationToken token)
{
    if (entityType.isUnknown())
        co_return syncRefusal(QStringLiteral("blob upload of an unknown kind"));
    if (blob.size() < SyncLimits::minBlobBytes)
        co_return syncRefusal(QStringLiteral("blob shorter than 28 bytes"));
    if (blob.size() > entityType.blobCeiling())
        co_return BackendError::blobTooLarge(blob.size(), entityType.blobCeiling(), entityType);
    if (!isUploadableVersion(version))
        co_return syncRefusal(QStringLiteral("version outside 1 to 100000"));
    if (!isLowercaseHexDigest(sha256))
        co_return syncRefusal(QStringLiteral("digest is not 64 lower-case hexadecimal digits"));

    BackendRequest::Fields fields;
    fields.method = HTTPMethod::post;
    fields.path = QStringLiteral("/sync/upload");
    fields.body = std::move(blob);
    fields.contentType = QStringLiteral("application/octet-stream");
    fields.requiresAuth = true;
    fields.timeout = 120;
    fields.extraHeaders = {
        {QStringLiteral("X-TEV-Entity-Type"), entityType.rawValue()},
        {QStringLiteral("X-TEV-Entity-Id"), entityId.lowercaseString()},
        {QStringLiteral("X-TEV-Entity-Version"), QString::number(version)},
        {QStringLiteral("X-TEV-Content-SHA256"), sha256},
    };
    auto sending = sendWithRetries(BackendRequest(std::move(fields)), true, token);
    BackendResult<HttpResponse> response = co_await std::move(sending);
    if (!response)
        co_return response.error();
    Result<SyncUploadResponse> decoded = decodeBody<SyncUploadResponse>(response.value().body);
    if (!decoded)
        co_return BackendError::decoding(decoded.error());
    SyncUploadResponse upload = std::move(decoded).value();
    if (const auto date = response.value().header("Date"))
        upload.serverDate = BackendDateParser::parseHTTPDate(QString::fromLatin1(*date));
    co_return upload;
}

QCoro::Task<BackendResult<QByteArray>> BackendClient::downloadSyncBlob(Uuid entityId, qint64 version,
                                                                       CancellationToken token,
                                                                       std::optional<qint64> maxBytes)
{
    if (!isUploadableVersion(version))
        co_return syncRefusal(QStringLiteral("version outside 1 to 100000"));
    BackendRequest::Fields fields;
    fields.method = HTTPMethod::get;
    fields.path
        = QStringLiteral("/sync/download/") + entityId.lowercaseString() + QLatin1Char('/') + QString::number(version);
    fields.requiresAuth = true;
    fields.timeout = 120;
    fields.logPath = BackendRequest::LogRoute::syncDownload;
    fields.maxResponseBytes = std::min(maxBytes.value_or(SyncLimits::maxBlobBytes), SyncLimits::maxBlobBytes);
    auto sending = sendWithRetries(BackendRequest(std::move(fields)), false, token);
    BackendResult<HttpResponse> response = co_await std::move(sending);
    if (!response)
        co_return response.error();
    co_return std::move(response).value().body;
}

QCoro::Task<BackendResult<SyncEntityVersionsResponse>> BackendClient::fetchEntityVersions(Uuid entityId,
                                                                                          CancellationToken token)
{
    auto request = BackendRequest::get(QStringLiteral("/sync/versions/") + entityId.lowercaseString(), {}, true,
                                       BackendRequest::LogRoute::syncVersions);
    return send<SyncEntityVersionsResponse>(std::move(request), std::move(token));
}

QCoro::Task<BackendResult<SyncCommitResponse>> BackendClient::commitSync(SyncCommitRequest request,
                                                                         CancellationToken token)
{
    if (request.entities.isEmpty() || request.entities.size() > SyncLimits::maxEntitiesPerCommit)
        co_return syncRefusal(QStringLiteral("commit of %1 entities").arg(request.entities.size()));
    BackendResult<BackendRequest> built
        = BackendRequest::postJSON(QStringLiteral("/sync/commit"), request.toJson(), true);
    if (!built)
        co_return built.error();
    auto sending = send<SyncCommitResponse>(std::move(built).value(), token);
    co_return co_await std::move(sending);
}

QCoro::Task<BackendResult<SyncPullResponse>> BackendClient::pullSync(qint64 since, int limit, CancellationToken token)
{
    if (since < 0 || limit < 1 || limit > 1000)
        co_return syncRefusal(QStringLiteral("pull page outside its limits"));
    auto request = BackendRequest::get(QStringLiteral("/sync/pull"), pageQuery(QString::number(since), limit), true);
    auto sending = send<SyncPullResponse>(std::move(request), token);
    co_return co_await std::move(sending);
}

QCoro::Task<BackendResult<EventStatesPullResponse>> BackendClient::pullEventStates(QString since, int limit,
                                                                                   CancellationToken token)
{
    return pullSideTrack<EventStatesPullResponse>(QStringLiteral("/sync/event-completion-states"), std::move(since),
                                                  limit, std::move(token));
}

QCoro::Task<BackendResult<EventStatesCommitResponse>> BackendClient::commitEventStates(EventStatesCommitRequest request,
                                                                                       CancellationToken token)
{
    for (const auto& entry : request.states)
        if (!entry.completed && !entry.sortOrder)
            return refusedTask<EventStatesCommitResponse>(
                QStringLiteral("event state without completion or sort order"));
    return commitSideTrack(QStringLiteral("/sync/event-completion-states"), request.states.size(), request.toJson(),
                           std::move(token));
}

QCoro::Task<BackendResult<HabitCompletionsPullResponse>> BackendClient::pullHabitCompletions(QString since, int limit,
                                                                                             CancellationToken token)
{
    return pullSideTrack<HabitCompletionsPullResponse>(QStringLiteral("/sync/habit-completions"), std::move(since),
                                                       limit, std::move(token));
}

QCoro::Task<BackendResult<HabitCompletionsCommitResponse>> BackendClient::commitHabitCompletions(
    HabitCompletionsCommitRequest request, CancellationToken token)
{
    return commitSideTrack(QStringLiteral("/sync/habit-completions"), request.completions.size(), request.toJson(),
                           std::move(token));
}

template <class Page>
QCoro::Task<BackendResult<Page>> BackendClient::pullSideTrack(QString path, QString since, int limit,
                                                              CancellationToken token)
{
    if (since.isEmpty() || limit < 1 || limit > 1000)
        co_return syncRefusal(QStringLiteral("pull page outside its limits"));
    auto sending = send<Page>(BackendRequest::get(std::move(path), pageQuery(since, limit), true), token);
    co_return co_await std::move(sending);
}

QCoro::Task<BackendResult<SideTrackCommitResponse>> BackendClient::commitSideTrack(QString path, qsizetype entries,
                                                                                   QJsonObject body,
                                                                                   CancellationToken token)
{
    if (entries < 1 || entries > 500)
        co_return syncRefusal(QStringLiteral("side-track commit of %1 entries").arg(entries));
    BackendResult<BackendRequest> built = BackendRequest::postJSON(std::move(path), body, true);
    if (!built)
        co_return built.error();
    auto sending = send<SideTrackCommitResponse>(std::move(built).value(), token);
    co_return co_await std::move(sending);
}

template <class T>
QCoro::Task<BackendResult<T>> BackendClient::refusedTask(QString reason)
{
    co_return syncRefusal(reason);
}

} // namespace tev
