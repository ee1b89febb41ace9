#include "BackendClient/BackendClient.h"
#include "BackendClient/BackendDateParser.h"
#include "BackendClient/RawJSONMerge.h"
#include "Platform/Async/Wake.h"
#include "Platform/Foundation/Json.h"
#include "TevCore/EncryptionManager.h"
#include "TevMac/Store/KeptBlobBackfill.h"
#include "TevMac/Sync/SyncPullService.h"

#include <QThreadPool>

namespace tev {

namespace pull_payload {

// The pool the pulled rows are decrypted and decoded on: two threads. Rows whose downloads
// end in a burst queue up on a busy thread instead of each waking one more.
class DecodePool : public QThreadPool {
public:
    DecodePool()
    {
        setObjectName(QStringLiteral("tev.pull.decode"));
        setMaxThreadCount(2);
    }
};
Q_GLOBAL_STATIC(DecodePool, theDecodePool)

QThreadPool& decodePool()
{
    return *theDecodePool();
}

template <class T>
std::variant<PreparedPull, PullRowError> decodeAs(const QByteArray& plaintext, const SyncEntityRow& row)
{
    const QString what = QStringLiteral("Decode failed (entity=%1 kind=%2)").arg(row.entityId.uuidString(),
                                                                               row.entityType.rawValue());
    auto object = Json::decodeObject(plaintext);
    if (!object)
        return PullRowError{PullRowError::Stage::decode, Error{QStringLiteral("decode_failed"), what}};
    auto value = T::fromJson(object.value(), BackendDateParser::decodingStrategy);
    if (!value)
        return PullRowError{PullRowError::Stage::decode, Error{QStringLiteral("decode_failed"), what}};
    PreparedPull prepared;
    // Members this build does not model are kept, so that the next commit carries them back.
    if (const auto forms = serverDocumentForms<T>(plaintext)) {
        if (!(mergeRawJSON(forms->raw, forms->known, forms->known) == forms->known)) {
            if (auto known = forms->known.serialized())
                prepared.kept = CoreDataManager::KeptBlob{plaintext, known.value()};
        }
    }
    prepared.payload = std::make_shared<const PreparedPull::Payload>(std::move(value).value());
    return prepared;
}

} // namespace pull_payload

std::variant<PreparedPull, PullRowError> SyncPullService::preparePlaintext(const QByteArray& blob,
                                                                           const SyncEntityRow& row, QByteArrayView key)
{
    auto plain = EncryptionManager::decryptFromSync(blob, key, row.entityId, row.entityType.rawValue(), row.version);
    if (!plain)
        return PullRowError{PullRowError::Stage::decrypt,
                            Error{QStringLiteral("decrypt_failed"),
                                  QStringLiteral("Decryption failed (entity=%1)").arg(row.entityId.uuidString())}};
    using pull_payload::decodeAs;
    switch (row.entityType.value()) {
    case SyncEntityKind::Case::goal: return decodeAs<Goal>(plain.value(), row);
    case SyncEntityKind::Case::habit: return decodeAs<Habit>(plain.value(), row);
    case SyncEntityKind::Case::todo: return decodeAs<Todo>(plain.value(), row);
    case SyncEntityKind::Case::note: return decodeAs<Note>(plain.value(), row);
    case SyncEntityKind::Case::journalEntry: return decodeAs<JournalEntry>(plain.value(), row);
    case SyncEntityKind::Case::noteFolder: return decodeAs<NoteFolder>(plain.value(), row);
    case SyncEntityKind::Case::unknown: break;
    }
    return PullRowError{PullRowError::Stage::decode,
                        Error{QStringLiteral("decode_failed"),
                              QStringLiteral("Decode failed (entity=%1 kind=%2)")
                                  .arg(row.entityId.uuidString(), row.entityType.rawValue())}};
}

qint64 SyncPullService::blobByteLimit(const SyncEntityRow& row)
{
    const qint64 ceiling = row.entityType.isUnknown() ? SyncLimits::maxBlobBytes : row.entityType.blobCeiling();
    if (row.contentSize && *row.contentSize > 0 && *row.contentSize < ceiling)
        return std::min(*row.contentSize + blobEnvelopeSlack, ceiling);
    return ceiling;
}

QCoro::Task<std::variant<PreparedPull, PullRowError>> SyncPullService::prepareRow(BackendClient& client, SyncEntityRow row,
                                                                                  std::shared_ptr<const SecureBytes> key,
                                                                                  CancellationToken token)
{
    auto download = client.downloadSyncBlob(row.entityId, row.version, token, blobByteLimit(row));
    BackendResult<QByteArray> blob = co_await std::move(download);
    if (!blob) {
        const BackendError& error = blob.error();
        PullRowError failure{PullRowError::Stage::transport,
                             Error{error.caseName(), error.localizedDescription().value_or(error.caseName())}};
        failure.cancelled = error.is(BackendError::Case::cancelled) || token.isCancelled();
        // The server refused this row in a way that retrying cannot change (a missing or
        // damaged blob): it counts towards quarantine, so it cannot stop every pull for ever.
        // A blob larger than its row announced or its kind allows is refused the same way
        // every time.
        const bool oversize
            = error.networkError() && error.networkError()->code == NetworkError::dataLengthExceedsMaximum;
        failure.countsStrike = !failure.cancelled && !error.isRetryable()
            && (oversize
                || (!error.networkError()
                    && (error.is(BackendError::Case::clientError) || error.is(BackendError::Case::forbidden)
                        || error.is(BackendError::Case::invalidRequest)
                        || error.is(BackendError::Case::contentIntegrityFailed)
                        || error.is(BackendError::Case::invalidResponse))));
        co_return failure;
    }
    // Decrypted and decoded on a pool thread; the result is handed back through a wake-up
    // alone (no future or watcher object per row), which resumes this row on its own thread.
    struct Handover {
        std::optional<std::variant<PreparedPull, PullRowError>> result;
        std::shared_ptr<detail::WakeState> wake = std::make_shared<detail::WakeState>();
    };
    auto handover = std::make_shared<Handover>();
    pull_payload::decodePool().start([bytes = std::move(blob).value(), row, key, handover] {
        handover->result = preparePlaintext(bytes, row, key->view());
        handover->wake->fire();
    });
    co_await detail::WakeAwaiter(handover->wake);
    co_return std::move(*handover->result);
}

} // namespace tev
