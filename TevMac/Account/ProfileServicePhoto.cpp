#include "TevMac/Account/ProfileService.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/NetworkSession.h"
#include "TevMac/Account/AccountDiagnostics.h"
#include "TevMac/Account/ProfilePhotoStreamComparison.h"

namespace tev {

namespace {
QMap<QString, QString> profilePhotoErrorData(const QString& description)
{
    return {{QStringLiteral("errorDescription"), description}};
}

// A photo call that failed; the owed mark stays for the next foreground.
void profilePhotoCallFailed(const QString& message, const BackendError& error)
{
    AccountDiagnostics::breadcrumb(QStringLiteral("profile"), CrashLevel::Warning, message,
                                   {{QStringLiteral("errorType"), QStringLiteral("BackendError")},
                                    {QStringLiteral("errorDescription"), error.localizedDescription().value_or(QString())}});
}
} // namespace

HttpTransport& ProfileService::photoTransport()
{
    if (m_env.photoTransport)
        return *m_env.photoTransport;
    if (!m_ownPhotoTransport)
        m_ownPhotoTransport = std::make_unique<NetworkSession>();
    return *m_ownPhotoTransport;
}

void ProfileService::writeConfirmedPhotoVersion(const std::optional<Uuid>& userId, const Date& rowVersion)
{
    m_env.defaults->set(confirmedPhotoPrefix + userKeySuffix(userId), rowVersion.secondsSince1970());
}

void ProfileService::purgeURLCacheResidueOnce()
{
    // This build keeps no URL cache; the flag records that an older one's residue is gone.
    if (!m_env.defaults->boolValue(urlCachePurgedKey))
        m_env.defaults->set(urlCachePurgedKey, true);
}

QCoro::Task<std::variant<HttpResponse, QString>> ProfileService::fetchPhoto(QUrl url, double timeoutSeconds,
                                                                           CancellationToken token)
{
    // The address comes from the server's profile: only the backend's own host, over HTTPS.
    if (!isTrustedPhotoURL(url, m_env.photoHost))
        co_return QStringLiteral("The photo address is not the service's.");
    HttpRequest request;
    request.url = url;
    request.timeoutSeconds = timeoutSeconds;
    request.headers = {{"Cache-Control", "no-cache"}};
    request.maxResponseBytes = photoByteLimit; // counted while the photo arrives
    auto sending = photoTransport().send(std::move(request), token);
    HttpOutcome outcome = co_await std::move(sending);
    if (const auto* error = std::get_if<NetworkError>(&outcome)) {
        if (error->code == NetworkError::dataLengthExceedsMaximum)
            co_return QStringLiteral("The photo is larger than a profile photo may be.");
        co_return error->localizedDescription();
    }
    HttpResponse response = std::get<HttpResponse>(std::move(outcome));
    if (response.statusCode < 200 || response.statusCode > 299)
        co_return QStringLiteral("The server did not answer with the photo.");
    const qint64 announced = response.header("Content-Length").value_or(QByteArray("-1")).toLongLong();
    if (response.body.size() > photoByteLimit || announced > photoByteLimit)
        co_return QStringLiteral("The photo is larger than a profile photo may be.");
    co_return response;
}

QCoro::Task<> ProfileService::uploadProfilePhoto(QByteArray image)
{
    std::weak_ptr<int> alive = m_lifetime;
    // The backend takes 1 byte to 5 MiB; other bytes never leave the Mac nor replace the photo.
    if (image.isEmpty() || image.size() > photoByteLimit)
        co_return;
    ++m_photoWriteGeneration;
    const auto subject = sessionSubject();
    Row<CDUserProfile> row = profile();
    m_env.defaults->removeObject(confirmedPhotoPrefix + userKeySuffix(row->id()));
    row->setProfilePhotoData(image);
    row->setProfilePhotoNeedsSync(true);
    row->setUpdatedAt(Clock::current().now());
    save();
    postProfileUpdated();

    if (m_photoUpload) {
        auto waiting = m_photoUpload->join();
        (void)co_await std::move(waiting);
        if (alive.expired() || !profile()->profilePhotoNeedsSync())
            co_return; // that upload carried these very bytes
    }
    const qint64 epoch = m_sessionEpoch;
    SharedTask<void> upload
        = SharedTask<void>::start([this, image, epoch, subject, alive](CancellationToken) -> QCoro::Task<> {
              if (alive.expired())
                  co_return;
              auto uploading = m_env.transport.uploadProfilePhoto(image, subject);
              BackendResult<ProfilePhotoUploadResponse> reply = co_await std::move(uploading);
              if (alive.expired())
                  co_return;
              if (!reply.ok()) {
                  profilePhotoCallFailed(QStringLiteral("uploadProfilePhoto failed"), reply.error());
                  co_return;
              }
              if (m_sessionEpoch != epoch)
                  co_return;
              ++m_photoWriteGeneration;
              Row<CDUserProfile> done = profile();
              done->setProfilePhotoURL(reply->profilePhotoURL.toString());
              if (done->profilePhotoData() == std::optional<QByteArray>(image))
                  done->setProfilePhotoNeedsSync(false);
              done->setUpdatedAt(Clock::current().now());
              save();
              AccountDiagnostics::breadcrumb(QStringLiteral("profile"), CrashLevel::Info,
                                             QStringLiteral("uploadProfilePhoto succeeded"),
                                             {{QStringLiteral("objectKey"), reply->profilePhotoKey}});
          });
    m_photoUpload = upload;
    auto joining = upload.join();
    (void)co_await std::move(joining);
    if (!alive.expired() && m_photoUpload && m_photoUpload->token() == upload.token())
        m_photoUpload.reset();
}

QCoro::Task<> ProfileService::removeProfilePhoto()
{
    ++m_photoWriteGeneration;
    Row<CDUserProfile> row = profile();
    m_env.defaults->removeObject(confirmedPhotoPrefix + userKeySuffix(row->id()));
    row->setProfilePhotoData(std::nullopt);
    row->setProfilePhotoURL(std::nullopt);
    row->setProfilePhotoNeedsSync(true);
    row->setUpdatedAt(Clock::current().now());
    save();
    if (m_env.invalidatePhotoCache)
        m_env.invalidatePhotoCache();
    postProfileUpdated();
    auto deleting = sendProfilePhotoDelete();
    co_await std::move(deleting);
}

QCoro::Task<> ProfileService::sendProfilePhotoDelete()
{
    std::weak_ptr<int> alive = m_lifetime;
    const qint64 epoch = m_sessionEpoch;
    auto deleting = m_env.transport.deleteProfilePhoto(sessionSubject());
    BackendResult<void> reply = co_await std::move(deleting);
    if (alive.expired())
        co_return;
    if (!reply.ok()) {
        profilePhotoCallFailed(QStringLiteral("removeProfilePhoto failed; will retry on foreground"), reply.error());
        co_return;
    }
    if (m_sessionEpoch != epoch)
        co_return;
    ++m_photoWriteGeneration;
    Row<CDUserProfile> row = profile();
    row->setProfilePhotoNeedsSync(false);
    row->setUpdatedAt(Clock::current().now());
    save();
    AccountDiagnostics::breadcrumb(QStringLiteral("profile"), CrashLevel::Info,
                                   QStringLiteral("removeProfilePhoto succeeded"));
}

QCoro::Task<> ProfileService::retryPendingPhotoWork()
{
    Row<CDUserProfile> row = profile();
    if (!row->profilePhotoNeedsSync())
        co_return;
    if (const std::optional<QByteArray> bytes = row->profilePhotoData()) {
        auto uploading = uploadProfilePhoto(*bytes);
        co_await std::move(uploading);
    } else {
        auto deleting = sendProfilePhotoDelete();
        co_await std::move(deleting);
    }
}

QCoro::Task<> ProfileService::reconcileProfilePhoto(bool serverHasPhoto, Date serverUpdatedAt, qint64 photoGeneration)
{
    Row<CDUserProfile> row = profile();
    if (row->profilePhotoNeedsSync() || m_photoWriteGeneration != photoGeneration)
        co_return; // local photo work is newer than the fetched profile
    const std::optional<Date> confirmed = confirmedPhotoVersion(row->id(), *m_env.defaults);
    if (serverHasPhoto) {
        if (!row->profilePhotoData()) {
            auto restoring = restoreProfilePhoto(serverUpdatedAt);
            co_await std::move(restoring);
            co_return;
        }
        // Compared as stored (seconds since 1970), so a version written from this very value
        // is never taken for an older one.
        if (confirmed
            && !(serverUpdatedAt.secondsSince1970()
                 > m_env.defaults->doubleValue(confirmedPhotoPrefix + userKeySuffix(row->id()))))
            co_return;
        const QUrl url(row->profilePhotoURL().value_or(QString()));
        if ((m_photoRevalidation && !m_photoRevalidation->isFinished()) || !url.isValid() || url.isEmpty())
            co_return;
        std::weak_ptr<int> alive = m_lifetime;
        const QByteArray local = *row->profilePhotoData();
        const std::optional<Uuid> userId = row->id();
        const qint64 generation = m_photoWriteGeneration;
        m_photoRevalidation = SharedTask<void>::start(
            [this, alive, url, local, serverUpdatedAt, generation, userId](CancellationToken) -> QCoro::Task<> {
                if (alive.expired())
                    co_return;
                auto revalidating = revalidateProfilePhoto(url, local, serverUpdatedAt, generation, userId);
                co_await std::move(revalidating);
            });
        co_return;
    }
    if (row->profilePhotoURL() || row->profilePhotoData()) {
        const bool hadBytes = row->profilePhotoData().has_value();
        row->setProfilePhotoData(std::nullopt);
        row->setProfilePhotoURL(std::nullopt);
        save();
        m_env.defaults->removeObject(confirmedPhotoPrefix + userKeySuffix(row->id()));
        if (m_env.invalidatePhotoCache)
            m_env.invalidatePhotoCache();
        if (hadBytes)
            postProfileUpdated();
    }
}

QCoro::Task<> ProfileService::photoRevalidationSettled()
{
    if (!m_photoRevalidation)
        co_return;
    SharedTask<void> task = *m_photoRevalidation;
    auto joining = task.join();
    (void)co_await std::move(joining);
}

QCoro::Task<> ProfileService::restoreProfilePhoto(std::optional<Date> rowVersion)
{
    std::weak_ptr<int> alive = m_lifetime;
    Row<CDUserProfile> row = profile();
    if (row->profilePhotoData() || row->profilePhotoNeedsSync() || !row->profilePhotoURL())
        co_return;
    const QUrl url(*row->profilePhotoURL());
    if (!url.isValid())
        co_return;
    const qint64 epoch = m_sessionEpoch;
    std::optional<QByteArray> downloaded;
    QString lastError;
    for (int attempt = 1; attempt <= photoRestoreAttempts && !downloaded; ++attempt) {
        if (attempt > 1) {
            auto pausing = m_env.sleeper(quint64(0.5 * 1e9), CancellationToken());
            (void)co_await std::move(pausing);
            if (alive.expired())
                co_return;
        }
        purgeURLCacheResidueOnce();
        auto fetching = fetchPhoto(url, 3, CancellationToken());
        auto outcome = co_await std::move(fetching);
        if (alive.expired())
            co_return;
        if (const auto* response = std::get_if<HttpResponse>(&outcome); response && !response->body.isEmpty())
            downloaded = response->body;
        else
            lastError = response ? QStringLiteral("The server answered with an empty photo.") : std::get<QString>(outcome);
    }
    if (!downloaded) {
        AccountDiagnostics::breadcrumb(QStringLiteral("profile"), CrashLevel::Warning,
                                       QStringLiteral("profile photo restore failed after %1 attempts; will retry on next refresh")
                                           .arg(photoRestoreAttempts),
                                       profilePhotoErrorData(lastError));
        co_return;
    }
    if (m_sessionEpoch != epoch)
        co_return;
    Row<CDUserProfile> now = profile();
    if (now->profilePhotoData() || now->profilePhotoNeedsSync())
        co_return; // a photo picked meanwhile wins
    now->setProfilePhotoData(*downloaded);
    now->setUpdatedAt(Clock::current().now());
    save();
    if (rowVersion)
        writeConfirmedPhotoVersion(now->id(), *rowVersion);
    postProfileUpdated();
}

QCoro::Task<> ProfileService::revalidateProfilePhoto(QUrl url, QByteArray localData, Date rowVersion,
                                                     qint64 photoGeneration, std::optional<Uuid> profileId)
{
    std::weak_ptr<int> alive = m_lifetime;
    const qint64 epoch = m_sessionEpoch;
    purgeURLCacheResidueOnce();
    auto fetching = fetchPhoto(url, 10, CancellationToken());
    auto outcome = co_await std::move(fetching);
    if (alive.expired() || m_sessionEpoch != epoch)
        co_return; // cancelled: nothing written, nothing logged
    if (const QString* error = std::get_if<QString>(&outcome)) {
        AccountDiagnostics::breadcrumb(QStringLiteral("profile"), CrashLevel::Info,
                                       QStringLiteral("profile photo revalidation failed; will retry on a later refresh"),
                                       profilePhotoErrorData(*error));
        co_return;
    }
    const HttpResponse& response = std::get<HttpResponse>(outcome);
    ProfilePhotoStreamComparison comparison(
        localData, response.header("Content-Length").value_or(QByteArray("-1")).toLongLong());
    if (comparison.consumeAll(response.body))
        comparison.finish();

    Row<CDUserProfile> row = profile();
    if (row->id() != profileId || row->profilePhotoNeedsSync() || m_photoWriteGeneration != photoGeneration
        || row->profilePhotoData() != std::optional<QByteArray>(localData))
        co_return;
    using Verdict = ProfilePhotoStreamComparison::Verdict;
    if (comparison.verdict == Verdict::unchanged) {
        writeConfirmedPhotoVersion(profileId, rowVersion);
    } else if (comparison.verdict == Verdict::changed && !comparison.received.isEmpty()) {
        row->setProfilePhotoData(comparison.received);
        row->setUpdatedAt(Clock::current().now());
        save();
        writeConfirmedPhotoVersion(profileId, rowVersion);
        postProfileUpdated();
    }
}

} // namespace tev
